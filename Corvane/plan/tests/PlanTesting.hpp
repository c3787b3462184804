/*
 * Builds the plan model for a test out of real parts: an episode package in a temporary folder,
 * the open episode over it, and a plan whose delayed work waits on a clock that the test moves. A
 * test calls `open` before `make`, since the plan shares the episode, and then reads results
 * through `stored` or `steps`. The second fixture adds a producer whose turns are recorded instead
 * of run. The start of a turn lands in `turns` and the writing end of its stream in `sinks`, so
 * the test decides when a turn finishes and what changed before that.
 */
#pragma once
// A plan model over one open episode on disk, with a clock of the test's own for the delayed
// store, and the episode's undo steps read back.
#include "Agents.hpp"
#include "OpenEpisode.hpp"
#include "PlanData.hpp"
#include "ProducerData.hpp"

#include "Producer/AgentStream.hpp"

#include "EpisodeTesting.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "StudioSettings.hpp"

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace Corvane::test {

using namespace std::chrono_literals;

// Waits that end when the test moves the clock past them, in the order they fall due.
struct TestClock {
  struct Waiting {
    std::chrono::milliseconds due;
    std::function<void()> call;
  };
  std::chrono::milliseconds now{0};
  std::vector<Waiting> waiting;

  PlanData::Wait wait() {
    // The returned function keeps a pointer to this clock, so the clock must outlive whatever
    // holds the function.
    return [this](std::chrono::milliseconds delay, std::function<void()> call) {
      waiting.push_back({now + delay, std::move(call)});
    };
  }
  void advance(std::chrono::milliseconds by) {
    // Time jumps to its end before any call runs. With `now` at 0 and a wait of 100, advance(500)
    // runs the call at 500, and a further wait of 100 made inside it falls due at 600 and stays
    // pending.
    now += by;
    for (;;) {
      // Of entries due at the same moment the first added is found, and erasing keeps the order of
      // the rest.
      auto next = std::min_element(waiting.begin(), waiting.end(),
                                   [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
      if (next == waiting.end() || next->due > now) return;
      // The call is moved out and its entry erased before it runs, because it may add a wait,
      // which can reallocate the vector and leave `next` dangling.
      auto call = std::move(next->call);
      waiting.erase(next);
      call();
    }
  }
};

inline VezuveVor::Part part(std::string id, std::string title, std::vector<VezuveVor::Point> points = {},
                            std::string script = {}) {
  return VezuveVor::Part{
      VezuveVor::EntityID{std::move(id)}, std::move(title), {}, std::move(points), std::move(script)};
}

inline VezuveVor::Point point(std::string id, std::string text, std::string detail = {}) {
  return VezuveVor::Point{VezuveVor::EntityID{std::move(id)}, std::move(text), std::move(detail), false};
}

class PlanFixture : public ::testing::Test {
 protected:
  PlanFixture() { OpenEpisode::useEngines(EpisodeTesting::noOutput()); }
  ~PlanFixture() override {
    // The plan shares ownership of the episode, so it goes first. The writes are then awaited
    // while `dir` still exists, as members are destroyed only after this body.
    plan.reset();
    episode.reset();
    QCoro::waitFor(OpenEpisode::allWritten());
    OpenEpisode::useEngines({});
  }

  // The episode as given, open from a package of its own.
  void open(VezuveVor::Episode start) {
    auto made = VezuveVor::EpisodePackage::create(dir.filePath(QStringLiteral("E.corvane")).toStdString(), start);
    ASSERT_TRUE(made);
    episode = std::make_shared<OpenEpisode>(*made, start, OpenEpisode::Transcripts{}, nullptr);
  }
  static VezuveVor::Episode fresh() { return VezuveVor::Episode::makeNew("Dreams", 1700000000, 1); }
  static VezuveVor::Episode planned(std::vector<VezuveVor::Part> parts) {
    auto start = fresh();
    start.rundown.parts = std::move(parts);
    return start;
  }
  void make(std::optional<VezuveVor::EntityID> selected = std::nullopt, ProducerData* producer = nullptr,
            Rehearsal::Input input = noMicrophone()) {
    plan = std::make_unique<PlanData>(episode, std::move(selected), nullptr, producer,
                                      std::make_unique<Rehearsal>(std::move(input)));
    plan->setWait(clock.wait());
  }
  // A computer on which the microphone may not be used.
  static Rehearsal::Input noMicrophone() {
    Rehearsal::Input input;
    input.allowed = []() -> QCoro::Task<bool> { co_return false; };
    return input;
  }
  const std::vector<VezuveVor::Part>& stored() const { return episode->episode().rundown.parts; }
  // The undo steps of the episode, newest first, by their menu titles; the history is put back.
  std::vector<QString> steps() {
    // As many redos follow as there were undos, so a step that was already undone before the call
    // stays undone.
    std::vector<QString> titles;
    while (const auto title = episode->undoTitle()) {
      titles.push_back(*title);
      episode->undo();
    }
    for (std::size_t i = 0; i < titles.size(); ++i) episode->redo();
    return titles;
  }
  // Types the text a key at a time, the given time apart.
  void typeTitle(const std::string& text, std::chrono::milliseconds apart) {
    for (std::size_t i = 1; i <= text.size(); ++i) {
      plan->rename(text.substr(0, i));
      clock.advance(apart);
    }
  }

  QTemporaryDir dir;
  std::shared_ptr<OpenEpisode> episode;
  TestClock clock;
  std::unique_ptr<PlanData> plan;
};

class ProducerFixture : public PlanFixture {
 protected:
  ProducerFixture() {
    StudioSettings().clear();
    agents = std::make_unique<Agents>(dir.filePath(QStringLiteral("Producer")), std::nullopt);
    producer = std::make_unique<ProducerData>(agents.get(), nullptr, nullptr, nullptr,
                                              dir.filePath(QStringLiteral("Producer")), nullptr);
    producer->setCatalogue([](const ProducerData::ToolsAsked&) {
      return Producer::ProducerTools([]() -> QCoro::Task<QList<Producer::ProducerTool>> { co_return {}; },
                                     [](QString, QByteArray) -> QCoro::Task<Producer::ProducerToolResult> {
                                       co_return Producer::ProducerToolResult(QStringLiteral("none"), true);
                                     });
    });
    // Both functions read the fixture when they are called, so a test can change `brain` without
    // building the producer again.
    producer->setBrain([this] { return brain; });
    producer->setBrains([this](const ProducerData::TurnStart& start) {
      turns.push_back(start);
      auto [stream, sink] = Producer::AgentStream::make();
      sinks.push_back(sink);
      return std::move(stream);
    });
  }
  ~ProducerFixture() override {
    // The plan holds a plain pointer to the producer, and this class's members are gone before the
    // base destructor runs, so the plan is dropped here.
    plan.reset();
    producer.reset();
  }
  // The Producer's turn ends, after the brain did what `act` does.
  void endTurn(const std::function<void()>& act = {}) {
    // The changes come before the finishing event, so they are in place when the model judges what
    // the turn did.
    if (act) act();
    sinks.back().yield(Producer::AgentEvent::finished());
    sinks.back().finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !producer->working(); }, 10000));
  }
  const std::vector<ProducerItem>& thread() {
    producer->load(key());
    return producer->threads().at(key()).items;
  }
  QString key() const { return QString::fromStdString(episode->episode().id.value); }
  std::optional<ProducerNote::Kind> lastNote() {
    const auto& items = thread();
    if (items.empty()) return std::nullopt;
    const auto* note = std::get_if<ProducerNote>(&items.back().kind);
    return note ? std::optional(note->kind()) : std::nullopt;
  }
  std::unique_ptr<Agents> agents;
  std::unique_ptr<ProducerData> producer;
  Brain brain = Brain::claudeCode;
  std::vector<ProducerData::TurnStart> turns;
  // One sink for each entry of `turns`, at the same index; `endTurn` finishes the last one, so a
  // turn must have started.
  std::vector<Producer::AgentStream::Sink> sinks;
};

}  // namespace Corvane::test
