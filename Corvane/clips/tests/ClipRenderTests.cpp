#include "ClipLayout.hpp"
#include "ClipPackage.hpp"
#include "ClipRender.hpp"
#include "ClipSound.hpp"
#include "MediaProbe.hpp"

#include <StudioAudio/export/EpisodeExport.hpp>
#include <VezuveVor/document/StudioSound.hpp>
#include <VezuveVor/show/Excerpt.hpp>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;
using namespace ClipTest;
using Behind = VezuveVor::Moment::Behind;
using Captions = VezuveVor::Moment::Captions;
using Size = VezuveVor::Moment::Size;

namespace {

// Two seconds of speech on a package, the words timed over it, a clip of all of it.
struct Spoken : Package {
  fs::path movies = root / "Movies";
  ClipRender::Clip clip;
  ClipRender::Played played;
  ClipRender::Look look;
  QString temporary = QString::fromStdString((root / "tmp").string());

  Spoken() {
    take(speech("Why we start is simple. We stop later."), "voice");
    clip.moment = {VezuveVor::EntityID::make('v'), 0, 96000, "Why we start", 80, true, Behind::cover, Captions::word,
                   {Size::vertical, Size::square, Size::wide}};
    clip.words = words({{"Why", 0.1, 0.3}, {"we", 0.3, 0.45}, {"start", 0.45, 0.8}, {"is", 0.9, 1.0},
                        {"simple.", 1.0, 1.5}, {"We", 1.6, 1.7}, {"stop", 1.7, 1.9}},
                       96000);
    clip.name = "Why we: start";
    clip.behind = Behind::cover;
    played = {episode, package, {}};
    look.title = "Why we start";
    look.show = "Night Shift";
    look.number = "Episode 12";
    // The clip's sound goes through the temporary folder: one of the test's own, to look into.
    QDir().mkpath(temporary);
    qputenv("TMPDIR", temporary.toUtf8());
  }
  QStringList movieFiles() const {
    return QDir(QString::fromStdString(movies.string())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QStringList temporaryFiles() const { return QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// What is left of `sound` once `reference` is taken from it at the best single gain and the best
// lag within 1,100 frames, in dB of `sound` (first channels only, `frames` frames of each from
// the given starts).
double residualDb(const ClipSound& sound, std::int64_t at, const ClipSound& reference, std::int64_t from,
                  std::int64_t frames) {
  const auto sample = [](const ClipSound& s, std::int64_t frame) {
    const auto i = static_cast<std::size_t>(frame * s.channels);
    return i < s.samples.size() ? double(s.samples[i]) : 0.0;
  };
  double least = INFINITY;
  for (std::int64_t lag = -1100; lag <= 1100; ++lag) {
    if (from + lag < 0) continue;
    double ss = 0, sr = 0, rr = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
      const double a = sample(sound, at + i), b = sample(reference, from + lag + i);
      ss += a * a;
      sr += a * b;
      rr += b * b;
    }
    if (ss <= 0 || rr <= 0) continue;
    least = std::min(least, 10 * std::log10(std::max(1.0 - sr * sr / (ss * rr), 1e-12)));
  }
  return least;
}

QByteArray bytes(const fs::path& file) {
  QFile f(QString::fromStdString(file.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ClipRender, NoSizesWritesNothingAndTwoSizesComeInOrder) {
  Spoken s;
  int made = 0;
  s.clip.moment.sizes = {};
  auto none = ClipRender::render(s.clip, s.played, s.look, s.movies, [&] { ++made; });
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(s.movieFiles().isEmpty());

  s.clip.moment.sizes = {Size::vertical, Size::wide};
  auto two = ClipRender::render(s.clip, s.played, s.look, s.movies, [&] { ++made; });
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (std::vector<fs::path>{s.movies / "Why we start (9x16).mp4", s.movies / "Why we start (16x9).mp4"}));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(s.movieFiles(), (QStringList{"Why we start (16x9).mp4", "Why we start (9x16).mp4"}));
  EXPECT_TRUE(s.temporaryFiles().isEmpty());
}

// A render stopped in its second size leaves the earlier render's two files byte for byte, and
// nothing of its own: no new file, no working file, no temporary sound.
TEST(ClipRender, AFailureInTheSecondSizeLeavesTheEarlierFiles) {
  Spoken s;
  s.clip.moment.sizes = {Size::vertical, Size::wide};
  ASSERT_TRUE(ClipRender::render(s.clip, s.played, s.look, s.movies, {}));
  const QByteArray vertical = bytes(s.movies / "Why we start (9x16).mp4");
  const QByteArray wide = bytes(s.movies / "Why we start (16x9).mp4");
  ASSERT_FALSE(vertical.isEmpty());

  s.look.palette = Palette::paper;  // a new look, so new files would differ
  std::stop_source stop;
  auto stopped = ClipRender::render(s.clip, s.played, s.look, s.movies, [&] { stop.request_stop(); }, stop.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, ClipRender::Failure::Kind::cancelled);
  EXPECT_EQ(s.movieFiles(), (QStringList{"Why we start (16x9).mp4", "Why we start (9x16).mp4"}));
  EXPECT_EQ(bytes(s.movies / "Why we start (9x16).mp4"), vertical);
  EXPECT_EQ(bytes(s.movies / "Why we start (16x9).mp4"), wide);
  EXPECT_TRUE(s.temporaryFiles().isEmpty());

  // A clip whose sound cannot be made writes nothing either.
  s.played.episode.takes.clear();
  auto silent = ClipRender::render(s.clip, s.played, s.look, s.movies, {});
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().kind, ClipRender::Failure::Kind::sound);
  EXPECT_FALSE(silent.error().detail.isEmpty());
  EXPECT_TRUE(s.temporaryFiles().isEmpty());
}

// A clip sounds as its range of the exported episode: with Studio sound on, the voice the studio
// made of a noisy recording (not the recording), and with it off the recording, each time as the
// export of the whole episode has it (after the clip's own loudness gain and its encoding).
TEST(ClipRender, AClipHoldsItsRangeOfTheEpisodesExport) {
  Spoken s;
  const fs::path said = s.speech("The harbour lights were glowing as the night shift began its long and quiet watch.");
  const fs::path noise = s.root / "noise.wav", noisy = s.root / "noisy.wav";
  ASSERT_TRUE(run("sox", {"-n", "-r", "48000", "-c", "1", QString::fromStdString(noise.string()), "synth", "8",
                          "pinknoise", "vol", "0.02"}));
  ASSERT_TRUE(run("sox", {"-m", "-v", "1", QString::fromStdString(said.string()), "-v", "1",
                          QString::fromStdString(noise.string()), QString::fromStdString(noisy.string()), "trim", "0",
                          "4"}));
  Package studio;
  studio.take(noisy, "voice");
  const auto frames = std::int64_t{48000};
  const auto read = [](const fs::path& file) {
    auto sound = ClipSound::read(file);
    EXPECT_TRUE(sound);
    return sound ? *sound : ClipSound{};
  };
  const auto exported = [&](const VezuveVor::Episode& episode, const std::string& name) {
    const fs::path wav = studio.root / (name + ".wav");
    auto report = StudioAudio::exportEpisode(episode, studio.package, {}, wav, StudioAudio::ExportFormat::wav);
    EXPECT_TRUE(report) << (report ? "" : report.error().description());
    return read(wav);
  };
  const auto clipOf = [&](const VezuveVor::Episode& episode, const std::string& name) {
    auto cut = VezuveVor::excerpt(episode, {frames, 3 * frames});
    EXPECT_TRUE(cut);
    ClipRender::Clip clip = s.clip;
    clip.moment.sizes = {Size::square};
    clip.name = QString::fromStdString(name);
    auto movies = ClipRender::render(clip, {*cut, studio.package, {}}, s.look, studio.root / name, {});
    EXPECT_TRUE(movies && movies->size() == 1u);
    return movies && !movies->empty() ? read(movies->front()) : ClipSound{};
  };
  VezuveVor::Episode on = studio.episode, off = studio.episode;
  on.sound = VezuveVor::StudioSound::standard();
  off.sound = VezuveVor::StudioSound::standard();
  off.sound->on = false;
  const ClipSound studioSound = exported(on, "on"), recorded = exported(off, "off");
  const ClipSound clipOn = clipOf(on, "clip on"), clipOff = clipOf(off, "clip off");
  ASSERT_FALSE(clipOn.samples.empty());
  ASSERT_FALSE(clipOff.samples.empty());
  // The middle of the clip, clear of its fades, against the same stretch of each export.
  const std::int64_t at = frames / 10, from = frames + at, length = frames * 3 / 2;
  const double onStudio = residualDb(clipOn, at, studioSound, from, length);
  const double onRecorded = residualDb(clipOn, at, recorded, from, length);
  const double offRecorded = residualDb(clipOff, at, recorded, from, length);
  std::printf("Studio sound on: %.1f dB from its export, %.1f dB from the recording's; off: %.1f dB\n", onStudio,
              onRecorded, offRecorded);
  EXPECT_LT(onStudio, -25.0);
  EXPECT_GT(onRecorded, -20.0) << "the clip plays the studio's voice, not the recording";
  EXPECT_LT(offRecorded, -25.0);
}

TEST(ClipRender, EverySizeReadsBackWithItsWordsAndSound) {
  Spoken s;
  auto movies = ClipRender::render(s.clip, s.played, s.look, s.movies, {});
  ASSERT_TRUE(movies);
  ASSERT_EQ(movies->size(), 3u);

  // The sound the clip's range exports, read as the movie's sound should be.
  const fs::path wav = s.root / "clip.wav";
  ASSERT_TRUE(StudioAudio::exportEpisode(s.episode, s.package, {}, wav, StudioAudio::ExportFormat::wav));
  const auto sound = ClipSound::read(wav);
  ASSERT_TRUE(sound);

  for (std::size_t i = 0; i < 3; ++i) {
    const Size size = s.clip.moment.sizes[i];
    const ClipLayout layout(size);
    const QString file = QString::fromStdString((*movies)[i].string());
    SCOPED_TRACE(file.toStdString());
    const QJsonObject video = MediaProbe::stream(file, "video");
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("profile").toString(), "High");
    EXPECT_EQ(video.value("r_frame_rate").toString(), "30/1");
    EXPECT_EQ(video.value("color_space").toString(), "bt709");
    EXPECT_EQ(video.value("width").toInt(), layout.width);
    EXPECT_EQ(video.value("height").toInt(), layout.height);
    EXPECT_EQ(MediaProbe::stream(file, "audio").value("codec_name").toString(), "aac");

    // The caption words stand in the column's place: at 0.35 s "Why" and "we" are lit, at
    // 0.85 s "start" too, so the column's pixels change between them.
    const int count = video.value("nb_frames").toString().toInt();
    ASSERT_GE(count, 55);
    const auto frames = MediaProbe::frames(file, layout.width, layout.height, {10, 25});
    ASSERT_EQ(frames.size(), 2u);
    const QRect column(int(layout.columnX), 0, int(layout.columnWidth), layout.height);
    // White pixels of the column, leaving out the rows of the filled rail (white from its left end).
    const auto white = [&](const QImage& frame, int f) {
      const double filled = 0.8 * layout.columnWidth * (f / 30.0) / (count / 30.0);
      const auto railRow = [&](int y) {
        for (double x = column.left() + 2; x < column.left() + filled; x += filled / 6)
          if (qGray(frame.pixel(int(x), y)) < 200) return false;
        return true;
      };
      int count = 0;
      for (int y = 0; y < frame.height(); y += 3) {
        if (railRow(y) || (y >= 4 && railRow(y - 4)) || (y + 4 < frame.height() && railRow(y + 4))) continue;
        for (int x = column.left(); x < column.right(); x += 3)
          if (qGray(frame.pixel(x, y)) > 235) ++count;
      }
      return count;
    };
    const int early = white(frames[0], 10), later = white(frames[1], 25);
    EXPECT_GT(early, 50);
    EXPECT_GT(later, early);
  }

  // The movie's sound over time matches the exported WAV's.
  const QByteArray raw = MediaProbe::run(
      "ffmpeg", {"-v", "error", "-i", QString::fromStdString((*movies)[0].string()), "-af", "pan=mono|c0=c0", "-ar", "48000", "-f",
                 "f32le", "-"});
  const auto* samples = reinterpret_cast<const float*>(raw.constData());
  const auto count = static_cast<std::size_t>(raw.size()) / sizeof(float);
  const std::size_t window = 9600;  // a fifth of a second
  for (std::size_t at = 0; at + window <= std::min(count, sound->samples.size() / std::size_t(sound->channels));
       at += window) {
    double ours = 0, wanted = 0;
    for (std::size_t i = at; i < at + window; ++i) {
      ours += double(samples[i]) * samples[i];
      const double first = sound->samples[i * std::size_t(sound->channels)];
      wanted += first * first;
    }
    const double oursDb = 10 * std::log10(ours / window + 1e-12), wantedDb = 10 * std::log10(wanted / window + 1e-12);
    if (wantedDb > -50) {
      EXPECT_NEAR(oursDb, wantedDb, 1.5) << at;
    }
  }
}
