/*
 * Gives a test a real episode package in a temporary folder and a producer whose turns call two
 * editing tools and one that merely answers. The constructor swaps in an audio engine factory that
 * fails, creates the package and opens it; a test then calls make() with its agents. A tool call
 * edits the open episode, then hands a change record to the callback the producer supplied. The
 * engine factory is shared static state, so the destructor puts it back after the last write is
 * done.
 */
#pragma once
// A Producer over a Producer folder of its own and one open episode on disk, with a small stand-in
// for the studio tools: rename_episode and remove_marks each apply one undo step and report their
// change record; mark only answers.
#include "Agents.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"

#include "Producer/AgentStream.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Corvane::test {

// The tools hold the episode weakly, so a catalogue that outlives the test's episode does not keep
// it open; a late call gets an error result instead.
inline Producer::ProducerTools standInTools(std::weak_ptr<OpenEpisode> weak, std::function<void(ProducerChange)> made) {
  using Producer::ProducerTool;
  using Producer::ProducerToolResult;
  const QList<ProducerTool> list{
      ProducerTool(QStringLiteral("rename_episode"), QStringLiteral("Renames the episode."),
                   nlohmann::json{{"title", {{"type", "string"}}}}, {QStringLiteral("title")}),
      ProducerTool(QStringLiteral("remove_marks"), QStringLiteral("Takes out what is marked."),
                   nlohmann::json{{"kinds", {{"type", "array"}, {"items", {{"type", "string"}}}}}}, {}),
      ProducerTool(QStringLiteral("mark"), QStringLiteral("Marks a moment."),
                   nlohmann::json{{"at", {{"type", "string"}}}}, {}),
  };
  return Producer::ProducerTools(
      [list]() -> QCoro::Task<QList<ProducerTool>> { co_return list; },
      [weak, made](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
        // Parsing runs with exceptions off: malformed JSON gives a discarded value, which is not
        // an object, so the title falls back to empty.
        const auto args = nlohmann::json::parse(arguments.toStdString(), nullptr, false);
        // Answered before the episode is looked up, so it works with none open and sends no change
        // record.
        if (name == QStringLiteral("mark")) co_return ProducerToolResult(QStringLiteral("marked"));
        const auto episode = weak.lock();
        if (!episode) co_return ProducerToolResult(QStringLiteral("No episode is open."), true);
        std::optional<ProducerChange::Made> change;
        if (name == QStringLiteral("rename_episode")) {
          const std::string title = args.is_object() ? args.value("title", std::string()) : std::string();
          if (!episode->apply(VezuveVor::Edit::rename(title), Change::rename))
            co_return ProducerToolResult(QStringLiteral("It failed."), true);
          change = ProducerChange::Renamed{title};
        } else if (name == QStringLiteral("remove_marks")) {
          // Setting the language stands in for a real removal: it is an edit that can be applied
          // and undone. The figures reported below are fixed, not measured.
          if (!episode->apply(VezuveVor::Edit::setLanguage("fr"), Change::removeMarked))
            co_return ProducerToolResult(QStringLiteral("It failed."), true);
          change = ProducerChange::Marks{.fillers = 2, .shorter = 48000};
        } else {
          co_return ProducerToolResult(QStringLiteral("There is no tool called ") + name + QStringLiteral("."), true);
        }
        // The undo step is read after apply has succeeded, so the record carries the step this
        // very call made.
        made(ProducerChange{*change, *episode->history().undoStep()});
        co_return ProducerToolResult(QStringLiteral("Done: ") + name);
      });
}

class TurnFixture : public ::testing::Test {
 protected:
  // Every engine request fails with a device error, so tests need no sound hardware.
  TurnFixture() {
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    QDir().mkpath(folder());
    const VezuveVor::Episode start = VezuveVor::Episode::makeNew("Dreams", 1700000000, 1);
    auto made = VezuveVor::EpisodePackage::create(dir.filePath(QStringLiteral("E.corvane")).toStdString(), start);
    EXPECT_TRUE(made);
    episode = std::make_shared<OpenEpisode>(*made, start, OpenEpisode::Transcripts{}, nullptr);
    key = QString::fromStdString(start.id.value);
  }
  // Order matters: the producer goes before the episode, then pending writes finish while the
  // temporary folder still exists, since members are destroyed after this body.
  ~TurnFixture() override {
    producer.reset();
    episode.reset();
    QCoro::waitFor(OpenEpisode::allWritten());
    OpenEpisode::useEngines({});
  }
  QString folder() const { return dir.filePath(QStringLiteral("Producer")); }
  // A Producer over these agents whose turns get the stand-in tools.
  void make(Agents* agents) {
    producer = std::make_unique<ProducerData>(agents, nullptr, nullptr, nullptr, folder(), nullptr);
    producer->setCatalogue([](const ProducerData::ToolsAsked& asked) { return standInTools(asked.episode, asked.made); });
  }
  // Call make() first; the producer is null until then.
  const std::vector<ProducerItem>& items(const QString& of) { return producer->threads().at(of).items; }
  // Waits for pending writes so the bytes show the latest edit. A file that cannot be opened reads
  // as empty.
  QByteArray episodeFile() {
    QCoro::waitFor(OpenEpisode::allWritten());
    QFile file(dir.filePath(QStringLiteral("E.corvane/episode.json")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static std::string replyText(const ProducerItem& item) {
    const auto* reply = std::get_if<ProducerItem::Reply>(&item.kind);
    return reply ? reply->text : std::string("(not a reply)");
  }
  static std::optional<ProducerNote::Kind> noteKind(const ProducerItem& item) {
    const auto* note = std::get_if<ProducerNote>(&item.kind);
    return note ? std::optional(note->kind()) : std::nullopt;
  }
  // Keeps the event loop running while it waits, and returns false if the condition has not come
  // true within the time.
  bool until(const std::function<bool()>& done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

  // Declared first and so destroyed last, after the episode and producer that use files inside it.
  QTemporaryDir dir;
  std::shared_ptr<OpenEpisode> episode;
  QString key;
  std::unique_ptr<ProducerData> producer;
};

}  // namespace Corvane::test
