#pragma once
// An edit stage over an open episode in a temporary package, with the engine's fake output and a
// fake import that reads file names: "bad" in a name cannot be read, "stop" is stopped, anything
// else becomes a source of `seconds` seconds.
#include "EditData.hpp"
#include "FakeRecorder.hpp"
#include "EpisodeTesting.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "StudioTestSupport.hpp"

#include "VezuveVor/document/Edit.hpp"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

namespace EditTesting {

using namespace Qt::StringLiterals;
using namespace Corvane;
using VezuveVor::Anchor;
using VezuveVor::Clip;
using VezuveVor::Edit;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::Fade;
using VezuveVor::Placement;
using VezuveVor::Source;
using VezuveVor::Take;
using VezuveVor::Track;

inline constexpr std::int64_t second = 48000;

// What the fake import was asked, in order; written on the worker thread.
struct Imports {
  std::mutex lock;
  std::vector<EditImport::Request> asked;
  std::int64_t seconds = 2;

  std::vector<EditImport::Request> requests() {
    std::scoped_lock hold(lock);
    return asked;
  }
};

inline EditImport fakeImport(std::shared_ptr<Imports> imports) {
  return {[imports](const EditImport::Request& request, std::stop_token) -> EditImport::Result {
    std::scoped_lock hold(imports->lock);
    imports->asked.push_back(request);
    const std::string stem = request.file.stem().string();
    if (stem.find("stop") != std::string::npos) return {std::nullopt, true};
    if (stem.find("bad") != std::string::npos) return {};
    const EntityID id = EntityID::make('s');
    return {Source{id, request.kind, "media/" + id.value + ".caf", 1, imports->seconds * second,
                   request.name.value_or(stem), std::nullopt},
            false};
  }};
}

inline Source source(const char* name, Source::Kind kind = Source::Kind::recording, std::int64_t frames = 60 * second) {
  return Source{EntityID::make('s'), kind, std::string("media/") + name + ".caf", 1, frames, name, std::nullopt};
}

inline Clip clip(const Source& source, const EntityID& track, Anchor anchor, std::int64_t length) {
  return Clip{EntityID::make('c'), source.id, track,     0,         length,    std::move(anchor), std::nullopt, false,
              std::nullopt,       std::nullopt, 0,     {},        Fade::none, Fade::none,       -1200};
}

// The microphone as recording in place reaches it: whether it is allowed, the remembered sources
// and a recorder the test steers (or a failure to make one).
struct Microphone {
  bool allowed = true;
  std::chrono::milliseconds allowedTakes{0};
  std::vector<RecordSource> remembered;
  std::shared_ptr<RecordTesting::Rig> rig = std::make_shared<RecordTesting::Rig>();
  std::vector<std::string> asked;  // the track names recorders were made for
};

// A coroutine of its own, so that its frame holds the microphone rather than a lambda that may go.
inline QCoro::Task<bool> allowedBy(std::shared_ptr<Microphone> mic) {
  if (mic->allowedTakes.count() > 0) co_await QCoro::sleepFor(mic->allowedTakes);
  co_return mic->allowed;
}

inline FixData::Input fakeMicrophone(std::shared_ptr<Microphone> mic) {
  FixData::Input input;
  input.allowed = [mic] { return allowedBy(mic); };
  input.remembered = [mic] { return mic->remembered; };
  input.make = [mic](const VezuveVor::EpisodePackage&, const std::string& name)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    mic->asked.push_back(name);
    if (mic->rig->failMake) return std::unexpected(*mic->rig->failMake);
    ++mic->rig->made;
    return std::make_unique<RecordTesting::FakeRecorder>(mic->rig);
  };
  return input;
}

// The tracks of Episode::makeNew with two voices: voice, voice, music, sound.
struct Stage : testing::Test {
  StudioTest::TempDir dir;
  VezuveVor::EpisodePackage package{dir.path / "e.corvane"};
  Episode start = Episode::makeNew("Talk", 0, 2);
  std::shared_ptr<Imports> imports = std::make_shared<Imports>();
  std::shared_ptr<Microphone> mic = std::make_shared<Microphone>();
  OpenEpisode::Transcripts transcripts;
  // Runs once the package exists, before the episode is opened.
  std::function<void()> prepare;
  std::shared_ptr<OpenEpisode> episode;
  std::unique_ptr<EditData> edit;
  int commits = 0;  // changes of the history since open()

  Stage() { OpenEpisode::useEngines(EpisodeTesting::fakeOutput()); }
  ~Stage() override {
    edit.reset();
    episode.reset();
    CorvaneTesting::finished(OpenEpisode::allWritten());
  }

  const Track& track(std::size_t index) const { return start.tracks.at(index); }
  // Adds elements to the starting episode, before open().
  void add(std::vector<Source> sources, std::vector<Take> takes, std::vector<Clip> clips) {
    auto next = start.applying(Edit::insert(std::move(sources), std::move(takes), std::move(clips)));
    ASSERT_TRUE(next.has_value()) << (next ? "" : next.error().text);
    start = std::move(*next);
  }
  // A voice take of a source, placed whole at a raw frame.
  Take take(const Source& source, std::size_t lane, std::int64_t at) {
    Take made{EntityID::make('k'), source.id, track(lane).id, at, 0, source.frames, std::nullopt};
    add({source}, {made}, {});
    return made;
  }
  void open(Player::Engines engines = EpisodeTesting::fakeOutput()) {
    OpenEpisode::useEngines(std::move(engines));
    ASSERT_TRUE(VezuveVor::EpisodePackage::create(package.url, start).has_value());
    if (prepare) prepare();
    episode = std::make_shared<OpenEpisode>(package, start, transcripts, nullptr);
    edit = std::make_unique<EditData>(episode, nullptr, fakeImport(imports), fakeMicrophone(mic));
    QObject::connect(episode.get(), &OpenEpisode::historyChanged, [this] { ++commits; });
  }
  const Episode& now() const { return episode->episode(); }
  std::optional<QString> undoName() const { return episode->undoTitle(); }
  void select(const Clip& clip) { edit->setSelection(TimelineSelection::item(Placement::Item::clip(clip.id))); }
  void select(const Take& take) { edit->setSelection(TimelineSelection::item(Placement::Item::take(take.id))); }
  void seek(std::int64_t frame) { episode->player()->seek(frame); }
};

// A canvas that counts what it was shown.
class FakeCanvas : public QObject, public TimelineView {
  Q_OBJECT
  Q_INTERFACES(Corvane::TimelineView)
 public:
  std::vector<TimelineContent> shown;
  std::vector<std::int64_t> revealed;
  void show(const TimelineContent& content) override { shown.push_back(content); }
  void revealPlayhead(std::int64_t frame) override { revealed.push_back(frame); }
};

}  // namespace EditTesting
