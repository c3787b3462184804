#include "ClipPackage.hpp"
#include "EpisodeLevels.hpp"
#include "EpisodeVideo.hpp"
#include "EpisodeVideoSide.hpp"
#include "EpisodeVideoWriter.hpp"
#include "MediaProbe.hpp"
#include "ReadWords.hpp"

#include <StudioAudio/export/EpisodeExport.hpp>
#include <VezuveVor/document/StudioSound.hpp>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

using namespace Corvane;
using namespace ClipTest;
using Look = VezuveVor::Release::Look;
using Writer = EpisodeVideoWriter;

namespace {

constexpr std::int64_t perSecond = 48000;

// A 16-bit PCM WAV of `frames` frames; `sample(frame, channel)` from -1 to 1.
void writeWav(const fs::path& file, int rate, int channels, std::int64_t frames,
              const std::function<double(std::int64_t, int)>& sample) {
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = std::uint32_t(frames * channels * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(std::uint16_t(channels));
  u32(std::uint32_t(rate));
  u32(std::uint32_t(rate * channels * 2));
  u16(std::uint16_t(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const auto v = std::int16_t(std::lround(std::clamp(sample(f, c), -1.0, 1.0) * 32767));
      out.write(reinterpret_cast<const char*>(&v), 2);
    }
}

double square(std::int64_t f, double amplitude) { return (f / 40) % 2 == 0 ? amplitude : -amplitude; }

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

QStringList entries(const fs::path& folder) {
  return QDir(text(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// AAC made by ffmpeg from a WAV: the sound an episode's M4A holds.
fs::path m4aOf(const fs::path& wav, const fs::path& m4a) {
  EXPECT_TRUE(run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", text(wav), "-c:a", "aac", "-b:a", "128k", text(m4a)}));
  return m4a;
}

// The longest run of bright pixels down any bar's column inside the bars' band of a panel that
// tall: the tallest bar's height.
int tallestBar(const QImage& frame, double panel, double band = Writer::bandAboveFoot) {
  const double bottom = 540 - panel / 2 + panel;
  const int from = int(bottom - band - 160), to = int(bottom - band + 160);
  int tallest = 0;
  for (int i = 0; i < Writer::barCount; ++i) {
    const int x = int(Writer::panelX + Writer::barStep * i + Writer::bar / 2);
    int run = 0;
    for (int y = std::max(from, 0); y < std::min(to, frame.height()); ++y) {
      run = qGray(frame.pixel(x, y)) > 200 ? run + 1 : 0;
      tallest = std::max(tallest, run);
    }
  }
  return tallest;
}

// What tesseract reads in the panel's part of a frame.
QString readPanel(const QImage& frame, const fs::path& folder, const QString& name) {
  const QString png = text(folder / (name.toStdString() + ".png"));
  frame.copy(int(Writer::panelX) - 20, 0, int(Writer::panelWidth) + 40, frame.height()).save(png);
  return TestWords::read(png);
}

}  // namespace

// Levels from one second of audio at a time: a short file gives one level from all its frames,
// 61 windows give 61, a window is a sixtieth of a second whatever the file's rate, silence reads
// 0, full scale 1, and the mean square is over every channel.
TEST(EpisodeLevels, WindowsAndValues) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  struct Case {
    const char* name;
    int rate, channels;
    std::int64_t frames;
    std::function<double(std::int64_t, int)> sample;
    std::size_t count;
    float first;
  };
  const double quiet = 10 * std::log10(0.1 * 0.1);  // a square of 0.1: -20 dB
  const Case cases[] = {
      {"shorter than a window", 48000, 1, 400, [](std::int64_t f, int) { return square(f, 0.1); }, 1,
       float((quiet + 54) / 48)},
      {"61 windows", 48000, 1, 61 * 800, [](std::int64_t f, int) { return square(f, 0.1); }, 61, float((quiet + 54) / 48)},
      {"44.1 kHz", 44100, 1, 61 * 735, [](std::int64_t, int) { return 0.0; }, 61, 0},
      {"digital silence", 48000, 1, perSecond, [](std::int64_t, int) { return 0.0; }, 60, 0},
      {"full-scale square", 48000, 1, perSecond, [](std::int64_t f, int) { return square(f, 1); }, 60, 1},
      {"stereo, one side silent", 48000, 2, perSecond,
       [](std::int64_t f, int c) { return c == 0 ? square(f, 0.1) : 0.0; }, 60, float((quiet - 10 * std::log10(2) + 54) / 48)},
  };
  for (const Case& c : cases) {
    const fs::path wav = root / (std::string(c.name) + ".wav");
    writeWav(wav, c.rate, c.channels, c.frames, c.sample);
    auto levels = EpisodeLevels::read(wav);
    ASSERT_TRUE(levels) << c.name;
    EXPECT_EQ(levels->size(), c.count) << c.name;
    ASSERT_FALSE(levels->empty()) << c.name;
    EXPECT_NEAR(levels->front(), c.first, 0.01) << c.name;
    if (c.count > 2) {
      EXPECT_NEAR((*levels)[c.count / 2], c.first, 0.01) << c.name;
    }
  }
  const auto missing = EpisodeLevels::read(root / "none.wav");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().audio);
  std::stop_source stop;
  stop.request_stop();
  const auto stopped = EpisodeLevels::read(root / "61 windows.wav", stop.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().cancelled);
}

TEST(EpisodeVideoWriter, FramesPanelStatesAndBars) {
  EXPECT_EQ(Writer::frames(0), 0);
  EXPECT_EQ(Writer::frames(1), 1);
  EXPECT_EQ(Writer::frames(perSecond), 30);
  EXPECT_EQ(Writer::frames(perSecond + 1), 31);
  EXPECT_EQ(Writer::frames(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max() / 1600 + 1);

  Writer::Drawing chapters;
  chapters.look = Look::chapters;
  chapters.chapters = {0, 28'800'000};
  Writer::Drawing captions;
  captions.look = Look::captions;
  auto words = ClipTest::words({{"Why", 0.1, 0.3}, {"we", 0.3, 0.45}, {"start", 0.45, 0.8}}, 2 * perSecond);
  words.editedStart = 10 * perSecond;
  captions.words = words;
  Writer::Drawing bare = captions;
  bare.words.reset();
  Writer::Drawing waveform = chapters;
  waveform.look = Look::waveform;
  waveform.words = words;
  using Side = Writer::Side;
  struct Case {
    const char* name;
    const Writer::Drawing& drawing;
    std::int64_t at;
    Side side;
  };
  const Case cases[] = {
      {"first chapter", chapters, 0, {0, {}, 0, 0}},
      {"just before the perSecond", chapters, 28'799'999, {599, {}, 0, 0}},
      {"the perSecond's exact start", chapters, 28'800'000, {600, {}, 0, 1}},
      {"before the first page", captions, 10 * perSecond - 1, {9, {}, 0, {}}},
      {"the first page's start", captions, 10 * perSecond, {10, 0, 0, {}}},
      {"two words said", captions, 10 * perSecond + perSecond * 35 / 100, {10, 0, 2, {}}},
      {"captions without words", bare, 10 * perSecond + perSecond * 35 / 100, {10, {}, 0, {}}},
      {"waveform", waveform, 10 * perSecond + perSecond * 35 / 100, {10, {}, 0, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Writer::side(c.drawing, c.at), c.side) << c.name;

  std::vector<float> levels(120);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = float(i) / 1000;
  const auto first = Writer::bars(levels, 0);
  ASSERT_EQ(first.size(), 30u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(first[std::size_t(i)], 0) << i;
  for (int i = 15; i < 30; ++i) EXPECT_NEAR(first[std::size_t(i)], 2 * (i - 15) / 1000.0, 1e-6) << i;
  const auto last = Writer::bars(levels, 59);  // centre 118: one level past it, the rest outside
  EXPECT_NEAR(last[15], 0.118, 1e-6);
  for (int i = 16; i < 30; ++i) EXPECT_EQ(last[std::size_t(i)], 0) << i;
}

// Drawn over a black still with a clear panel 600 high (its bottom at 840): the bars at least 12
// high at frame 0, none on the captions look, and the rail absent at the start, at least 8 wide
// from the first frame on and at most 820 at the end.
TEST(EpisodeVideoWriter, BarsAndRail) {
  Writer::Drawing drawing;
  drawing.still = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  drawing.still.fill(Qt::black);
  drawing.length = 10 * perSecond;
  drawing.ink = {1, 1, 1};
  QImage panel(820, 600, QImage::Format_ARGB32_Premultiplied);
  panel.fill(Qt::transparent);
  QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const auto lit = [&](int x, int y) { return qGray(frame.pixel(x, y)) > 150; };
  const int barsCentre = 840 - 262, rail = 840 - 64 + 4;

  Writer::draw(frame, drawing, &panel, 0, 0);
  EXPECT_TRUE(lit(986, barsCentre));
  EXPECT_TRUE(lit(986, barsCentre + 5));
  EXPECT_FALSE(lit(986, barsCentre + 8));
  EXPECT_FALSE(lit(983, rail)) << "no rail at the start";
  Writer::draw(frame, drawing, &panel, 1600, 1);
  EXPECT_TRUE(lit(983, rail));
  EXPECT_TRUE(lit(986, rail));
  EXPECT_FALSE(lit(990, rail));
  Writer::draw(frame, drawing, &panel, drawing.length, 300);
  EXPECT_TRUE(lit(1797, rail));
  EXPECT_FALSE(lit(1802, rail));
  drawing.look = Look::captions;
  Writer::draw(frame, drawing, &panel, 0, 0);
  EXPECT_FALSE(lit(986, barsCentre));
  Writer::draw(frame, drawing, nullptr, 5 * perSecond, 150);
  EXPECT_FALSE(lit(1000, rail)) << "without a panel only the background";

  // The thumbnail draws the bars whatever the look, 150 above the panel's bottom, and no rail.
  const auto still = Writer::still(drawing, panel, drawing.length / 2);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->size(), QSize(1920, 1080));
  EXPECT_TRUE(qGray(still->pixel(986, 840 - 150)) > 150);
  EXPECT_FALSE(qGray(still->pixel(1000, rail)) > 150);
}

// The movie's sound is the M4A's own packets; progress comes at frame 0, every 30 frames and 1 at
// the end; the panel is drawn once a second here; a sound file without audio fails before any
// movie file is opened; a stop leaves nothing.
TEST(EpisodeVideoWriter, WritesProgressesAndStops) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const fs::path out = root / "out";
  fs::create_directories(out);
  const fs::path wav = root / "tone.wav";
  writeWav(wav, 48000, 2, 2 * perSecond, [](std::int64_t f, int) { return 0.3 * std::sin(f * 0.05); });
  const fs::path m4a = m4aOf(wav, root / "tone.m4a");
  Writer::Drawing drawing;
  drawing.still = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  drawing.still.fill(QColor(20, 30, 60));
  drawing.length = 2 * perSecond;
  int panels = 0;
  const auto panel = [&](const Writer::Side&) -> std::optional<QImage> {
    ++panels;
    QImage image(820, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  };
  std::vector<double> progress;
  const fs::path movie = out / "Episode 12.mp4";
  ASSERT_TRUE(Writer::write(drawing, m4a, movie, panel, [&](double p) { progress.push_back(p); }));
  EXPECT_EQ(progress, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(panels, 2);
  EXPECT_EQ(entries(out), QStringList{"Episode 12.mp4"});
  const QString file = text(movie);
  EXPECT_EQ(MediaProbe::stream(file, "video").value("nb_frames").toString(), "60");
  EXPECT_EQ(MediaProbe::packetSizes(file, "a"), MediaProbe::packetSizes(text(m4a), "a"));

  const fs::path silent = root / "silent.mp4";
  ASSERT_TRUE(run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=size=64x64:duration=1", "-c:v",
                             "libx264", text(silent)}));
  const auto none = Writer::write(drawing, silent, out / "Other.mp4", panel);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), Writer::Error(Writer::Failed::noSound));
  EXPECT_EQ(entries(out), QStringList{"Episode 12.mp4"});

  std::stop_source stop;
  const auto stopped = Writer::write(
      drawing, m4a, out / "Stopped.mp4", panel, [&](double p) { if (p >= 0.5) stop.request_stop(); }, stop.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), Writer::Error(VideoFile::Error::cancel()));
  EXPECT_EQ(entries(out), QStringList{"Episode 12.mp4"});
}

// The whole video of a short episode on the captions look, read back by ffprobe, decoded by ffmpeg
// and read by tesseract: the page being said shows its words; the thumbnail is a 1920 x 1080 JPEG
// of quality 88, replacing an earlier one. A video whose M4A has no audio makes nothing.
TEST(EpisodeVideo, CaptionsVideoAndThumbnail) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const fs::path into = root / "Release";
  fs::create_directories(into);
  const fs::path wav = root / "episode.wav";
  writeWav(wav, 48000, 1, 4 * perSecond, [](std::int64_t f, int) { return f < 2 * perSecond ? 0.0 : 0.4 * std::sin(f * 0.04); });
  const fs::path m4a = m4aOf(wav, root / "episode.m4a");
  {
    QFile earlier(text(into / EpisodeVideo::thumbnailName));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  EpisodeVideo::Source source{VezuveVor::Episode::makeNew("Harbour", 0, 1), 4 * perSecond, {}, 12, std::nullopt};
  source.episode.release.look = Look::captions;
  source.look.title = "Harbour";
  source.look.show = "Night Shift";
  source.look.number = "EP 12";
  auto words = ClipTest::words({{"HARBOUR", 0.0, 0.3}, {"LIGHTS", 0.3, 0.6}, {"GLOW", 0.6, 0.9}}, 2 * perSecond);
  words.editedStart = 2 * perSecond;
  source.words = words;
  std::vector<double> progress;
  const auto made = EpisodeVideo::make(source, wav, m4a, into, "Episode 12", [&](double p) { progress.push_back(p); });
  ASSERT_TRUE(made) << int(made.error().kind) << " " << made.error().detail.toStdString();
  EXPECT_EQ(made->video, into / "Episode 12.mp4");
  EXPECT_EQ(made->thumbnail, into / "YouTube thumbnail.jpg");
  EXPECT_EQ(entries(into), (QStringList{"Episode 12.mp4", "YouTube thumbnail.jpg"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1);

  const QString video = text(made->video);
  const auto picture = MediaProbe::stream(video, "video");
  EXPECT_EQ(picture.value("width").toInt(), 1920);
  EXPECT_EQ(picture.value("height").toInt(), 1080);
  EXPECT_EQ(picture.value("codec_name").toString(), "h264");
  EXPECT_EQ(picture.value("profile").toString(), "High");
  EXPECT_EQ(picture.value("pix_fmt").toString(), "yuv420p");
  EXPECT_EQ(picture.value("r_frame_rate").toString(), "30/1");
  EXPECT_EQ(picture.value("color_primaries").toString(), "bt709");
  EXPECT_EQ(picture.value("color_transfer").toString(), "bt709");
  EXPECT_EQ(picture.value("color_space").toString(), "bt709");
  EXPECT_EQ(picture.value("nb_frames").toString(), "120");
  EXPECT_EQ(MediaProbe::stream(video, "audio").value("codec_name").toString(), "aac");
  EXPECT_EQ(MediaProbe::packetSizes(video, "a"), MediaProbe::packetSizes(text(m4a), "a"));

  // At 3 s the page's words are all begun; before 2 s no page shows.
  const auto frames = MediaProbe::frames(video, 1920, 1080, {30, 90});
  ASSERT_EQ(frames.size(), 2u);
  const QString before = readPanel(frames[0], root, "before");
  const QString during = readPanel(frames[1], root, "during");
  EXPECT_FALSE(before.contains("HARBOUR")) << before.toStdString();
  EXPECT_TRUE(before.contains("NIGHT SHIFT")) << before.toStdString();
  for (const char* word : {"HARBOUR", "LIGHTS", "GLOW"}) EXPECT_TRUE(during.contains(word)) << during.toStdString();

  const QString facts = QString::fromUtf8(
      MediaProbe::run("identify", {"-format", "%m %w %h %Q", text(made->thumbnail)}));
  EXPECT_EQ(facts, "JPEG 1920 1080 88");

  const fs::path silent = root / "silent.m4a";
  ASSERT_TRUE(run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=size=64x64:duration=1", "-c:v",
                             "libx264", "-f", "mp4", text(silent)}));
  const fs::path empty = root / "Empty";
  fs::create_directories(empty);
  const auto none = EpisodeVideo::make(source, wav, silent, empty, "Episode 12");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, EpisodeVideo::Failure::Kind::noSound);
  EXPECT_TRUE(entries(empty).isEmpty());
  const auto unnamed = EpisodeVideo::make(source, wav, m4a, empty, "...");
  ASSERT_FALSE(unnamed);
  EXPECT_EQ(unnamed.error().kind, EpisodeVideo::Failure::Kind::name);
  std::stop_source stop;
  const auto stopped = EpisodeVideo::make(
      source, wav, m4a, empty, "Episode 12", [&](double p) { if (p > 0.2) stop.request_stop(); }, stop.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, EpisodeVideo::Failure::Kind::cancelled);
  EXPECT_TRUE(entries(empty).isEmpty());
}

// A chapters look without chapters draws as the waveform; the other looks stay as chosen.
TEST(EpisodeVideo, AChaptersLookWithoutChaptersIsTheWaveform) {
  auto episode = VezuveVor::Episode::makeNew("Harbour", 0, 1);
  ASSERT_TRUE(episode.chapters().empty());
  for (const Look look : VezuveVor::Release::allLooks) {
    episode.release.look = look;
    EXPECT_EQ(EpisodeVideo::lookOf(episode), look == Look::chapters ? Look::waveform : look);
  }
  episode.packaging.chapters = {{0, "Welcome"}};
  episode.release.look = Look::chapters;
  EXPECT_EQ(EpisodeVideo::lookOf(episode), Look::chapters);
}

// The thumbnail's panel: the episode's number line only when there is a number, the show's name
// always; a chapters frame with a blank title reads "Part" and the number.
TEST(EpisodeVideoSide, NumberLineAndBlankChapter) {
  ClipRender::Look look;
  look.show = "Night Shift";
  EpisodeVideoSide numbered{std::nullopt, look};
  numbered.episode = 12;
  EpisodeVideoSide plain{std::nullopt, look};
  EXPECT_GT(numbered.height(), plain.height() + 48);
  EXPECT_EQ(plain.height(), 36 + 48 + 300);
  EXPECT_TRUE(plain.wordFrames().empty());

  EpisodeVideoSide moving{Look::waveform, look};
  EXPECT_EQ(moving.height(), 36 + 48 + 300 + 48 + 64);
  EpisodeVideoSide captions{Look::captions, look};
  EXPECT_EQ(captions.height(), 36 + 48 + 64) << "no band and no words";
  captions.words = {"one", "two"};
  EXPECT_EQ(captions.wordFrames().size(), 2u);
}

#ifdef STAGETOOL
// The command line on a package made here: two seconds of silence, then speech with its
// transcript, two chapters, the chapters look. The video and thumbnail land in the folder, named
// after the title; the temporary WAV and M4A are gone; the frames show short bars over the
// silence and tall ones over the speech, the first chapter's title before the second starts and
// the second's after.
TEST(StageTool, EpisodeVideoOfAPackage) {
  Package made;
  const fs::path said = made.root / "said.wav", voice = made.root / "voice.wav";
  QProcess festival;
  festival.start("text2wave", {"-eval", "(voice_cmu_us_slt_arctic_hts)", "-o", text(said)});
  ASSERT_TRUE(festival.waitForStarted());
  festival.write("The harbour lights were glowing as the night shift began its long and quiet watch.");
  festival.closeWriteChannel();
  ASSERT_TRUE(festival.waitForFinished(600000));
  ASSERT_TRUE(run("sox", {text(said), "-r", "48000", "-c", "1", text(voice), "pad", "2", "1"}));
  const auto source = made.take(voice, "voice");
  made.episode.title = "Night: Harbour";
  made.episode.release.look = Look::chapters;
  made.episode.packaging.chapters = {{0, "Welcome"}, {3 * perSecond, "Harbour"}};
  ASSERT_TRUE(VezuveVor::EpisodePackage::create(made.package.url, made.episode));
  std::vector<VezuveVor::Transcript::Word> heard;
  const char* texts[] = {"The", "harbour", "lights", "were", "glowing"};
  for (int i = 0; i < 5; ++i)
    heard.push_back({texts[i], std::int64_t((2.0 + 0.3 * i) * perSecond), std::int64_t((2.25 + 0.3 * i) * perSecond)});
  ASSERT_TRUE(made.package.write(VezuveVor::Transcript("en", heard), source.id));

  const fs::path folder = made.root / "Release", scratch = made.root / "tmp";
  fs::create_directories(scratch);
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TMPDIR", text(scratch));
  // Qt's own runtime folder, which it would otherwise make under TMPDIR.
  const fs::path runtime = made.root / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  environment.insert("XDG_RUNTIME_DIR", text(runtime));
  tool.setProcessEnvironment(environment);
  tool.start(STAGETOOL, {"episode-video", text(made.package.url), text(folder), "--home", text(made.root / "home"),
                         "--number", "12"});
  ASSERT_TRUE(tool.waitForFinished(900000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines, (QStringList{text(folder / "Night Harbour.mp4"), text(folder / "YouTube thumbnail.jpg")}));
  EXPECT_TRUE(entries(scratch).isEmpty()) << entries(scratch).join(", ").toStdString();

  const auto picture = MediaProbe::stream(lines[0], "video");
  EXPECT_EQ(picture.value("width").toInt(), 1920);
  EXPECT_EQ(picture.value("profile").toString(), "High");
  EXPECT_EQ(picture.value("nb_frames").toString().toLongLong(), Writer::frames(source.frames));
  EXPECT_EQ(MediaProbe::stream(lines[0], "audio").value("codec_name").toString(), "aac");

  const auto frames = MediaProbe::frames(lines[0], 1920, 1080, {30, 105, 120});
  ASSERT_EQ(frames.size(), 3u);
  // The panel as the frame loop draws it for the first chapter (the second's is as tall).
  ClipRender::Look look;
  look.number = "EP 12";
  EpisodeVideoSide panel{Look::chapters, look};
  panel.chapter = 1;
  panel.chapterTitle = "Welcome";
  const double tall = std::ceil(panel.height());
  EXPECT_LT(tallestBar(frames[0], tall), 30);
  EXPECT_GT(tallestBar(frames[1], tall), 60);
  const QString first = readPanel(frames[0], made.root, "first"), later = readPanel(frames[2], made.root, "later");
  EXPECT_TRUE(first.contains("Welcome")) << first.toStdString();
  EXPECT_TRUE(first.contains("CHAPTER 1")) << first.toStdString();
  EXPECT_TRUE(later.contains("Harbour")) << later.toStdString();
  EXPECT_TRUE(later.contains("CHAPTER 2")) << later.toStdString();
  EXPECT_EQ(QString::fromUtf8(MediaProbe::run("identify", {"-format", "%m %w %h", lines[1]})), "JPEG 1920 1080");
  // The thumbnail's bars are those of the episode's middle, inside the speech.
  EpisodeVideoSide thumbnail{std::nullopt, look};
  thumbnail.episode = 12;
  EXPECT_GT(tallestBar(QImage(lines[1]), std::ceil(thumbnail.height()), Writer::thumbnailBand), 60);
}

// The episode video's sound is the exported episode's M4A, packet for packet: with Studio sound
// on the voice the studio made of a noisy recording, with it off the recording itself.
TEST(StageTool, EpisodeVideoSoundsAsTheExportedM4a) {
  std::map<bool, QByteArray> sounds;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "Studio sound on" : "Studio sound off");
    Package made;
    const fs::path said = made.speech("The harbour lights were glowing as the night shift began its watch.");
    const fs::path noise = made.root / "noise.wav", noisy = made.root / "noisy.wav";
    ASSERT_TRUE(run("sox", {"-n", "-r", "48000", "-c", "1", text(noise), "synth", "8", "pinknoise", "vol", "0.02"}));
    ASSERT_TRUE(run("sox", {"-m", "-v", "1", text(said), "-v", "1", text(noise), text(noisy), "trim", "0", "3"}));
    made.take(noisy, "voice");
    made.episode.sound = VezuveVor::StudioSound::standard();
    made.episode.sound->on = on;
    ASSERT_TRUE(VezuveVor::EpisodePackage::create(made.package.url, made.episode));

    const fs::path folder = made.root / "Release", runtime = made.root / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", text(runtime));
    tool.setProcessEnvironment(environment);
    tool.start(STAGETOOL, {"episode-video", text(made.package.url), text(folder), "--home", text(made.root / "home")});
    ASSERT_TRUE(tool.waitForFinished(900000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());

    const fs::path m4a = made.root / "Talk.m4a";
    auto exported = StudioAudio::exportEpisode(made.episode, made.package, {}, m4a, StudioAudio::ExportFormat::m4a);
    ASSERT_TRUE(exported) << exported.error().description();
    const auto packets = [](const QString& file) {
      return MediaProbe::run("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a:0", "-c", "copy", "-f", "data", "-"});
    };
    const QByteArray video = packets(lines[0]);
    EXPECT_FALSE(video.isEmpty());
    EXPECT_TRUE(video == packets(text(m4a))) << "the video's sound is not the export's";
    sounds[on] = video;
  }
  EXPECT_NE(sounds[true], sounds[false]) << "Studio sound is heard in the video";
}
#endif
