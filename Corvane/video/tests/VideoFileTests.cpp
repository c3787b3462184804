/*
 * Writes short movies through VideoFile into temporary folders and reads them back with ffprobe
 * and ffmpeg, so most checks rest on the finished file rather than on the writer's own word. The
 * usual path runs from writeMovie: tone makes the samples, chunks hands them out, drawn paints
 * into frames lent by the encoder, and VideoFile::interleave pulls from both. The later tests call
 * interleave with a FakeEncoder that logs its calls, which pins the feeding order and the
 * threading without any encoding. The feeds hold references to their samples and encoder, so both
 * must outlive the interleave call.
 */
#include "MediaProbe.hpp"
#include "VideoFile.hpp"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <numbers>
#include <thread>

extern "C" {
#include <libavutil/error.h>
}

using namespace Corvane;
using VideoFile::Error;
using VideoFile::Failed;
using VideoFile::SoundBuffer;

namespace {

// Four flat fields and a white block that moves 24 px a frame along the bottom.
const QColor fields[4] = {QColor(220, 40, 40), QColor(40, 200, 60), QColor(30, 60, 210), QColor(128, 128, 128)};

// The right-hand fields take w - w / 2, so an odd width leaves no gap. The black strip covers the
// lowest 120 px of the two lower fields, and the white block sits inside it from h - 100 to h -
// 20. At frame 45 the block starts at x = 1080, which is outside a picture 1080 px wide and is
// simply clipped.
void draw(QImage& frame, std::int64_t n) {
  const int w = frame.width(), h = frame.height();
  QPainter painter(&frame);
  painter.fillRect(0, 0, w / 2, h / 2, fields[0]);
  painter.fillRect(w / 2, 0, w - w / 2, h / 2, fields[1]);
  painter.fillRect(0, h / 2, w / 2, h / 2, fields[2]);
  painter.fillRect(w / 2, h / 2, w - w / 2, h / 2, fields[3]);
  painter.fillRect(0, h - 120, w, 120, Qt::black);
  painter.fillRect(static_cast<int>(n * 24), h - 100, 80, 80, Qt::white);
}

// Samples are interleaved by channel, and each channel has its own pitch: 440 Hz for the first,
// 550 Hz for the second. Half a second in stereo is 24,000 frames, hence 48,000 floats.
std::vector<float> tone(double seconds, int channels, int rate = 48000) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * (440.0 + 110 * c) * static_cast<double>(i) / rate));
  return samples;
}

// Hands out the samples 4,800 frames at a time.
VideoFile::SoundFeed chunks(const std::vector<float>& samples, int channels) {
  // The position is shared, so copies of the returned lambda continue from one place instead of
  // each starting over.
  auto at = std::make_shared<std::size_t>(0);
  return [&samples, channels, at]() -> std::optional<SoundBuffer> {
    // An empty optional means the end of the sound, and every later call gives the same answer
    // because the position no longer moves.
    if (*at >= samples.size()) return std::nullopt;
    // Counts floats, not frames: a stereo piece is 9,600 of them. The last piece is whatever
    // remains, so 5,000 stereo frames come out as 4,800 and then 200.
    const std::size_t take = std::min<std::size_t>(4800 * static_cast<std::size_t>(channels), samples.size() - *at);
    SoundBuffer buffer{std::span<const float>(samples).subspan(*at, take)};
    *at += take;
    return buffer;
  };
}

// If the encoder has no frame to lend, its error is passed on as the picture's result and nothing
// is drawn.
VideoFile::Picture drawn(VideoFile::Out& out) {
  return [&out](std::int64_t n) -> std::expected<QImage, Error> {
    auto frame = out.pixelBuffer();
    if (frame) draw(*frame, n);
    return frame;
  };
}

// ffprobe writes durations as JSON strings, so they go through text. A stream that is absent gives
// 0.
double duration(const QJsonObject& stream) { return stream.value("duration").toString().toDouble(); }

// Hidden files are listed too, so a leftover working file whose name starts with a dot would also
// be seen.
QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// An error from start comes back unchanged, before any picture is drawn. The samples and the
// encoder are locals, which suffices because interleave has returned its result by the time they
// are destroyed.
std::expected<void, Error> writeMovie(const QString& path, int w, int h, std::int64_t frames, double seconds,
                                      int channels, std::stop_token stop = {}) {
  const auto samples = tone(seconds, channels);
  auto out = VideoFile::start(path.toStdString(), w, h, VideoFile::Aac{48000, channels});
  if (!out) return std::unexpected(out.error());
  return VideoFile::interleave(**out, frames, drawn(**out), chunks(samples, channels), stop);
}

}  // namespace

TEST(VideoFile, WritesWhatFfprobeAndFfmpegReadInEverySize) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{1080, 1920}, Case{1080, 1080}, Case{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    QTemporaryDir dir;
    const QString path = dir.filePath("Clip.mp4");
    // The square case is the mono one, so both channel counts and both expected sound bit rates,
    // 128 and 192 kb/s, are covered.
    const int channels = c.width == 1080 && c.height == 1080 ? 1 : 2;
    ASSERT_TRUE(writeMovie(path, c.width, c.height, 64, 64 / 30.0, channels));
    EXPECT_EQ(entries(dir.path()), QStringList{"Clip.mp4"});

    const QJsonObject video = MediaProbe::stream(path, "video");
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("profile").toString(), "High");
    EXPECT_EQ(video.value("pix_fmt").toString(), "yuv420p");
    EXPECT_EQ(video.value("r_frame_rate").toString(), "30/1");
    EXPECT_EQ(video.value("width").toInt(), c.width);
    EXPECT_EQ(video.value("height").toInt(), c.height);
    EXPECT_EQ(video.value("color_range").toString(), "tv");
    for (const char* key : {"color_primaries", "color_transfer", "color_space"})
      EXPECT_EQ(video.value(key).toString(), "bt709") << key;
    EXPECT_EQ(video.value("nb_frames").toString(), "64");
    // The encoder's own note of its settings: average bit rate width x height x 4, in kb/s.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Integer division gives the whole kb/s searched for: 1080 x 1920 x 4 / 1000 is 8294, and 1080
    // x 1080 x 4 / 1000 is 4665.
    EXPECT_TRUE(bytes.contains("bitrate=" + QByteArray::number(c.width * c.height * 4 / 1000)));
    EXPECT_TRUE(bytes.contains("keyint=60"));
    // The target is an average, so the measured rate of a two-second clip is allowed half as much
    // again.
    EXPECT_LE(video.value("bit_rate").toString().toDouble(), c.width * c.height * 4 * 1.5);

    const auto keys = MediaProbe::keyFrames(path);
    ASSERT_EQ(keys.size(), 64u);
    int between = 0;  // frames since the last key frame
    for (bool key : keys) {
      // With a key frame only at picture 0, the count would reach 61 at picture 61 and fail, so a
      // clip of 64 pictures must hold a second one.
      between = key ? 0 : between + 1;
      EXPECT_LE(between, 60);
    }

    const QJsonObject audio = MediaProbe::stream(path, "audio");
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
    EXPECT_EQ(audio.value("channels").toInt(), channels);
    EXPECT_NEAR(audio.value("bit_rate").toString().toDouble(), channels > 1 ? 192000 : 128000, 40000);

    // Decoded: the flat fields within a few levels, the block where it was drawn.
    const auto pictures = MediaProbe::frames(path, c.width, c.height);
    ASSERT_EQ(pictures.size(), 64u);
    // The lower two points are raised by 60 px, half the black strip. At a height of 1080 the
    // visible lower field runs from 540 to 960, and its middle is 750, which is 810 - 60.
    const QPoint middles[4] = {{c.width / 4, c.height / 4}, {3 * c.width / 4, c.height / 4},
                               {c.width / 4, 3 * c.height / 4 - 60}, {3 * c.width / 4, 3 * c.height / 4 - 60}};
    for (int f = 0; f < 4; ++f) EXPECT_LE(MediaProbe::distance(pictures[10].pixelColor(middles[f]), fields[f]), 4) << f;
    for (std::int64_t n : {0, 20, 40, 63}) {
      // This is the middle of the 80 px block. The second sample, 100 px further right, lies 60 px
      // past the block's edge and must be black strip.
      const int x = static_cast<int>(n * 24) + 40;
      // Skips pictures whose second sample would fall outside. At 1080 px wide, picture 40 has x =
      // 1000 and is left out; at 1920 px even picture 63, with x = 1552, is checked.
      if (x + 100 >= c.width) continue;
      EXPECT_GT(qGray(pictures[static_cast<std::size_t>(n)].pixel(x, c.height - 60)), 200) << n;
      EXPECT_LT(qGray(pictures[static_cast<std::size_t>(n)].pixel(x + 100, c.height - 60)), 60) << n;
    }
  }
}

TEST(VideoFile, SoundShorterLongerOrAlone) {
  struct Case {
    std::int64_t frames;
    double seconds;
    double videoSeconds, audioSeconds;
  };
  // At 30 pictures a second, 60 pictures last 2 s and 15 last 0.5 s. Neither stream is cut or
  // stretched to match the other, and with no pictures the sound alone still makes a movie.
  for (const Case c : {Case{0, 1.0, 0, 1.0}, Case{60, 0.5, 2.0, 0.5}, Case{15, 2.0, 0.5, 2.0}}) {
    SCOPED_TRACE(c.frames);
    QTemporaryDir dir;
    const QString path = dir.filePath("m.mp4");
    ASSERT_TRUE(writeMovie(path, 320, 240, c.frames, c.seconds, 2));
    EXPECT_NEAR(duration(MediaProbe::stream(path, "audio")), c.audioSeconds, 0.05);
    if (c.frames > 0) {
      EXPECT_NEAR(duration(MediaProbe::stream(path, "video")), c.videoSeconds, 0.05);
    }
  }
}

TEST(VideoFile, CopiesAnotherFilesSoundWithoutEncodingIt) {
  QTemporaryDir dir;
  const QString m4a = dir.filePath("sound.m4a");
  // The source runs at 44,100 Hz, unlike the 48,000 Hz the other tests encode at, so the sample
  // rate read back shows whether the sound's own format was kept.
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=1.5:sample_rate=44100",
                                         "-ac", "2", "-c:a", "aac", "-b:a", "96k", m4a}),
            0);
  auto packets = VideoFile::SoundPackets::open(m4a.toStdString());
  ASSERT_TRUE(packets);
  const QString path = dir.filePath("copied.mp4");
  auto out = VideoFile::start(path.toStdString(), 320, 240, packets->sound());
  ASSERT_TRUE(out);
  ASSERT_TRUE(VideoFile::interleave(**out, 45, drawn(**out), [&] { return packets->next(); }));
  const QJsonObject audio = MediaProbe::stream(path, "audio");
  EXPECT_EQ(audio.value("sample_rate").toString(), "44100");
  EXPECT_EQ(audio.value("channels").toInt(), 2);
  // Equal packet sizes in equal order are the sign of a copy; encoding the sound again would be
  // expected to change them.
  EXPECT_EQ(MediaProbe::packetSizes(path, "a"), MediaProbe::packetSizes(m4a, "a"));
  // A failed ffprobe run yields an empty list, and two empty lists would compare equal above.
  EXPECT_FALSE(MediaProbe::packetSizes(path, "a").empty());
}

// Cancelled, failed in the middle or refused a picture: the earlier movie of that name stays as
// it was and no working file is left.
TEST(VideoFile, AFailedOrCancelledMovieLeavesTheEarlierOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Clip (9x16).mp4");
  ASSERT_TRUE(writeMovie(path, 320, 240, 10, 0.3, 2));
  QFile earlier(path);
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  const QByteArray before = earlier.readAll();
  earlier.close();

  // Checks the folder as well as the bytes: one entry means no working file remains, and equal
  // contents mean the earlier movie was not replaced.
  const auto untouched = [&] {
    EXPECT_EQ(entries(dir.path()), QStringList{"Clip (9x16).mp4"});
    QFile now(path);
    EXPECT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), before);
  };

  std::stop_source stop;
  {
    // The inner block destroys the encoder before untouched() looks at the folder, so whatever
    // clean-up its destructor does has already happened.
    const auto samples = tone(3, 2);
    auto out = VideoFile::start(path.toStdString(), 320, 240, VideoFile::Aac{48000, 2});
    ASSERT_TRUE(out);
    auto picture = [&](std::int64_t n) {
      // The stop is requested while the movie is under way, with 20 of the 90 pictures already
      // asked for.
      if (n == 20) stop.request_stop();
      return drawn(**out)(n);
    };
    EXPECT_EQ(VideoFile::interleave(**out, 90, picture, chunks(samples, 2), stop.get_token()),
              std::unexpected(Error::cancel()));
  }
  untouched();

  {
    const auto samples = tone(3, 2);
    auto out = VideoFile::start(path.toStdString(), 320, 240, VideoFile::Aac{48000, 2});
    ASSERT_TRUE(out);
    auto picture = [&](std::int64_t n) -> std::expected<QImage, Error> {
      // The picture's own error must come out of interleave as it went in, not turned into a
      // general one.
      if (n == 30) return std::unexpected(Error::of(Failed::context));
      return drawn(**out)(n);
    };
    EXPECT_EQ(VideoFile::interleave(**out, 90, picture, chunks(samples, 2)), std::unexpected(Error::of(Failed::context)));
  }
  untouched();

  // A full disk: writes past 64 KiB fail as they would on a full file system.
  {
    // By default this signal ends the process when a file outgrows its limit. Ignored, it lets the
    // write fail with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto written = writeMovie(path, 640, 480, 150, 5, 2);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise keep the limit for all that follows in this process.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), Error::av(AVERROR(EFBIG)));
    EXPECT_FALSE(written.error().text().isEmpty());
  }
  untouched();
}

TEST(VideoFile, RefusesSizesTheEncoderCannotTake) {
  QTemporaryDir dir;
  // The second width is odd: yuv420p stores colour at half the width and height, so 321 px has no
  // whole number of colour columns.
  for (auto [w, h] : {std::pair{0, 240}, std::pair{321, 240}})
    EXPECT_EQ(VideoFile::start(dir.filePath("x.mp4").toStdString(), w, h, VideoFile::Aac{}).error(),
              Error::of(Failed::inputs));
  EXPECT_EQ(VideoFile::start(dir.filePath("x.mp4").toStdString(), 320, 240, VideoFile::Aac{48000, 0}).error(),
            Error::of(Failed::inputs));
  // A refusal must come without leaving a file behind.
  EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(VideoFile, LendsFramesFromItsPool) {
  QTemporaryDir dir;
  auto out = VideoFile::start(dir.filePath("x.mp4").toStdString(), 320, 240, VideoFile::Aac{});
  ASSERT_TRUE(out);
  std::vector<QImage> held;
  for (int i = 0; i < 4; ++i) held.push_back(*(*out)->pixelBuffer());
  // Four frames are out, so a fifth request gives an error instead of waiting for one to come
  // back.
  EXPECT_EQ((*out)->pixelBuffer().error(), Error::of(Failed::buffer));
  const uchar* memory = held[2].constBits();
  // Releases one frame while the other three stay lent, so the next request can only be met with
  // that frame's memory.
  held.erase(held.begin() + 2);
  QImage again = *(*out)->pixelBuffer();
  EXPECT_EQ(again.constBits(), memory);
  EXPECT_EQ(again.format(), QImage::Format_ARGB32_Premultiplied);
  // Drawing into a lent frame draws into the pool's memory, not a copy.
  QPainter(&again).fillRect(0, 0, 10, 10, Qt::red);
  // constBits never detaches, so the comparison itself cannot cause the copy it looks for.
  EXPECT_EQ(again.constBits(), memory);
}

// The feeding loop's order over an encoder that is ready for a picture only while the pictures do
// not run ahead of the sound.
namespace {

struct FakeEncoder : VideoFile::Encoder {
  std::vector<std::string> log;
  int frames = 0, sounds = 0;
  bool videoDone = false, audioDone = false;
  std::optional<int> failAfterFrames;

  // Reports the failure from the chosen number of appended pictures onwards; appendFrame itself
  // still succeeds.
  std::optional<Error> stopped() const override {
    if (failAfterFrames && frames >= *failAfterFrames) return Error::av(AVERROR(EIO));
    return std::nullopt;
  }
  // Pictures may lead the sound by one: after frame 0 the count is 1 against 0 sounds, so a sound
  // must come first. Once the sound is done, nothing holds pictures back.
  bool videoReady() const override { return !videoDone && (audioDone || frames <= sounds); }
  bool audioReady() const override { return !audioDone; }
  std::expected<void, Error> appendFrame(const QImage&, std::int64_t n) override {
    log.push_back("frame " + std::to_string(n));
    ++frames;
    return {};
  }
  std::expected<void, Error> appendSound(const SoundBuffer&) override {
    log.push_back("sound");
    ++sounds;
    return {};
  }
  void finishVideo() override {
    // Catches a second call, since finishing a stream twice must not happen.
    EXPECT_FALSE(videoDone);
    videoDone = true;
    log.push_back("video done");
  }
  void finishAudio() override {
    EXPECT_FALSE(audioDone);
    audioDone = true;
    log.push_back("audio done");
  }
  std::expected<void, Error> finish() override {
    log.push_back("finish");
    return {};
  }
};

}  // namespace

TEST(VideoFile, FeedsPicturesFirstAndFinishesTheSoundOnce) {
  struct Case {
    std::int64_t frames;
    int sounds;
    std::vector<std::string> log;
    // One more than the sounds given, for the request that finds the end; the feed must not be
    // asked again after that.
    int soundAsked;
  };
  // In the second case frame 0 is taken, then the only sound, then frame 1. Now 2 pictures stand
  // against 1 sound, so the feed is asked again, turns out empty, and the sound is finished.
  // Frames 2 and 3 follow without waiting.
  const Case cases[] = {
      {0, 2, {"video done", "sound", "sound", "audio done", "finish"}, 3},
      {4, 1, {"frame 0", "sound", "frame 1", "audio done", "frame 2", "frame 3", "video done", "finish"}, 2},
      {2, 4, {"frame 0", "sound", "frame 1", "video done", "sound", "sound", "sound", "audio done", "finish"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    FakeEncoder fake;
    int asked = 0, drawnFrames = 0;
    const auto result = VideoFile::interleave(
        fake, c.frames,
        [&](std::int64_t) -> std::expected<QImage, Error> {
          ++drawnFrames;
          return QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
        },
        [&]() -> std::optional<SoundBuffer> {
          ++asked;
          if (asked > c.sounds) return std::nullopt;
          return SoundBuffer{};
        });
    EXPECT_TRUE(result);
    EXPECT_EQ(fake.log, c.log);
    EXPECT_EQ(asked, c.soundAsked);
    EXPECT_EQ(drawnFrames, c.frames);
  }
}

TEST(VideoFile, AWriterThatStopsGivesItsOwnError) {
  FakeEncoder fake;
  // The sound feed in this test never runs dry, so the loop has to notice stopped() to come to an
  // end.
  fake.failAfterFrames = 2;
  const auto result = VideoFile::interleave(
      fake, 10, [](std::int64_t) -> std::expected<QImage, Error> { return QImage(2, 2, QImage::Format_ARGB32); },
      [] { return std::optional<SoundBuffer>(SoundBuffer{}); });
  EXPECT_EQ(result, std::unexpected(Error::av(AVERROR(EIO))));
  // A writer that has stopped must not be asked to finish its file.
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "finish"), 0);
}

// The pictures are drawn on a thread of their own while the encoder works: frame n is appended
// only once frame n + 1 has been drawn (the encoder waits for it), and none is drawn on the
// caller's thread. Drawn pictures also never run more than two ahead of the encoder.
TEST(VideoFile, DrawsTheNextPictureWhileTheEncoderWorks) {
  struct Waiting : FakeEncoder {
    std::atomic<int>* drawn = nullptr;
    std::int64_t count = 0;
    bool overlapped = true;
    std::expected<void, Error> appendFrame(const QImage& image, std::int64_t n) override {
      // The last picture has no successor to wait for: with 12 pictures, n = 11 skips the wait.
      if (n + 1 < count) {
        // The deadline turns a loop that draws only on demand into a failed check instead of a
        // test that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The counter holds how many pictures were begun, so picture n + 1 is counted once it
        // reaches n + 2.
        while (drawn->load() < n + 2 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        overlapped = overlapped && drawn->load() >= n + 2;
      }
      // At n = 0 the counter may stand at 4, for picture 0 and three after it. It rises before the
      // image is made, so a picture still being drawn is included.
      EXPECT_LE(drawn->load(), n + 4) << "drawn too far ahead";
      // The base call keeps the log and the picture count that videoReady relies on.
      return FakeEncoder::appendFrame(image, n);
    }
  };
  std::atomic<int> drawn = 0;
  Waiting fake;
  fake.drawn = &drawn;
  fake.count = 12;
  const auto caller = std::this_thread::get_id();
  bool onCaller = false;
  // The sound ends at the first request, after which the fake is always ready for pictures, so
  // only the drawing and the wait in appendFrame set the pace.
  const auto result = VideoFile::interleave(
      fake, fake.count,
      [&](std::int64_t) -> std::expected<QImage, Error> {
        onCaller = onCaller || std::this_thread::get_id() == caller;
        ++drawn;
        return QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
      },
      [&]() -> std::optional<SoundBuffer> { return std::nullopt; });
  EXPECT_TRUE(result);
  EXPECT_TRUE(fake.overlapped);
  EXPECT_FALSE(onCaller);
  EXPECT_EQ(drawn.load(), 12);
}
