#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <variant>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace Corvane::VideoFile {

// The writer's own failures; they carry no text. Where FFmpeg or the system holds an error of its
// own, that error is what an `Error` carries instead.
enum class Failed { inputs, start, stopped, frame, sound, finish, pool, buffer, context };

// Why a movie was not written: one of the writer's cases, an FFmpeg (AVERROR) code, or the caller
// cancelled. `text()` is what a caller shows: FFmpeg's own words for its codes.
struct Error {
  std::optional<Failed> failed;
  int code = 0;
  bool cancelled = false;

  static Error of(Failed failed) { return {failed, 0, false}; }
  static Error av(int code) { return {std::nullopt, code, false}; }
  static Error cancel() { return {std::nullopt, 0, true}; }
  QString text() const;
  friend bool operator==(const Error&, const Error&) = default;
};

// An sRGB colour, each part 0 to 1: the bars' and the progress rail's.
struct Ink {
  double red = 1;
  double green = 1;
  double blue = 1;
  friend bool operator==(const Ink&, const Ink&) = default;
};

// The audio track: interleaved float samples encoded to AAC, or packets read from another file
// and written as they are (`hint` describes them, `timeBase` is their time stamps' unit).
struct Aac {
  double rate = 48000;
  int channels = 2;
};
struct Passthrough {
  std::shared_ptr<const AVCodecParameters> hint;
  int timeBaseNumerator = 1;
  int timeBaseDenominator = 48000;
};
using Sound = std::variant<Aac, Passthrough>;

// One piece of the audio track: samples (interleaved, whole frames) for AAC, a packet for
// passthrough.
struct SoundBuffer {
  std::span<const float> samples;
  const AVPacket* packet = nullptr;
};

// What the feeding loop drives. FFmpeg has no "ready for more data" of its own; `Out` keeps the
// two tracks within half a second of each other so the muxer never holds much.
class Encoder {
 public:
  virtual ~Encoder() = default;
  // The writer's error once it has stopped writing, else nothing.
  virtual std::optional<Error> stopped() const = 0;
  virtual bool videoReady() const = 0;
  virtual bool audioReady() const = 0;
  // Frame `n` is shown at n/30 s.
  virtual std::expected<void, Error> appendFrame(const QImage& frame, std::int64_t n) = 0;
  virtual std::expected<void, Error> appendSound(const SoundBuffer& sound) = 0;
  virtual void finishVideo() = 0;
  virtual void finishAudio() = 0;
  // Completes the movie: on success it stands complete under its finished name.
  virtual std::expected<void, Error> finish() = 0;
};

// One movie being written: H.264 (libx264, High, BT.709) and AAC or copied sound in MP4, under a
// hidden working name beside the target until `finish` renames it over the target. Dropped
// unfinished (a failure, a cancellation), it removes its working file and nothing else.
class Out final : public Encoder {
 public:
  ~Out() override;
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& working() const { return working_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // An empty frame to draw into (ARGB32 premultiplied, BGRA in memory), from a small pool: a frame
  // goes back to the pool when every copy of it is dropped.
  std::expected<QImage, Error> pixelBuffer();

  std::optional<Error> stopped() const override;
  bool videoReady() const override;
  bool audioReady() const override;
  std::expected<void, Error> appendFrame(const QImage& frame, std::int64_t n) override;
  std::expected<void, Error> appendSound(const SoundBuffer& sound) override;
  void finishVideo() override;
  void finishAudio() override;
  std::expected<void, Error> finish() override;

 private:
  friend std::expected<std::unique_ptr<Out>, Error> start(const std::filesystem::path&, int, int, const Sound&);
  Out() = default;
  std::expected<void, Error> open(const Sound& sound);
  std::expected<void, Error> drain(AVCodecContext* codec, AVStream* stream);
  std::expected<void, Error> sendAudio(int samples);
  std::expected<void, Error> write(AVPacket* packet);
  std::expected<void, Error> fail(Error error);
  double videoTime() const;
  double audioTime() const;

  std::filesystem::path target_;
  std::filesystem::path working_;
  int fd_ = -1;
  int width_ = 0;
  int height_ = 0;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVCodecContext* aac_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* samples_ = nullptr;
  AVPacket* packet_ = nullptr;
  int channels_ = 0;
  int filled_ = 0;              // samples waiting in `samples_`
  std::int64_t samplesIn_ = 0;  // sample frames handed to the AAC encoder
  int passNumerator_ = 1;
  int passDenominator_ = 1;
  std::int64_t passEnd_ = 0;  // end of the last copied packet, in its own time base
  std::int64_t framesIn_ = 0;
  bool videoDone_ = false;
  bool audioDone_ = false;
  bool completed_ = false;
  std::optional<Error> error_;
  struct Frame;
  std::vector<std::shared_ptr<Frame>> pool_;
};

// Opens a movie of `width` x `height` at 30 frames a second. Nothing at `file` is touched until
// the movie is finished.
std::expected<std::unique_ptr<Out>, Error> start(const std::filesystem::path& file, int width, int height,
                                                 const Sound& sound);

// The drawn picture of frame n (counted from 0), and the next piece of sound (nothing once it has
// run out).
using Picture = std::function<std::expected<QImage, Error>(std::int64_t)>;
using SoundFeed = std::function<std::optional<SoundBuffer>()>;

// Feeds `frames` pictures and the sound into `out` and finishes it. Pictures come first; sound is
// fed while no picture can be taken; the sound is finished once, the movie after the first empty
// sound once no picture is wanted. A stop request ends it with a cancelled error. `picture` is
// called in order on a thread of its own, up to two pictures ahead of the encoder (so the frames
// are drawn while the encoder encodes); it is done with when this returns.
std::expected<void, Error> interleave(Encoder& out, std::int64_t frames, const Picture& picture,
                                      const SoundFeed& sound, std::stop_token stop = {});

// The audio stream of a file, read as packets for a passthrough track.
class SoundPackets {
 public:
  static std::expected<SoundPackets, Error> open(const std::filesystem::path& file);
  SoundPackets(SoundPackets&&) noexcept;
  SoundPackets& operator=(SoundPackets&&) noexcept;
  ~SoundPackets();

  Passthrough sound() const;
  // The next packet of the stream (valid until the next call), nothing at the end.
  std::optional<SoundBuffer> next();

 private:
  SoundPackets() = default;
  AVFormatContext* input_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  std::shared_ptr<AVCodecParameters> hint_;
};

}  // namespace Corvane::VideoFile
