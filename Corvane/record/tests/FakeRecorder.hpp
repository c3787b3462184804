/*
 * Answers the recorder interface from a Rig shared with the test, which sets the state and the
 * failures there and reads back the counts and arguments. An accepted start leaves its notes in
 * the rig, and stop builds its sources and edits from them, so the two must run in that order for
 * a take to come out.
 */
#pragma once
// A recorder the test steers: the capture state it reports, how its start and stop end, how
// long its stop takes; what it was asked is kept in a record the test holds.
#include "RecordInput.hpp"

#include "StudioAudio/recording/Recovery.hpp"

#include <QCoroTimer>
#include <chrono>
#include <memory>

namespace RecordTesting {

struct Rig {
  AudioCore::CaptureState state;
  std::optional<StudioAudio::RecordingError> failStart;
  std::optional<AudioCore::AudioError> failStop;
  std::optional<AudioCore::AudioError> failMake;
  bool lost = false;
  std::chrono::milliseconds stopTakes{0};
  int made = 0, opened = 0, starts = 0, stops = 0;
  std::vector<VezuveVor::EntityID> tracks;
  // Stays -1 until a start gets past failStart. A refused start is counted but leaves the tracks,
  // position, part and notes of the one before.
  std::int64_t at = -1;
  std::optional<VezuveVor::EntityID> part;
  std::vector<VezuveVor::RecordingNote> notes;
  std::optional<std::string> file;  // the take file of the first source, when the test made one
};

class FakeRecorder final : public Corvane::TakeRecorder {
 public:
  explicit FakeRecorder(std::shared_ptr<Rig> rig) : rig_(std::move(rig)) {}
  void open() override { ++rig_->opened; }
  AudioCore::CaptureState state() const override { return rig_->state; }
  QCoro::Task<Started> start(std::vector<VezuveVor::EntityID> tracks, std::int64_t at,
                             std::optional<VezuveVor::EntityID> part) override {
    auto rig = rig_;
    ++rig->starts;
    if (rig->failStart) co_return Started{{}, rig->failStart};
    rig->tracks = tracks;
    rig->at = at;
    rig->part = part;
    rig->notes.clear();
    for (const auto& track : tracks) {
      VezuveVor::Source source{VezuveVor::EntityID::make('s'), VezuveVor::Source::Kind::recording, "", 1, 0, "",
                               std::nullopt};
      // The notes are empty only for the first track, so only that one gets the test's file; the
      // others get a path made from their own new identifier.
      source.file = rig->file && rig->notes.empty() ? *rig->file : "takes/" + source.id.value + ".caf";
      rig->notes.push_back({source, {VezuveVor::EntityID::make('k'), source.id, track, at, 0, 0, part}});
    }
    co_return Started{rig->notes, std::nullopt};
  }
  QCoro::Task<Ended> stop() override {
    // The coroutine holds the rig itself, so after the wait below it does not need the recorder to
    // be still there.
    auto rig = rig_;
    ++rig->stops;
    // The failure, the frames and the lost flag are read after this wait, so a test can still
    // change them while the stop is under way. The stop is counted before it.
    if (rig->stopTakes.count() > 0) co_await QCoro::sleepFor(rig->stopTakes);
    if (rig->failStop) co_return Ended{std::nullopt, rig->failStop};
    StudioAudio::Recorder::Stopped stopped;
    std::vector<VezuveVor::Edit> edits;
    for (const auto& note : rig->notes) {
      stopped.sources.push_back(note.source.id);
      // With no frames written the sources are still reported, but no edit is made for them.
      if (rig->state.framesWritten > 0) edits.push_back(StudioAudio::Recovery::insert(note, rig->state.framesWritten));
    }
    stopped.edit = StudioAudio::Recovery::joined(edits);
    stopped.lost = rig->lost;
    stopped.changedAt = rig->state.changedAt;
    co_return Ended{stopped, std::nullopt};
  }

 private:
  std::shared_ptr<Rig> rig_;
};

}  // namespace RecordTesting
