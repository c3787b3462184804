#pragma once

// A short episode made in the test: a 4-second tone recorded as one take, a title, chapters and
// notes, optionally a transcript timed over the tone, opened as the studio opens it in a library
// of its own; the video step writes a real 1920 x 1080 movie with ffmpeg's test source.

#include "ClipPackage.hpp"
#include "Finished.hpp"
#include "HostFiles.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace PublishTest {

namespace fs = std::filesystem;
using namespace Corvane;

inline constexpr std::int64_t second = 48'000;

struct Episode : ClipTest::Package {
  fs::path libraryPath = root / "Music" / "Corvane";
  QString library = QString::fromStdString(libraryPath.string());
  fs::path exports = libraryPath / "Exports";
  fs::path movies = root / "Movies";
  StudioSetup setup{library, nullptr};
  std::shared_ptr<OpenEpisode> open;
  VezuveVor::EntityID source;

  explicit Episode(std::string title = "Night sounds", bool transcript = true,
                   std::vector<VezuveVor::Chapter> chapters = {{0, "Hello"}, {2 * second, ""}},
                   std::string notes = "  Where the night goes.\nSecond line.  \n") {
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    package = VezuveVor::EpisodePackage{libraryPath / "e.corvane"};
    fs::create_directories(package.media());
    const fs::path wav = root / "voice.wav";
    EXPECT_TRUE(ClipTest::run("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", QString::fromStdString(wav.string()),
                                      "synth", "4", "sine", "330", "vol", "0.4"}));
    source = take(wav, "voice").id;
    episode.title = std::move(title);
    episode.packaging.chapters = std::move(chapters);
    episode.packaging.notes = std::move(notes);
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode));
    if (transcript) {
      std::vector<VezuveVor::Transcript::Word> words;
      const char* texts[] = {"The", "night", "is", "long.", "Stay", "up."};
      for (int i = 0; i < 6; ++i)
        words.push_back({texts[i], std::int64_t((0.3 + 0.55 * i) * second), std::int64_t((0.7 + 0.55 * i) * second)});
      EXPECT_TRUE(package.write(VezuveVor::Transcript("en", words), source));
    }
    open = CorvaneTesting::finished(
               OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(package.url.string())), {}))
               .episode;
    EXPECT_TRUE(open);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open && open->transcriptsRead(); }, 20000));
  }
};

// The whole-episode video as ffmpeg's test pattern with the episode's M4A sound, and its
// thumbnail, so the folder holds real files of the right size.
inline HostFiles::Video testVideo() {
  return [](const HostFiles::Source&, const fs::path&, const fs::path& m4a, const fs::path& folder, const QString& name,
            const HostFiles::Progress& progress,
            std::stop_token) -> std::expected<std::vector<fs::path>, HostFiles::Failure> {
    const fs::path video = folder / (name.toStdString() + ".mp4");
    const fs::path thumbnail = folder / "YouTube thumbnail.jpg";
    progress(0.5);
    const bool made = ClipTest::run(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=5:duration=1", "-i",
                   QString::fromStdString(m4a.string()), "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset",
                   "ultrafast", "-c:a", "copy", "-shortest", QString::fromStdString(video.string())});
    QImage still(1280, 720, QImage::Format_RGB32);
    still.fill(Qt::darkBlue);
    if (!made || !still.save(QString::fromStdString(thumbnail.string()), "JPEG"))
      return std::unexpected(HostFiles::Failure{HostFiles::Failure::Kind::video, std::nullopt, {}});
    progress(1.0);
    return std::vector<fs::path>{video, thumbnail};
  };
}

inline QByteArray output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput() + process.readAllStandardError();
}

}  // namespace PublishTest
