#pragma once

// A package made in the test: one voice recorded as a take from a made WAV (espeak-ng speech or
// a sox tone), its words timed by hand, and the recorded videos made by ffmpeg's test sources.

#include "Finished.hpp"
#include "OpenEpisode.hpp"

#include <AudioCore/Importer.hpp>
#include <VezuveVor/document/Edit.hpp>
#include <VezuveVor/document/Episode.hpp>
#include <VezuveVor/document/SceneVideo.hpp>
#include <VezuveVor/package/EpisodePackage.hpp>
#include <VezuveVor/words/MomentWords.hpp>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace ClipTest {

namespace fs = std::filesystem;

inline bool run(const QString& program, const QStringList& arguments) {
  return QProcess::execute(program, arguments) == 0;
}

struct Package {
  QTemporaryDir dir;
  fs::path root = fs::path(dir.path().toStdString());
  VezuveVor::EpisodePackage package{root / "e.corvane"};
  VezuveVor::Episode episode = VezuveVor::Episode::makeNew("Talk", 0, 1);

  Package() {
    episode.sound.reset();
    fs::create_directories(package.media());
  }
  // A fixture's open episode is released before this runs; its last saves end before the folder
  // goes, so that a save ending later does not make the package's folder again.
  ~Package() { CorvaneTesting::finished(Corvane::OpenEpisode::allWritten()); }

  // A take of the WAV on the first track from raw frame `start`; its source.
  VezuveVor::Source take(const fs::path& wav, const std::string& name, std::int64_t start = 0) {
    using namespace VezuveVor;
    const fs::path caf = package.media() / (name + ".caf");
    auto importer = AudioCore::Importer::create(wav, caf, package.media() / (name + ".peaks"));
    EXPECT_TRUE(importer);
    std::int64_t frames = 0;
    while (importer) {
      auto step = importer->step(65536);
      if (!step) break;
      frames = step->done;
      if (!step->more) break;
    }
    EXPECT_TRUE(importer && importer->finish(true));
    Source source{EntityID::make('s'), Source::Kind::imported, "media/" + name + ".caf", 1, frames, name, std::nullopt};
    Take take{EntityID::make('k'), source.id, episode.tracks[0].id, start, 0, frames, std::nullopt};
    auto placed = episode.applying(Edit::insert({source}, {take}, {}));
    EXPECT_TRUE(placed) << (placed ? "" : placed.error().text);
    if (placed) episode = *placed;
    return source;
  }

  // Speech said by espeak-ng, as a mono 48 kHz WAV.
  fs::path speech(const QString& words, const QString& name = QStringLiteral("speech")) const {
    const QString wav = QString::fromStdString((root / (name.toStdString() + ".wav")).string());
    const QString said = QString::fromStdString((root / (name.toStdString() + ".said.wav")).string());
    EXPECT_TRUE(run("espeak-ng", {"-w", said, words}));
    EXPECT_TRUE(run("sox", {said, "-r", "48000", "-c", "1", wav}));
    return wav.toStdString();
  }
};

// Words timed by hand on the clip's own time line (48 kHz frames).
inline VezuveVor::MomentWords words(std::initializer_list<std::tuple<const char*, double, double>> timed,
                                    std::int64_t length) {
  std::vector<VezuveVor::TimedWord> heard;
  for (const auto& [text, from, to] : timed)
    heard.push_back({text, static_cast<std::int64_t>(from * 48000), static_cast<std::int64_t>(to * 48000)});
  return VezuveVor::MomentWords(heard, length);
}

}  // namespace ClipTest
