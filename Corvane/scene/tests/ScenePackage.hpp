/*
 * Builds a package in a temporary folder, opens it as an episode, and hands out a scene model
 * whose microphone, permission question and dictation are answered from plain fields. Those fields
 * are read when the model asks, not when it is built, so a test can change an answer midway. The
 * model's callbacks point back at the Stage, so the Stage must outlive each model made from it.
 * Live words travel through a queue shared by the test and the stream. Producing does the same for
 * the Producer: it keeps the sending end of each turn's stream, and the turn lasts until the test
 * ends it.
 */
#pragma once

// A package made in the test with one transcribed voice and, when asked, a scene script; opened as
// the studio opens it, with the engine's fake output. The scene model's microphone and dictation
// are fakes the test steers, and the Producer's brain is a stream the test ends.

#include "Agents.hpp"
#include "ClipPackage.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "SceneData.hpp"

#include "Producer/AgentStream.hpp"
#include "StudioSettings.hpp"

#include <AudioCore/Engine.hpp>
#include <AudioCore/AudioCore.hpp>
#include <VezuveVor/document/Edit.hpp>
#include <VezuveVor/words/Transcript.hpp>

#include <QTest>
#include <qcoro/qcorotimer.h>

#include <deque>

namespace SceneTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using VezuveVor::SceneVideo;

// Positions in the audio are counted in frames at 48 kHz, so 4800 is a tenth of a second.
constexpr std::int64_t second = 48000;

inline SceneVideo::Line line(std::string beat, std::string text) {
  return {VezuveVor::EntityID::make('l'), std::move(beat), std::move(text)};
}

inline SceneVideo script(std::vector<SceneVideo::Line> lines) {
  return {std::move(lines), std::nullopt, VezuveVor::Moment::Behind::cover, VezuveVor::Moment::Captions::word,
          std::nullopt, std::nullopt, std::nullopt};
}

// Heard word lists the test hands in one at a time; ends when the test closes it or the stop is asked.
struct Heard {
  // Taken from the front, each list delivered once.
  std::deque<Corvane::HeardWords> lists;
  // Looked at only when the queue is empty, so lists pushed before closing still come out.
  bool closed = false;
  // Counts the streams asked for, not those still running.
  int opened = 0;
};

class HeardStream final : public Corvane::RecordStream<Corvane::HeardWords> {
 public:
  // Shares ownership of the queue, so a stream that outlives the Stage still has something valid
  // to read.
  HeardStream(std::shared_ptr<Heard> heard, std::stop_token stop) : heard_(std::move(heard)), stop_(std::move(stop)) {}
  QCoro::Task<std::optional<Corvane::HeardWords>> next() override {
    // A stop wins over waiting lists: whatever is still queued stays there and the stream ends.
    while (!stop_.stop_requested()) {
      if (!heard_->lists.empty()) {
        auto list = std::move(heard_->lists.front());
        heard_->lists.pop_front();
        co_return list;
      }
      if (heard_->closed) break;
      // The test sends no signal when it pushes a list, so the queue is polled. The wait gives the
      // event loop back to the test, and as the queue has no lock, both must run on one thread.
      co_await QCoro::sleepFor(5ms);
    }
    co_return std::nullopt;
  }

 private:
  std::shared_ptr<Heard> heard_;
  std::stop_token stop_;
};

struct Stage : ClipTest::Package {
  std::shared_ptr<Corvane::OpenEpisode> open;
  VezuveVor::Source voice;
  // The fake input's answers.
  bool allowed = true;
  // False gives an empty capture, which is a different answer from the error in `refused`.
  bool microphone = true;
  std::optional<AudioCore::AudioError> refused;
  // Counts attempts, including those that are refused or find no microphone.
  int captures = 0;
  std::chrono::milliseconds asking{0};  // how long the permission question takes
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  // Frames from the start of the take: "Hello" runs from 0.1 to 0.4 seconds. Set to nullopt, the
  // dictation gives no words.
  std::optional<std::vector<VezuveVor::TimedWord>> dictated =
      std::vector<VezuveVor::TimedWord>{{"Hello", 4800, 19200}, {"there", 24000, 40000}};
  std::chrono::milliseconds dictating{0};
  std::vector<std::string> languages;  // asked of the dictation

  // With `transcribed` false the episode has no transcript.
  explicit Stage(std::optional<SceneVideo> scene = std::nullopt, bool transcribed = true,
                 const QString& said = QStringLiteral("We start with the news. Then the weather is next."),
                 std::string title = "Talk") {
    // Has to be set before the episode is opened below, so that its player gets the fake engine.
    Corvane::OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    episode.title = std::move(title);
    episode.language = "en";
    voice = take(speech(said), "voice");
    episode.scene = std::move(scene);
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode));
    if (transcribed) {
      std::vector<VezuveVor::Transcript::Word> words;
      // Word times are laid out evenly, not measured from the speech. The first word runs from
      // 4800 to 16800, the next from 20800 to 32800, leaving a gap of 4000 frames between words.
      std::int64_t at = second / 10;
      for (const auto& word : QString(said).split(u' ', Qt::SkipEmptyParts)) {
        words.push_back({word.toStdString(), at, at + second / 4});
        at += second / 3;
      }
      EXPECT_TRUE(package.write(VezuveVor::Transcript("en", words), voice.id));
    }
    open = CorvaneTesting::finished(
               Corvane::OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(package.url.string())), {}))
               .episode;
    // The transcript may be read after open returns; waiting here lets tests rely on it from their
    // first line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->transcriptsRead(); }, 20000));
  }

  Corvane::SceneData::Input input() {
    Corvane::SceneData::Input made;
    // Read after the wait, `allowed` can still be changed while the question is open. A coroutine
    // lambda reaches `this` through its closure, so the Input must live until the answer comes.
    made.allowed = [this]() -> QCoro::Task<bool> {
      if (asking.count() > 0) co_await QCoro::sleepFor(asking);
      co_return allowed;
    };
    made.capture = [this]() -> std::expected<std::optional<AudioCore::Capture>, AudioCore::AudioError> {
      ++captures;
      // An error set by the test comes before the missing microphone.
      if (refused) return std::unexpected(*refused);
      if (!microphone) return std::optional<AudioCore::Capture>();
      return std::optional<AudioCore::Capture>(AudioCore::Capture::fake(512, 1));
    };
    made.hear = [this](fs::path, std::string, std::stop_token stop) -> std::unique_ptr<Corvane::RecordStream<Corvane::HeardWords>> {
      ++heard->opened;
      return std::make_unique<HeardStream>(heard, std::move(stop));
    };
    // The language is noted before the wait, so a test can see the request while the dictation is
    // still running. The words are copied, so a second request gets them too.
    made.words = [this](fs::path, std::string language) -> QCoro::Task<std::optional<std::vector<VezuveVor::TimedWord>>> {
      languages.push_back(language);
      if (dictating.count() > 0) co_await QCoro::sleepFor(dictating);
      std::optional<std::vector<VezuveVor::TimedWord>> words = dictated;
      co_return words;
    };
    made.language = [](std::string) -> std::optional<std::string> { return "en"; };
    return made;
  }

  std::unique_ptr<Corvane::SceneData> model(Corvane::ProducerData* producer = nullptr, Corvane::Desk* desk = nullptr) {
    auto data = std::make_unique<Corvane::SceneData>(open, producer, input(), desk);
    data->setPreviewTick(5);
    return data;
  }

  const std::optional<SceneVideo>& scene() const { return open->episode().scene; }
  void setScene(const SceneVideo& scene) {
    EXPECT_TRUE(open->apply(VezuveVor::Edit::setScene(scene), Corvane::Change::scene));
  }
  std::vector<fs::path> files(const fs::path& folder) const {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) found.push_back(entry.path().filename());
    return found;
  }
  // The files of scene takes: the takes folder and the peaks beside it, the episode's own voice left out.
  std::vector<fs::path> takeFiles() const {
    auto found = files(package.takes());
    // Peaks are matched by the start of the name, so whatever follows the voice's id doesn't
    // matter.
    for (auto& name : files(package.peaks()))
      if (!name.string().starts_with(voice.id.value)) found.push_back(name);
    return found;
  }
  // Plays the fake engine's output for a while, as a device would.
  void play(std::int64_t frames) {
    auto* engine = open->player()->engine();
    if (!engine) return;
    std::vector<float> out(2 * 1024);
    // Runs whole cycles, so the count is rounded up: 48000 frames take 47 cycles, which is 48128.
    for (std::int64_t done = 0; done < frames; done += 1024) engine->cycle(out.data(), 1024, AudioCore::HostTime::now());
  }
  QString undoName() const { return open->undoTitle().value_or(QString()); }
};

// A Producer whose brain is a stream the test ends, after doing what the brain would have done.
struct Producing {
  QTemporaryDir dir;
  std::unique_ptr<Corvane::Agents> agents;
  std::unique_ptr<Corvane::ProducerData> producer;
  std::vector<Corvane::ProducerData::TurnStart> turns;
  std::vector<Producer::AgentStream::Sink> sinks;

  Producing() {
    Corvane::StudioSettings().clear();
    agents = std::make_unique<Corvane::Agents>(dir.filePath(QStringLiteral("Producer")), std::nullopt);
    producer = std::make_unique<Corvane::ProducerData>(agents.get(), nullptr, nullptr, nullptr,
                                                       dir.filePath(QStringLiteral("Producer")), nullptr);
    producer->setCatalogue([](const Corvane::ProducerData::ToolsAsked&) {
      return Producer::ProducerTools([]() -> QCoro::Task<QList<Producer::ProducerTool>> { co_return {}; },
                                     [](QString, QByteArray) -> QCoro::Task<Producer::ProducerToolResult> {
                                       co_return Producer::ProducerToolResult(QStringLiteral("none"), true);
                                     });
    });
    producer->setBrain([] { return Corvane::Brain::claudeCode; });
    producer->setBrains([this](const Corvane::ProducerData::TurnStart& start) {
      turns.push_back(start);
      auto [stream, sink] = Producer::AgentStream::make();
      sinks.push_back(sink);
      // A structured binding is not moved implicitly on return, so the move is spelled out.
      return std::move(stream);
    });
  }
  // The Producer goes first, while the lists its brain callback writes to still exist.
  ~Producing() { producer.reset(); }

  // Runs `act` after the turn has started and before it ends, so its edits fall inside the turn.
  // The newest turn is the one finished.
  void endTurn(const std::function<void()>& act = {}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sinks.empty(); }, 10000));
    if (act) act();
    sinks.back().yield(Producer::AgentEvent::finished());
    sinks.back().finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !producer->working(); }, 10000));
  }
  // Gives nullopt both for an empty thread and for a last item that isn't a note. The thread is
  // loaded first because at() needs the key to be there.
  std::optional<Corvane::ProducerNote::Kind> lastNote(const Corvane::OpenEpisode& episode) {
    const QString key = QString::fromStdString(episode.episode().id.value);
    producer->load(key);
    const auto& items = producer->threads().at(key).items;
    if (items.empty()) return std::nullopt;
    const auto* note = std::get_if<Corvane::ProducerNote>(&items.back().kind);
    return note ? std::optional(note->kind()) : std::nullopt;
  }
};

}  // namespace SceneTest
