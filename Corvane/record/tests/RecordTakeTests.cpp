// Takes through the record model with a fake recorder: starting and its failures, stopping
// once for every caller, pausing and the record button, parts around a running take, a lost
// device and a changed stream, the commit with the show's sting, what is pending and the marks;
// the take's dictation ends with it.
#include "RecordTesting.hpp"
#include "RecordLooks.hpp"
#include "RecordTexts.hpp"

#include "AudioMessage.hpp"
#include "Change.hpp"

#include <QTest>

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using State = RecordData::State;
using VezuveVor::Edit;
using VezuveVor::Mark;

namespace {

// Members of a derived class are destroyed before those of its base, so the model goes before the
// desk and the episode that Studio holds for it.
struct Takes : Studio {
  std::unique_ptr<RecordData> record;

  // The usual arrangement: a microphone, then the episode, then the model made over both. Tests
  // that need their own input or sources do these steps by hand instead.
  void ready(const Episode& document) {
    withMicrophone();
    open(document);
    record = model();
  }
  // Records a take of this many frames and commits it.
  void take(std::int64_t frames) {
    finished(record->start());
    // An ASSERT in a helper returns from the helper alone. The calling test goes on, so a take
    // that never started also shows up there as a wrong count of takes or clips.
    ASSERT_EQ(record->state(), State::recording()) << record->messageText().toStdString();
    // The fake recorder writes no frames by itself; this number becomes the take's length. The
    // stop follows at once, without waiting for the watch to have read it.
    machine->rig->state.framesWritten = frames;
    finished(record->stop());
  }
};

}  // namespace

// Runs a table of starts that must fail, each at a different step: no source, no permission, no
// recorder made, the capture refused, the note not written. Whichever step fails, the model has to
// end with the failure's text as its state and with nothing left over from the attempt.
TEST_F(Takes, StartingAndItsFailures) {
  struct Case {
    const char* name;
    // Called after the microphone is there and before the episode is opened and the model made, so
    // a row can take away or spoil what the arrangement set up.
    std::function<void(Takes&)> arrange;
    QString failure;
    bool partCleared;
  };
  const Case cases[] = {
      {"no sources", [](Takes& t) { t.machine->remembered.clear(); }, RecordTexts::noSources, false},
      {"not allowed", [](Takes& t) { t.machine->allowed = false; },
       audioMessage(AudioCore::AudioError::permission), false},
      {"no recorder", [](Takes& t) { t.machine->rig->failMake = AudioCore::AudioError::device; },
       audioMessage(AudioCore::AudioError::device), true},
      {"the capture refused", [](Takes& t) {
         t.machine->rig->failStart = StudioAudio::RecordingError::fromAudio(AudioCore::AudioError::format);
       }, audioMessage(AudioCore::AudioError::format), true},
      {"no note written", [](Takes& t) {
         t.machine->rig->failStart = StudioAudio::RecordingError::fromDocument(VezuveVor::DocumentError::io(28));
       }, RecordTexts::noRoom, true},
  };
  for (const auto& c : cases) {
    // Made anew inside the loop, so that a rig told to fail in one row doesn't fail the next one
    // too.
    Fresh<Takes> t;
    t.withMicrophone();
    c.arrange(t);
    t.open(withPlan({}));
    // A local model, not the fixture's own `record`. Declared after `t`, it is destroyed first,
    // while the desk and the episode it uses still exist.
    auto record = t.model();
    finished(record->start());
    EXPECT_EQ(record->state(), State::failed(c.failure)) << c.name;
    EXPECT_EQ(record->partID(), std::nullopt) << c.name << ": a pending part made for it is dropped";
    EXPECT_EQ(record->pendingPart(), std::nullopt) << c.name;
    EXPECT_FALSE(record->hasRecorder()) << c.name;
    // An ending is what a quit waits for. One left behind by a failed start would have the desk
    // finish a take that never was.
    EXPECT_FALSE(t.desk.hasEndings()) << c.name;
    EXPECT_EQ(record->messageText(), c.failure);
  }
}

// Leaves the screen while the question for permission is still open. The answer is yes, but it
// comes 30 ms later, and by then the start must give up without touching the recorder.
TEST_F(Takes, AScreenThatWentWhileAskingEndsReady) {
  ready(withPlan({part("p_a")}));
  machine->allowedTakes = std::chrono::milliseconds(30);
  // A QCoro task runs at once up to its first suspension, so the state is already `starting` when
  // the call returns. The event loop has no turn before disappear(), so the delayed answer can't
  // get in between.
  auto starting = record->start();
  EXPECT_EQ(record->state(), State::starting());
  record->disappear();
  finished(std::move(starting));
  EXPECT_EQ(record->state(), State::ready());
  EXPECT_EQ(machine->rig->starts, 0);
}

TEST_F(Takes, ATakeGoesIntoTheEpisodeAsOneStep) {
  // p_a already has a take of 1000 frames. That makes p_b the first part still to record, which
  // the model chooses by itself, and puts the new take at frame 1000.
  ready(withPlan({part("p_a"), part("p_b")}, {{"p_a", 1000}}));
  ASSERT_EQ(record->partID(), EntityID{"p_b"});
  finished(record->start());
  ASSERT_EQ(record->state(), State::recording());
  EXPECT_EQ(machine->rig->at, 1000) << "after the last take";
  EXPECT_EQ(machine->rig->part, EntityID{"p_b"});
  EXPECT_EQ(machine->rig->tracks, std::vector<EntityID>{episode->episode().tracks.front().id}) << "the free voice track";
  EXPECT_TRUE(desk.hasEndings()) << "a quit stops the take first";
  machine->rig->state.framesWritten = 4800;
  EXPECT_TRUE(EpisodeTesting::until([&] { return record->elapsed() == 4800; })) << "the watch reads the frames";
  EXPECT_EQ(record->partLength(), 4800);

  // Two stops at once commit once and both return after it.
  machine->rig->stopTakes = std::chrono::milliseconds(40);
  // The first stop is held for 40 ms in the recorder, so the second call finds it under way and
  // has to join it. A second stop of the recorder or a second commit would show in the counts
  // below.
  auto first = record->stop();
  auto second = record->stop();
  finished(std::move(second));
  finished(std::move(first));
  EXPECT_EQ(machine->rig->stops, 1);
  EXPECT_EQ(record->state(), State::ready());
  EXPECT_FALSE(desk.hasEndings());
  // The plan's own take of p_a and the new one.
  ASSERT_EQ(episode->episode().takes.size(), 2);
  EXPECT_EQ(episode->episode().takes.back().part, EntityID{"p_b"});
  EXPECT_EQ(episode->undoTitle(), u"Undo Recording"_s);
  EXPECT_FALSE(record->hasRecorder());

  // A stop without a running take must return and leave the recorder's count as it was.
  finished(record->stop());
  EXPECT_EQ(machine->rig->stops, 1) << "nothing to stop";
}

TEST_F(Takes, ATakeFromTwoMicrophonesIsAsLongAsItTook) {
  // One take of 1:53 from two sources is two takes of the episode side by side; the part is 1:53 long.
  withMicrophone();
  machine->remembered.push_back(
      {QUuid::createUuid(), std::optional<std::string>("Guest"), Corvane::RecordSource::Device{"mic", 0, false}, "Guest"});
  open(withPlan({part("p_a"), part("p_b")}));
  record = model();
  // 1:53 is 113 seconds, which at 48,000 frames a second makes 5,424,000 frames.
  const std::int64_t length = 113 * 48000;
  take(length);
  const auto takes = episode->episode().takes;
  ASSERT_EQ(std::ranges::count(takes, std::optional{EntityID{"p_a"}}, &VezuveVor::Take::part), 2);
  // The two takes lie side by side, so the length is that of the stretch they cover. Adding them
  // up would give 226 seconds, 3:46.
  EXPECT_EQ(record->partLength(), length);
  EXPECT_EQ(record->partChips().front().length, length);
  EXPECT_EQ(RecordLooks::partLength(record->partChips().front().length), u"1:53"_s);
}

TEST_F(Takes, PauseAndTheRecordButton) {
  ready(withPlan({part("p_a"), part("p_b"), part("p_c")}, {{"p_c", 10}}));
  finished(record->start());
  machine->rig->state.framesWritten = 100;
  // A pause ends the take and commits it. The pause itself is a flag beside the state, which is
  // why the state is `ready` while paused() is true.
  finished(record->pause());
  EXPECT_TRUE(record->paused());
  EXPECT_EQ(record->state(), State::ready());
  record->show(EntityID{"p_b"});
  EXPECT_EQ(record->partID(), EntityID{"p_a"}) << "no part is shown while paused";
  // The button ends the pause without a take, then shows the next part still to record.
  EXPECT_FALSE(finished(record->recordButton()));
  EXPECT_FALSE(record->paused());
  EXPECT_EQ(machine->rig->starts, 1);
  // p_a got its take at the pause and p_c came with one, so p_b is the one part left.
  EXPECT_EQ(record->partID(), EntityID{"p_b"});

  EXPECT_FALSE(finished(record->recordButton())) << "starts a take";
  EXPECT_EQ(record->state(), State::recording());
  // The button's answer is true here because its stop leaves no part without a take; the two
  // presses before it answered false.
  EXPECT_TRUE(finished(record->recordButton())) << "every part has takes now";
  // p_c's take from the plan, p_a's from the pause and p_b's from the button.
  EXPECT_EQ(episode->episode().takes.size(), 3);
}

TEST_F(Takes, PartsAroundARunningTake) {
  ready(withPlan({}));
  finished(record->start());
  // With an empty rundown the model makes up a part to record into and keeps it to itself. The
  // episode gets it, under the same id, when the take is committed.
  const auto pending = record->pendingPart();
  ASSERT_TRUE(pending) << "no part: a pending one";
  EXPECT_EQ(record->partID(), pending->id);
  EXPECT_EQ(record->partChips().size(), 1);
  EXPECT_EQ(record->partChips().front().id, pending->id);

  // A new part in the middle of the take: the take goes into its pending part, the new part
  // after it, and recording goes on there.
  machine->rig->state.framesWritten = 500;
  finished(record->newPart());
  // A copy, so the ids stay at hand while the calls below go on changing the episode.
  const auto parts = episode->episode().rundown.parts;
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].id, pending->id);
  EXPECT_EQ(record->partID(), parts[1].id);
  EXPECT_EQ(record->state(), State::recording());
  EXPECT_EQ(machine->rig->part, parts[1].id);

  // Going to another part during a take ends and commits that take, then starts one in the part
  // gone to. The two takes counted below are the one newPart() ended and the one this call ends.
  finished(record->go(parts[0].id));
  EXPECT_EQ(record->state(), State::recording());
  EXPECT_EQ(machine->rig->part, parts[0].id);
  EXPECT_EQ(episode->episode().takes.size(), 2);
  finished(record->next());
  EXPECT_EQ(machine->rig->part, parts[1].id) << "no points or lines: the next part";
  // Read just before the call: at the last part next() must neither stop the running take nor
  // start another, so the count may not move.
  const int starts = machine->rig->starts;
  finished(record->next());
  EXPECT_EQ(machine->rig->starts, starts) << "the last part: nothing";
  finished(record->stop());
}

TEST_F(Takes, NewPartOnAnEmptyRundownBetweenTakes) {
  ready(withPlan({}));
  finished(record->newPart());
  const auto parts = episode->episode().rundown.parts;
  // The first part stands for the one an empty rundown is recorded into, the second is the new
  // one. Both go in as a single edit, so one undo empties the rundown again.
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(record->partID(), parts[1].id);
  EXPECT_EQ(episode->undoTitle(), u"Undo Plan Change"_s);
  episode->undo();
  EXPECT_TRUE(episode->episode().rundown.parts.empty()) << "one step";
}

TEST_F(Takes, NextMovesTheLineOrTicksThePoint) {
  // p_a has a script of two lines and p_b has two points, so one walk through next() meets both
  // prompt modes.
  ready(withPlan({part("p_a", {}, "One\nTwo"), part("p_b", {"First", "Second"})}));
  ASSERT_EQ(record->mode(), PromptMode::script);
  finished(record->next());
  EXPECT_EQ(record->currentLine(), 1);
  finished(record->next());
  EXPECT_EQ(record->partID(), EntityID{"p_b"}) << "the last line: the next part";
  EXPECT_EQ(record->mode(), PromptMode::points);
  EXPECT_EQ(record->currentLine(), 0);
  finished(record->start());
  finished(record->next());
  // The first point counts as said for the prompt straight away. The tick in the rundown is held
  // back and goes in with the take's commit.
  EXPECT_EQ(record->currentPoint(), 1) << "said at once";
  EXPECT_FALSE(episode->episode().rundown.parts[1].points[0].said) << "pending until the take ends";
  machine->rig->state.framesWritten = 10;
  finished(record->stop());
  EXPECT_TRUE(episode->episode().rundown.parts[1].points[0].said);
}

TEST_F(Takes, ALostDeviceStopsTheTake) {
  ready(withPlan({part("p_a")}));
  finished(record->start());
  machine->rig->state.framesWritten = 2000;
  machine->rig->state.deviceLost = true;
  // Nothing here calls stop(): the watch reads the lost device from the recorder's state, and the
  // model ends the take and commits it by itself.
  EXPECT_TRUE(EpisodeTesting::until([&] { return record->state() == State::ready() && record->warning(); }));
  EXPECT_EQ(record->warning(), RecordTexts::deviceGone);
  EXPECT_EQ(episode->episode().takes.size(), 1) << "what was recorded is in the episode";
}

// Tells one change of the devices once `changed` is set, then ends.
class Plugging final : public RecordStream<bool> {
 public:
  explicit Plugging(std::shared_ptr<bool> changed) : changed_(std::move(changed)) {}
  // The wait comes before the answer. Once `changed` is set the first call answers true and a
  // later one std::nullopt, which ends the stream. Without `told_` each further call would answer
  // at once, and the reader would be told of changes without end.
  QCoro::Task<std::optional<bool>> next() override {
    while (!*changed_) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (told_) co_return std::nullopt;
    told_ = true;
    co_return true;
  }

 private:
  // Shared with the test, which sets it long after the stream has been handed to the model.
  std::shared_ptr<bool> changed_;
  bool told_ = false;
};

// A device watch that tells nothing until it is stopped; `open` counts the watches not ended.
class Watching final : public RecordStream<bool> {
 public:
  Watching(std::stop_token stop, std::shared_ptr<int> open) : stop_(std::move(stop)), open_(std::move(open)) {
    ++*open_;
  }
  // Together with the constructor this keeps `*open_` equal to the number of watches alive, so a
  // watch counts as ended when its object is gone, not when it was asked to stop.
  ~Watching() override { --*open_; }
  // The implicit copy would not count itself up but would still count down when destroyed, and the
  // number would go wrong.
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;
  // Looks at the stop token every 5 ms, so a watch ends a little after the request. The tests
  // therefore wait for the count instead of reading it at once.
  QCoro::Task<std::optional<bool>> next() override {
    while (!stop_.stop_requested()) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return std::nullopt;
  }

 private:
  std::stop_token stop_;
  std::shared_ptr<int> open_;
};

// Each watch of the devices holds a connection to the sound server: the screen's ends when it
// is left, and with the screen.
TEST_F(Takes, TheDeviceWatchEndsWhenTheScreenIsLeftAndWithIt) {
  withMicrophone();
  open(withPlan({part("p_a")}));
  // Declared after the call above on purpose: from here on the name hides the fixture's open().
  auto open = std::make_shared<int>(0);
  auto input = fakeInput(machine);
  input.changes = [open](std::stop_token stop) -> std::unique_ptr<RecordStream<bool>> {
    return std::make_unique<Watching>(std::move(stop), open);
  };
  record = std::make_unique<RecordData>(episode, &desk, std::move(input), State::ready());
  // Three rounds show that a screen can be shown again after it was left, and that each showing
  // has exactly one watch, with none piling up.
  for (int shown = 0; shown < 3; ++shown) {
    record->appear();
    EXPECT_EQ(*open, 1);
    record->disappear();
    EXPECT_TRUE(EpisodeTesting::until([&] { return *open == 0; })) << "left";
  }
  record->appear();
  // The screen goes without a disappear() first, so destroying the model has to stop the watch by
  // itself.
  record.reset();
  EXPECT_TRUE(EpisodeTesting::until([&] { return *open == 0; })) << "the screen went";
}

// Two microphones record through one node of the take's own, which outlives either: the second
// unplugged in the middle of the take ends it, keeping what was recorded.
TEST_F(Takes, AMicrophoneUnpluggedFromATakeOfTwoEndsIt) {
  withMicrophone();
  AudioCore::AudioDevice usb;
  usb.uid = "usb";
  usb.name = "USB mic";
  usb.inputChannels = 1;
  // Put last, so that the pop_back() below unplugs this one and leaves the first microphone.
  machine->devices.push_back(usb);
  // The uid has to be that of the device above, since the source and the device are tied together
  // by it.
  machine->remembered.push_back({QUuid::createUuid(), std::nullopt, RecordSource::Device{"usb", 0, false}, "USB mic"});
  open(withPlan({part("p_a")}));
  auto changed = std::make_shared<bool>(false);
  auto input = fakeInput(machine);
  input.changes = [changed](std::stop_token) -> std::unique_ptr<RecordStream<bool>> {
    return std::make_unique<Plugging>(changed);
  };
  record = std::make_unique<RecordData>(episode, &desk, std::move(input), State::ready());
  record->watchDevices();
  finished(record->start());
  ASSERT_EQ(record->state(), State::recording());
  machine->rig->state.framesWritten = 48000;
  // Gone from the list before the change is told, so whoever looks on being told finds it missing.
  // The rig's `deviceLost` stays false: the loss has to be found from the devices alone.
  machine->devices.pop_back();
  *changed = true;
  EXPECT_TRUE(EpisodeTesting::until(
      [&] { return record->state() == State::ready() && record->warning() == RecordTexts::deviceGone; }));
  // One take for each of the two sources, both from the same recording.
  EXPECT_EQ(episode->episode().takes.size(), 2) << "both inputs' takes are in the episode";
}

// Another program changes the microphone's stream twice, once just before the stop: the take
// goes on, and each change is a marker in it.
TEST_F(Takes, AChangedStreamIsMarkedAndTheTakeGoesOn) {
  ready(withPlan({part("p_a")}));
  finished(record->start());
  // The rig tells changes in frames from the take's start, while marks lie at places in the
  // episode. This start is what turns one into the other below.
  const std::int64_t start = record->takeStart();
  machine->rig->state.framesWritten = 24000;
  machine->rig->state.changedAt = {16000};
  ASSERT_TRUE(EpisodeTesting::until([&] { return record->pendingMarks().size() == 1; }));
  EXPECT_EQ(record->state(), State::recording());
  EXPECT_EQ(record->warning(), std::nullopt);
  machine->rig->state.framesWritten = 96000;
  // The list keeps the change already marked and adds one the watch has had no turn to read before
  // the stop begins. The stop must bring in 90,000 and must not mark 16,000 twice.
  machine->rig->state.changedAt = {16000, 90000};
  finished(record->stop());
  EXPECT_EQ(record->warning(), std::nullopt);
  ASSERT_EQ(episode->episode().takes.size(), 1);
  std::vector<std::int64_t> marked;
  for (const auto& mark : episode->episode().marks) {
    EXPECT_EQ(mark.kind, VezuveVor::Mark::Kind::marker);
    marked.push_back(mark.at - start);
  }
  // The extra parentheses keep the commas between the braces from splitting the macro's arguments.
  EXPECT_EQ(marked, (std::vector<std::int64_t>{16000, 90000}));
}

TEST_F(Takes, TheStingBeginsEachNewPartAfterTheFirst) {
  ready(withPlan({part("p_a"), part("p_b"), part("p_c")}));
  // A one-second sting already in the episode, found by its kind and name.
  const VezuveVor::Source sting{EntityID{"s_sting"}, VezuveVor::Source::Kind::library, "media/s_sting.caf", 1, 48000,
                                "chime", std::nullopt};
  // Inserts the source alone, without a clip, so the clips counted below are the ones the commits
  // place.
  ASSERT_TRUE(episode->apply(Edit::insert({sting}, {}, {}), Change::addSound));
  // No file lies at this path, so the sting can come only from the source already in the episode,
  // matched by kind and name.
  episode->setSting(LibraryMusicFile{u"/nonexistent/chime.caf"_s, VezuveVor::Source::Kind::library, u"chime"_s});
  const auto stings = [&] { return episode->episode().clips.size(); };

  // Long enough that half of the one-second sting, 24,000 frames, fits before the next part.
  take(100000);
  EXPECT_EQ(stings(), 0) << "the first recorded part has none";
  take(1000);
  EXPECT_EQ(stings(), 0) << "nor its second take";
  finished(record->go(EntityID{"p_b"}));
  take(1000);
  ASSERT_EQ(stings(), 1);
  const auto clip = episode->episode().clips.front();
  const auto begun = episode->episode().takes.back();
  EXPECT_EQ(clip.source, sting.id);
  EXPECT_EQ(clip.track, episode->episode().tracks.back().id);
  // The sting is tied to the new part's take, not to a fixed place. It begins 24,000 frames before
  // the voice, half of its 48,000.
  EXPECT_EQ(clip.anchor, VezuveVor::Anchor::voice(begun.id, 0, std::nullopt, -24000)) << "half the sting before";
  EXPECT_EQ(clip.fadeOut.length, 24000);
  EXPECT_EQ(clip.duck, -1200);
  take(1000);
  EXPECT_EQ(stings(), 1) << "a part's second take has none";
}

TEST_F(Takes, TheStingsLeadInIsHeldAtTheEpisodesStart) {
  // The first part's take ends 10,000 frames in: the next part's take begins there.
  ready(withPlan({part("p_a"), part("p_b")}, {{"p_a", 10000}}));
  const VezuveVor::Source sting{EntityID{"s_sting"}, VezuveVor::Source::Kind::imported, "media/s_sting.caf", 1, 48000,
                                "chime", std::nullopt};
  ASSERT_TRUE(episode->apply(Edit::insert({sting}, {}, {}), Change::addSound));
  episode->setSting(LibraryMusicFile{u"/x"_s, VezuveVor::Source::Kind::imported, u"chime"_s});
  take(100);
  ASSERT_EQ(episode->episode().clips.size(), 1);
  // Half the sting would be 24,000 frames and would begin at 10,000 - 24,000 = -14,000. The
  // lead-in is cut to the 10,000 there are, so the clip begins at frame 0.
  EXPECT_EQ(episode->episode().clips.front().anchor.offset(), -10000);
}

TEST_F(Takes, NoSoundTrackNoSting) {
  auto document = withPlan({part("p_a"), part("p_b")}, {{"p_a", 10}});
  // Taken out before the episode is opened, so the commit finds no track for a sting. The take
  // must still go in, without the clip.
  std::erase_if(document.tracks, [](const VezuveVor::Track& t) { return t.kind == VezuveVor::Track::Kind::sound; });
  ready(document);
  episode->setSting(LibraryMusicFile{u"/x"_s, VezuveVor::Source::Kind::imported, u"chime"_s});
  take(100);
  EXPECT_TRUE(episode->episode().clips.empty());
  EXPECT_EQ(episode->episode().takes.size(), 2);
}

TEST_F(Takes, WhatIsPendingGoesInRundownFirstThenTheTakeThenTheMarks) {
  ready(withPlan({}));
  finished(record->start());
  record->drop(Mark::Kind::marker);
  machine->rig->state.framesWritten = 300;
  // A mark is placed by the frames the watch read last. Without this wait the second mark could
  // still land at 0, beside the first.
  ASSERT_TRUE(EpisodeTesting::until([&] { return record->elapsed() == 300; }));
  record->drop(Mark::Kind::retake);
  finished(record->stop());
  // A copy, since the undo below changes the episode.
  const auto document = episode->episode();
  ASSERT_EQ(document.rundown.parts.size(), 1) << "the pending part is added";
  ASSERT_EQ(document.marks.size(), 2);
  EXPECT_EQ(document.marks[0].at, 0);
  EXPECT_EQ(document.marks[1].at, 300);
  EXPECT_EQ(document.takes.front().part, document.rundown.parts.front().id);
  episode->undo();
  EXPECT_TRUE(episode->episode().takes.empty() && episode->episode().marks.empty() &&
              episode->episode().rundown.parts.empty())
      << "one step";
  EXPECT_EQ(record->pendingMarks().size(), 0);
}

TEST_F(Takes, ARefusedCommitKeepsNothingAndChoosesAPartStillToRecord) {
  ready(withPlan({part("p_a"), part("p_b")}, {{"p_a", 10}}));
  // An id the episode doesn't have. The start can't record into it and makes a pending part, so
  // the refused commit has a part and a mark to leave out as well as a take.
  record->show(EntityID{"p_gone"});
  finished(record->start());
  ASSERT_EQ(record->state(), State::recording());
  ASSERT_TRUE(record->pendingPart()) << "the chosen part is gone: a pending one";
  record->drop(Mark::Kind::marker);
  // A take on a track the episode no longer has is refused.
  machine->rig->notes.front().take.track = EntityID{"t_gone"};
  machine->rig->state.framesWritten = 100;
  // A copy of the whole document. Comparing all of it afterwards also catches a part or a mark
  // that went in without its take.
  const auto before = episode->episode();
  finished(record->stop());
  EXPECT_TRUE(record->warning());
  EXPECT_EQ(record->state(), State::ready());
  EXPECT_EQ(episode->episode(), before) << "nothing of the take, its part or its mark";
  EXPECT_EQ(record->partID(), EntityID{"p_b"}) << "the first part still to record";
  EXPECT_TRUE(record->pendingMarks().empty());
}

TEST_F(Takes, ARetakeCueMarksWhereTheRetakeBegins) {
  // The take of 500,000 frames belongs to no part. It moves the new take away from frame 0, so a
  // mark that forgot to add the take's start would show.
  ready(withPlan({part("p_a")}, {{"", 500000}}));
  machine->speech = "en";
  finished(record->prepareSpeech());
  // Word times count from the start of the take. The first and last phrases are retake cues; the
  // lone "and" between them is not, and gives no mark.
  machine->heard = {
      {{"let", 10000}, {"me", 10100}, {"try", 10200}, {"that", 10300}, {"again", 10400}},
      {{"and", 40000}},
      {{"let", 50000}, {"me", 50100}, {"start", 50200}, {"over", 50300}},
  };
  finished(record->start());
  ASSERT_EQ(record->takeStart(), 500000);
  EXPECT_TRUE(EpisodeTesting::until([&] { return record->pendingMarks().size() == 2; }));
  // The wait above is an EXPECT and lets the test go on. This stops it before the list is indexed
  // past its end.
  ASSERT_EQ(record->pendingMarks().size(), 2);
  EXPECT_EQ(record->pendingMarks()[0].at, 500000) << "never before the take";
  // 535,600 is 35,600 frames into the take, 14,400 before the cue's first word at 50,000. The same
  // step back from the first cue, at 10,000, would give -4,400, so that mark is held at the take's
  // start.
  EXPECT_EQ(record->pendingMarks()[1].at, 535600);
  EXPECT_EQ(record->pendingMarks()[1].kind, Mark::Kind::retake);
  finished(record->stop());
}

// The studio's dictation of a take holds a recogniser and a thread: it ends with the take, and
// with the screen that follows it.
TEST_F(Takes, TheTakesDictationEndsWithTheTakeAndWithTheScreen) {
  ready(withPlan({part("p_a", {"Hello world"})}));
  machine->speech = "en";
  finished(record->prepareSpeech());
  // Losing the screen comes second because it destroys the model, which the first round still
  // needs for its stop.
  for (const bool screenGoes : {false, true}) {
    finished(record->start());
    ASSERT_TRUE(record->following());
    EXPECT_EQ(*machine->hearings, 1);
    if (screenGoes) {
      record.reset();
    } else {
      machine->rig->state.framesWritten = 48000;
      finished(record->stop());
    }
    EXPECT_TRUE(EpisodeTesting::until([&] { return *machine->hearings == 0; })) << (screenGoes ? "screen" : "take");
  }
}

TEST_F(Takes, AProgramAloneIsNotFollowed) {
  open(withPlan({part("p_a", {"Hello world"})}));
  // Replaces the remembered sources with a program's sound and no microphone. Speech is ready all
  // the same, so it is the kind of source that keeps the take from being followed.
  machine->remembered = {{QUuid::createUuid(), std::nullopt, RecordSource::App{{"vlc"}}, "VLC"}};
  machine->speech = "en";
  record = model();
  finished(record->prepareSpeech());
  finished(record->start());
  ASSERT_EQ(record->state(), State::recording());
  EXPECT_FALSE(record->following());
  EXPECT_EQ(record->takeToFollow(), std::nullopt);
  finished(record->stop());
}

TEST_F(Takes, SpeakingSetsTheLanguageOnceAndPreparesAgain) {
  // The plan's words are Turkish and the episode has no language yet, so the "de" expected below
  // can come only from speak().
  ready(withPlan({part("p_a", {"Merhaba dünya, bugün konuşacağız"})}));
  auto document = episode->episode();
  ASSERT_TRUE(document.language.empty());
  finished(record->prepareSpeech());
  finished(record->prepareSpeech());
  EXPECT_EQ(machine->speechAsked, 1) << "one language, asked once";
  record->speak(std::string("de"));
  EXPECT_EQ(episode->episode().language, "de");
  EXPECT_EQ(episode->undoTitle(), u"Undo Language Change"_s);
  EXPECT_EQ(record->planLanguage(), "de") << "the episode's language wins";
  // Nobody calls prepareSpeech() here: the change of language asks for speech again by itself, a
  // little later.
  EXPECT_TRUE(EpisodeTesting::until([&] { return machine->speechAsked == 2; }));
  record->speak(std::string("de"));
  // That nothing happens can't be waited for with until(), so a second question, were there one,
  // gets 20 ms to show itself.
  QTest::qWait(20);
  EXPECT_EQ(machine->speechAsked, 2) << "the same language: nothing";
  episode->undo();
  // Had the second speak() with the same language made an edit of its own, there would still be a
  // step to undo.
  EXPECT_FALSE(episode->canUndo()) << "one step";
}
