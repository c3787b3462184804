#include "VideoFile.hpp"

#include "Bt709.hpp"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Ffmpeg.hpp"

namespace Corvane::VideoFile {

namespace {

// One x264 preset for every movie (see README): the speed its bench asks of it on two cores.
constexpr const char* preset = "veryfast";
constexpr int framesPerSecond = 30;
constexpr int keyFrameInterval = 60;
// How far one track may run ahead of the other before it waits for the other.
constexpr double lead = 0.5;
constexpr std::size_t poolSize = 4;
// Pictures drawn ahead of the encoder: with the one the encoder holds and the one being drawn, at
// most three frames of the pool are lent at once.
constexpr std::size_t drawnAhead = 2;

// FFmpeg 7 hands the bytes to write as const; FFmpeg 5 and 6 as mutable.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t*;
#else
using WrittenBytes = std::uint8_t*;
#endif

int writePacket(void* opaque, WrittenBytes data, int size) {
  const int fd = *static_cast<int*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return AVERROR(errno);
    }
    done += static_cast<int>(n);
  }
  return size;
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
  const int fd = *static_cast<int*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return AVERROR(errno);
    return status.st_size;
  }
  const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

std::expected<void, Error> checked(int status) {
  if (status < 0) return std::unexpected(Error::av(status));
  return {};
}

// ".name.writing-1a2b3c4d" beside the target: hidden, and never a finished movie's name.
std::filesystem::path workingName(const std::filesystem::path& target) {
  const QString tag = QString::number(QRandomGenerator::system()->generate(), 16);
  return target.parent_path() / ("." + target.filename().string() + ".writing-" + tag.toStdString());
}

void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

QString Error::text() const {
  if (cancelled) return QStringLiteral("Cancelled");
  if (code != 0) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
  }
  return {};
}

std::expected<std::unique_ptr<Out>, Error> start(const std::filesystem::path& file, int width, int height,
                                                 const Sound& sound) {
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0)
    return std::unexpected(Error::of(Failed::inputs));
  std::unique_ptr<Out> out(new Out());
  out->target_ = file;
  out->width_ = width;
  out->height_ = height;
  for (int attempt = 0; attempt < 8 && out->fd_ < 0; ++attempt) {
    out->working_ = workingName(file);
    out->fd_ = ::open(out->working_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out->fd_ < 0 && errno != EEXIST) return std::unexpected(Error::av(AVERROR(errno)));
  }
  if (out->fd_ < 0) return std::unexpected(Error::av(AVERROR(EEXIST)));
  if (auto opened = out->open(sound); !opened) return std::unexpected(opened.error());
  return out;
}

std::expected<void, Error> Out::open(const Sound& sound) {
  // The container is named: the working name does not end in ".mp4".
  if (auto made = checked(avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr)); !made) return made;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(1 << 16));
  if (!buffer) return std::unexpected(Error::av(AVERROR(ENOMEM)));
  io_ = avio_alloc_context(buffer, 1 << 16, 1, &fd_, nullptr, writePacket, seekFile);
  if (!io_) {
    av_free(buffer);
    return std::unexpected(Error::av(AVERROR(ENOMEM)));
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  packet_ = av_packet_alloc();
  if (!packet_) return std::unexpected(Error::av(AVERROR(ENOMEM)));

  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) return std::unexpected(Error::of(Failed::inputs));
  video_ = avcodec_alloc_context3(h264);
  videoStream_ = avformat_new_stream(format_, nullptr);
  if (!video_ || !videoStream_) return std::unexpected(Error::of(Failed::inputs));
  video_->width = width_;
  video_->height = height_;
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  video_->time_base = {1, framesPerSecond};
  video_->framerate = {framesPerSecond, 1};
  video_->bit_rate = std::int64_t{width_} * height_ * 4;
  video_->gop_size = keyFrameInterval;
  video_->profile = FF_PROFILE_H264_HIGH;
  video_->color_primaries = AVCOL_PRI_BT709;
  video_->color_trc = AVCOL_TRC_BT709;
  video_->colorspace = AVCOL_SPC_BT709;
  video_->color_range = AVCOL_RANGE_MPEG;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", preset, 0);
  av_dict_set(&options, "profile", "high", 0);
  const int videoOpened = avcodec_open2(video_, h264, &options);
  av_dict_free(&options);
  if (videoOpened < 0) return std::unexpected(Error::av(videoOpened));
  if (auto copied = checked(avcodec_parameters_from_context(videoStream_->codecpar, video_)); !copied) return copied;
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;

  picture_ = av_frame_alloc();
  if (!picture_) return std::unexpected(Error::av(AVERROR(ENOMEM)));
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->width = width_;
  picture_->height = height_;
  picture_->color_primaries = AVCOL_PRI_BT709;
  picture_->color_trc = AVCOL_TRC_BT709;
  picture_->colorspace = AVCOL_SPC_BT709;
  picture_->color_range = AVCOL_RANGE_MPEG;
  if (auto buffers = checked(av_frame_get_buffer(picture_, 0)); !buffers) return buffers;

  audioStream_ = avformat_new_stream(format_, nullptr);
  if (!audioStream_) return std::unexpected(Error::of(Failed::inputs));
  if (const auto* aac = std::get_if<Aac>(&sound)) {
    if (!(aac->rate >= 1 && aac->rate <= 384000) || aac->channels < 1 || aac->channels > 8)
      return std::unexpected(Error::of(Failed::inputs));
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) return std::unexpected(Error::of(Failed::inputs));
    aac_ = avcodec_alloc_context3(encoder);
    if (!aac_) return std::unexpected(Error::of(Failed::inputs));
    channels_ = aac->channels;
    aac_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    aac_->sample_rate = static_cast<int>(std::lround(aac->rate));
    av_channel_layout_default(&aac_->ch_layout, channels_);
    aac_->bit_rate = channels_ > 1 ? 192000 : 128000;
    aac_->time_base = {1, aac_->sample_rate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) aac_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (auto opened = checked(avcodec_open2(aac_, encoder, nullptr)); !opened) return opened;
    if (auto copied = checked(avcodec_parameters_from_context(audioStream_->codecpar, aac_)); !copied) return copied;
    audioStream_->time_base = aac_->time_base;
    samples_ = av_frame_alloc();
    if (!samples_) return std::unexpected(Error::av(AVERROR(ENOMEM)));
    samples_->format = AV_SAMPLE_FMT_FLTP;
    samples_->sample_rate = aac_->sample_rate;
    samples_->nb_samples = aac_->frame_size > 0 ? aac_->frame_size : 1024;
    if (auto layout = checked(av_channel_layout_copy(&samples_->ch_layout, &aac_->ch_layout)); !layout) return layout;
    if (auto buffers = checked(av_frame_get_buffer(samples_, 0)); !buffers) return buffers;
  } else {
    const auto& pass = std::get<Passthrough>(sound);
    if (!pass.hint || pass.timeBaseNumerator <= 0 || pass.timeBaseDenominator <= 0)
      return std::unexpected(Error::of(Failed::inputs));
    if (auto copied = checked(avcodec_parameters_copy(audioStream_->codecpar, pass.hint.get())); !copied)
      return copied;
    audioStream_->codecpar->codec_tag = 0;
    passNumerator_ = pass.timeBaseNumerator;
    passDenominator_ = pass.timeBaseDenominator;
    audioStream_->time_base = {passNumerator_, passDenominator_};
  }
  const int header = avformat_write_header(format_, nullptr);
  if (header < 0) return std::unexpected(Error::av(header));
  return {};
}

Out::~Out() {
  avcodec_free_context(&video_);
  avcodec_free_context(&aac_);
  av_frame_free(&picture_);
  av_frame_free(&samples_);
  av_packet_free(&packet_);
  if (format_) {
    format_->pb = nullptr;
    avformat_free_context(format_);
  }
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (fd_ >= 0) ::close(fd_);
  if (!completed_ && !working_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(working_, ignored);
  }
}

// A frame's memory, lent out as a QImage over it; the image's last copy hands it back. The image
// keeps the memory alive, so a frame held past the movie stays valid.
struct Out::Frame {
  std::vector<uchar> bytes;
  std::atomic<bool> lent = false;
};

std::expected<QImage, Error> Out::pixelBuffer() {
  std::shared_ptr<Frame> free;
  for (const auto& frame : pool_)
    if (!frame->lent) {
      free = frame;
      break;
    }
  if (!free) {
    if (pool_.size() >= poolSize) return std::unexpected(Error::of(Failed::buffer));
    free = std::make_shared<Frame>();
    free->bytes.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    pool_.push_back(free);
  }
  free->lent = true;
  auto* keep = new std::shared_ptr<Frame>(free);
  const auto giveBack = [](void* info) {
    auto* frame = static_cast<std::shared_ptr<Frame>*>(info);
    (*frame)->lent = false;
    delete frame;
  };
  QImage image(free->bytes.data(), width_, height_, width_ * 4, QImage::Format_ARGB32_Premultiplied, giveBack, keep);
  if (image.isNull()) {
    giveBack(keep);
    return std::unexpected(Error::of(Failed::pool));
  }
  return image;
}

std::expected<void, Error> Out::fail(Error error) {
  if (!error_) error_ = error;
  return std::unexpected(*error_);
}

std::optional<Error> Out::stopped() const {
  if (error_) return error_;
  if (io_ && io_->error < 0) return Error::av(io_->error);
  return std::nullopt;
}

double Out::videoTime() const { return static_cast<double>(framesIn_) / framesPerSecond; }

double Out::audioTime() const {
  if (aac_) return static_cast<double>(samplesIn_) / aac_->sample_rate;
  return static_cast<double>(passEnd_) * passNumerator_ / passDenominator_;
}

bool Out::videoReady() const { return !videoDone_ && (audioDone_ || videoTime() <= audioTime() + lead); }

bool Out::audioReady() const { return !audioDone_ && (videoDone_ || audioTime() <= videoTime() + lead); }

std::expected<void, Error> Out::write(AVPacket* packet) {
  const int status = av_interleaved_write_frame(format_, packet);
  if (status < 0) return fail(Error::av(status));
  if (io_->error < 0) return fail(Error::av(io_->error));
  return {};
}

std::expected<void, Error> Out::drain(AVCodecContext* codec, AVStream* stream) {
  while (true) {
    const int status = avcodec_receive_packet(codec, packet_);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return {};
    if (status < 0) return fail(Error::av(status));
    packet_->stream_index = stream->index;
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    if (auto written = write(packet_); !written) return written;
  }
}

std::expected<void, Error> Out::appendFrame(const QImage& frame, std::int64_t n) {
  if (error_) return std::unexpected(*error_);
  if (videoDone_ || frame.width() != width_ || frame.height() != height_ || frame.depth() != 32)
    return fail(Error::of(Failed::frame));
  if (auto writable = checked(av_frame_make_writable(picture_)); !writable) return fail(writable.error());
  Bt709::toYuv420(frame.constBits(), static_cast<int>(frame.bytesPerLine()), width_, height_, picture_->data,
                  picture_->linesize);
  picture_->pts = n;
  if (auto sent = checked(avcodec_send_frame(video_, picture_)); !sent) return fail(sent.error());
  framesIn_ = n + 1;
  return drain(video_, videoStream_);
}

std::expected<void, Error> Out::sendAudio(int samples) {
  samples_->nb_samples = samples;
  samples_->pts = samplesIn_;
  if (auto sent = checked(avcodec_send_frame(aac_, samples_)); !sent) return fail(sent.error());
  samplesIn_ += samples;
  filled_ = 0;
  return drain(aac_, audioStream_);
}

std::expected<void, Error> Out::appendSound(const SoundBuffer& sound) {
  if (error_) return std::unexpected(*error_);
  if (audioDone_) return fail(Error::of(Failed::sound));
  if (!aac_) {
    if (!sound.packet) return fail(Error::of(Failed::sound));
    if (auto copied = checked(av_packet_ref(packet_, sound.packet)); !copied) return fail(copied.error());
    packet_->stream_index = audioStream_->index;
    packet_->pos = -1;
    if (packet_->pts != AV_NOPTS_VALUE) passEnd_ = std::max(passEnd_, packet_->pts + packet_->duration);
    av_packet_rescale_ts(packet_, {passNumerator_, passDenominator_}, audioStream_->time_base);
    return write(packet_);
  }
  if (sound.samples.size() % static_cast<std::size_t>(channels_) != 0) return fail(Error::of(Failed::sound));
  const int frameSize = aac_->frame_size > 0 ? aac_->frame_size : 1024;
  const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(channels_);
  for (std::size_t i = 0; i < frames;) {
    if (filled_ == 0)
      if (auto writable = checked(av_frame_make_writable(samples_)); !writable) return fail(writable.error());
    const std::size_t take = std::min(frames - i, static_cast<std::size_t>(frameSize - filled_));
    for (int c = 0; c < channels_; ++c) {
      auto* plane = reinterpret_cast<float*>(samples_->extended_data[c]) + filled_;
      const float* from = sound.samples.data() + i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c);
      for (std::size_t k = 0; k < take; ++k) plane[k] = from[k * static_cast<std::size_t>(channels_)];
    }
    filled_ += static_cast<int>(take);
    i += take;
    if (filled_ == frameSize)
      if (auto sent = sendAudio(frameSize); !sent) return sent;
  }
  return {};
}

void Out::finishVideo() {
  if (videoDone_) return;
  videoDone_ = true;
  if (error_) return;
  if (auto sent = checked(avcodec_send_frame(video_, nullptr)); !sent) {
    fail(sent.error());
    return;
  }
  drain(video_, videoStream_);
}

void Out::finishAudio() {
  if (audioDone_) return;
  audioDone_ = true;
  if (error_ || !aac_) return;
  if (filled_ > 0 && !sendAudio(filled_)) return;
  if (auto sent = checked(avcodec_send_frame(aac_, nullptr)); !sent) {
    fail(sent.error());
    return;
  }
  drain(aac_, audioStream_);
}

std::expected<void, Error> Out::finish() {
  finishVideo();
  finishAudio();
  if (auto failed = stopped()) return fail(*failed);
  if (auto trailer = checked(av_write_trailer(format_)); !trailer) return fail(trailer.error());
  avio_flush(io_);
  if (io_->error < 0) return fail(Error::av(io_->error));
  if (::fsync(fd_) != 0) return fail(Error::av(AVERROR(errno)));
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return fail(Error::av(AVERROR(errno)));
  std::error_code renamed;
  std::filesystem::rename(working_, target_, renamed);
  if (renamed) return fail(Error::av(AVERROR(renamed.value())));
  completed_ = true;
  syncFolder(target_.parent_path());
  return {};
}

namespace {

// The pictures drawn in order on a thread of their own while the encoder works, handed over one
// by one; the drawing stops after the first that fails, and when this is dropped.
class Ahead {
 public:
  Ahead(const Picture& picture, std::int64_t frames)
      : thread_([this, &picture, frames](std::stop_token stop) { draw(picture, frames, stop); }) {}
  ~Ahead() {
    thread_.request_stop();
    thread_.join();
  }
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // The next picture, waiting for it to be drawn; nothing once `stop` is requested.
  std::optional<std::expected<QImage, Error>> next(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, stop, [&] { return !drawn_.empty(); })) return std::nullopt;
    auto picture = std::move(drawn_.front());
    drawn_.pop_front();
    changed_.notify_all();
    return picture;
  }

 private:
  void draw(const Picture& picture, std::int64_t frames, std::stop_token stop) {
    for (std::int64_t n = 0; n < frames; ++n) {
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return drawn_.size() < drawnAhead; })) return;
      }
      auto image = picture(n);
      const bool failed = !image;
      {
        std::lock_guard lock(mutex_);
        drawn_.push_back(std::move(image));
      }
      changed_.notify_all();
      if (failed) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::expected<QImage, Error>> drawn_;
  std::jthread thread_;  // last: it starts once the rest exists
};

}  // namespace

std::expected<void, Error> interleave(Encoder& out, std::int64_t frames, const Picture& picture,
                                      const SoundFeed& sound, std::stop_token stop) {
  std::optional<Ahead> ahead;
  if (frames > 0) ahead.emplace(picture, frames);
  std::int64_t next = 0;
  std::optional<QImage> pending;
  bool soundOpen = true;
  bool soundRanOut = false;
  if (frames <= 0) out.finishVideo();
  while (true) {
    if (stop.stop_requested()) return std::unexpected(Error::cancel());
    if (auto failed = out.stopped()) return std::unexpected(*failed);
    bool takeSound = true;
    if (next < frames || pending) {
      if (!pending) {
        auto drawn = ahead->next(stop);
        if (!drawn) return std::unexpected(Error::cancel());
        if (!*drawn) return std::unexpected(drawn->error());
        pending = std::move(**drawn);
      }
      if (out.videoReady()) {
        if (auto appended = out.appendFrame(*pending, next); !appended) return appended;
        pending.reset();
        ++next;
        if (next >= frames) out.finishVideo();
        if (!soundOpen && next >= frames) break;
        takeSound = false;
      }
    }
    if (!takeSound) continue;
    if (soundRanOut || !out.audioReady()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (auto buffer = sound()) {
      if (auto appended = out.appendSound(*buffer); !appended) return appended;
    } else {
      out.finishAudio();
      soundOpen = false;
      if (next >= frames && !pending) break;
      soundRanOut = true;
    }
  }
  return out.finish();
}

std::expected<SoundPackets, Error> SoundPackets::open(const std::filesystem::path& file) {
  SoundPackets packets;
  if (auto opened = checked(avformat_open_input(&packets.input_, file.c_str(), nullptr, nullptr)); !opened)
    return std::unexpected(opened.error());
  if (auto found = checked(avformat_find_stream_info(packets.input_, nullptr)); !found)
    return std::unexpected(found.error());
  packets.stream_ = av_find_best_stream(packets.input_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (packets.stream_ < 0) return std::unexpected(Error::av(packets.stream_));
  packets.hint_.reset(avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
  packets.packet_ = av_packet_alloc();
  if (!packets.hint_ || !packets.packet_) return std::unexpected(Error::av(AVERROR(ENOMEM)));
  if (auto copied = checked(avcodec_parameters_copy(packets.hint_.get(), packets.input_->streams[packets.stream_]->codecpar));
      !copied)
    return std::unexpected(copied.error());
  return packets;
}

SoundPackets::SoundPackets(SoundPackets&& other) noexcept
    : input_(std::exchange(other.input_, nullptr)),
      packet_(std::exchange(other.packet_, nullptr)),
      stream_(other.stream_),
      hint_(std::move(other.hint_)) {}

SoundPackets& SoundPackets::operator=(SoundPackets&& other) noexcept {
  std::swap(input_, other.input_);
  std::swap(packet_, other.packet_);
  std::swap(stream_, other.stream_);
  std::swap(hint_, other.hint_);
  return *this;
}

SoundPackets::~SoundPackets() {
  av_packet_free(&packet_);
  avformat_close_input(&input_);
}

Passthrough SoundPackets::sound() const {
  const AVRational base = input_->streams[stream_]->time_base;
  return Passthrough{hint_, base.num, base.den};
}

std::optional<SoundBuffer> SoundPackets::next() {
  while (true) {
    av_packet_unref(packet_);
    if (av_read_frame(input_, packet_) < 0) return std::nullopt;
    if (packet_->stream_index == stream_) return SoundBuffer{{}, packet_};
  }
}

}  // namespace Corvane::VideoFile
