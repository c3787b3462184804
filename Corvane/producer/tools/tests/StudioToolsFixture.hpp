#pragma once
// A small open episode for the studio tool tests: two voices (Ann, and an unnamed one whose
// transcript has the speakers 3 and 1) with words, fillers, a long pause and a cough, in a
// package written to a temporary folder.
#include "Change.hpp"
#include "OpenEpisode.hpp"
#include "StudioTools.hpp"

#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Corvane::testing {

inline constexpr std::int64_t second = 48000;

inline VezuveVor::Transcript::Word said(std::string text, double from, double to, std::int64_t speaker = 0,
                                        bool sound = false) {
  return {std::move(text), std::int64_t(from * second), std::int64_t(to * second),
          sound ? VezuveVor::Transcript::Word::Kind::sound : VezuveVor::Transcript::Word::Kind::word, speaker};
}

inline VezuveVor::Episode fixtureEpisode() {
  using namespace VezuveVor;
  Episode e = Episode::init(EntityID{"e_tools"}, "Dreams", 1763600000,
                            {Track{{"t_ann"}, Track::Kind::voice, "Ann", 0, 0, false, false},
                             Track{{"t_two"}, Track::Kind::voice, "", 1, 0, false, false},
                             Track{{"t_music"}, Track::Kind::music, "", 4, 0, false, false}});
  e.sources = {Source{{"s_ann"}, Source::Kind::recording, "takes/s_ann.wav", 1, 20 * second, "Ann", std::nullopt},
               Source{{"s_two"}, Source::Kind::recording, "takes/s_two.wav", 1, 20 * second, "Two", std::nullopt}};
  e.takes = {Take{{"k_ann"}, {"s_ann"}, {"t_ann"}, 0, 0, 20 * second, std::nullopt},
             Take{{"k_two"}, {"s_two"}, {"t_two"}, 0, 0, 20 * second, std::nullopt}};
  e.release = Release{std::nullopt, false, Release::Look::waveform};
  return e;
}

inline OpenEpisode::Transcripts fixtureTranscripts() {
  using VezuveVor::Transcript;
  return {
      {VezuveVor::EntityID{"s_ann"},
       Transcript("en", {said("Hello", 0.0, 0.4), said("um", 0.5, 0.8), said("welcome", 0.9, 1.4),
                         said("to", 1.5, 1.7), said("the", 1.8, 2.0), said("show.", 2.1, 2.6),
                         said("Today", 5.0, 5.4), said("uh", 5.5, 5.8), said("we", 5.9, 6.1),
                         said("talk", 6.2, 6.6), said("about", 6.7, 7.0), said("dreams.", 7.1, 7.6),
                         said("cough", 8.0, 8.4, 0, true), said("Dreams", 8.6, 9.0), said("are", 9.1, 9.3),
                         said("strange.", 9.4, 9.9)})},
      {VezuveVor::EntityID{"s_two"},
       Transcript("en", {said("I", 12.0, 12.2, 3), said("agree.", 12.3, 12.8, 3), said("Me", 14.0, 14.3, 1),
                         said("too.", 14.4, 14.8, 1)})},
  };
}

// The names of the tools, in their order.
inline QStringList names(const QList<Producer::ProducerTool>& tools) {
  QStringList out;
  for (const auto& tool : tools) out << tool.name;
  return out;
}

// The episode open in a package of a temporary folder, with the catalogue of one turn whose
// reported changes are kept.
class ToolsTest : public ::testing::Test {
 public:
  explicit ToolsTest(VezuveVor::Episode start = fixtureEpisode(), OpenEpisode::Transcripts words = fixtureTranscripts()) {
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    auto made = VezuveVor::EpisodePackage::create(dir.filePath(QStringLiteral("E.corvane")).toStdString(), start);
    EXPECT_TRUE(made);
    package = *made;
    episode = std::make_shared<OpenEpisode>(*made, start, std::move(words), nullptr);
    remake(2500, true);
  }
  ~ToolsTest() override {
    tools.reset();
    episode.reset();
    QCoro::waitFor(OpenEpisode::allWritten());
    OpenEpisode::useEngines({});
  }

  void remake(int words, bool searches) {
    tools = StudioTools::make(episode, nullptr, words, searches);
    tools->made = [this](const ProducerChange& change) { changes.push_back(change); };
    tools->now = [] { return std::int64_t(1763600000); };  // 2025-11-20 00:53:20 UTC
  }

  Producer::ProducerToolResult call(const QString& name, const QByteArray& arguments = "{}") {
    return QCoro::waitFor(tools->call(name, arguments));
  }

  // Calls a tool that must change the episode by exactly one step of the kind, reported once
  // with that step's id.
  std::string changed(const char* name, const char* arguments, Change kind) {
    const auto before = changes.size();
    const auto answer = call(QString::fromUtf8(name), arguments);
    EXPECT_FALSE(answer.failed) << name << " " << arguments << ": " << answer.text.toStdString();
    EXPECT_EQ(episode->history().undoName(), kind) << name;
    EXPECT_EQ(changes.size(), before + 1) << name;
    if (changes.size() == before + 1) {
      EXPECT_EQ(changes.back().step, episode->history().undoStep()) << name;
    }
    return answer.text.toStdString();
  }
  // Calls a tool that must refuse with the text and leave the document (episode.json byte for
  // byte), the history and the change records as they were.
  void refused(const char* name, const char* arguments, const char* text) {
    const QByteArray before = saved();
    const auto step = episode->history().undoStep();
    const auto reported = changes.size();
    const auto answer = call(QString::fromUtf8(name), arguments);
    EXPECT_TRUE(answer.failed) << name << " " << arguments;
    EXPECT_EQ(answer.text.toStdString(), text) << name << " " << arguments;
    EXPECT_EQ(episode->history().undoStep(), step) << name << " " << arguments;
    EXPECT_EQ(changes.size(), reported) << name << " " << arguments;
    EXPECT_EQ(saved(), before) << name << " " << arguments;
  }

  // episode.json as the last save left it.
  QByteArray saved() {
    QCoro::waitFor(OpenEpisode::allWritten());
    QFile file(QString::fromStdString((package.url / "episode.json").string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  QTemporaryDir dir;
  VezuveVor::EpisodePackage package;
  std::shared_ptr<OpenEpisode> episode;
  std::shared_ptr<StudioTools> tools;
  std::vector<ProducerChange> changes;
};

}  // namespace Corvane::testing
