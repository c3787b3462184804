// Recording in place over a fake microphone and recorder: the lead-in, placing a take as one
// step, cancelling, stopping twice, every failure's words, the user's own track and microphone.
#include "EditTesting.hpp"
#include "EditTexts.hpp"
#include "RecordTexts.hpp"

#include "AudioMessage.hpp"
#include "Desk.hpp"

#include <QTest>
#include <filesystem>
#include <fstream>

namespace {

using namespace EditTesting;
using State = FixData::State;
using Target = FixData::Target;
using AudioCore::AudioError;

// Runs the event loop until the condition holds or the time is up, and returns whether it held.
// Recording moves on through events, so a plain loop would never see the state change.
bool until(const std::function<bool()>& done, int ms = 3000) { return QTest::qWaitFor(done, ms); }

// A stage for recording in place: a 20 s voice on the first track, a recorder that reports 2 s of
// written audio unless a test says otherwise, and a list of the warnings shown to the user.
struct Fix : Stage {
  Source voice = source("voice", Source::Kind::recording, 20 * EditTesting::second);
  Take said;
  std::vector<QString> warned;

  // A voice the player can play, so that the lead-in runs.
  Fix() {
    said = take(voice, 0, 0);
    mic->rig->state.framesWritten = 2 * second;
    prepare = [this] {
      // Writes a real tone as long as the voice at the place where the package expects its file.
      // Without readable audio the player would have no length and openFix() would give up.
      ASSERT_TRUE(StudioTest::makeTake(*package.file(voice.file), StudioTest::tone(voice.frames, 220, 0.3, 1), 1));
    };
  }
  // Set up the microphone and the starting episode before calling this. A failed ASSERT in here
  // leaves this helper but not the test that called it, and the warnings are then not collected.
  void openFix() {
    open();
    ASSERT_TRUE(until([this] { return episode->player()->loadedLength() > 0; })) << "the player has the voice";
    fix()->setWarn([this](const QString& text) { warned.push_back(text); });
  }
  FixData* fix() const { return edit->fix(); }
  // The spot for the take and the end of the lead-in are the same place. At the default of 0 there
  // is nothing to play before it, so recording starts without a lead-in.
  Target here(std::int64_t heard = 0) const {
    return Target{heard, std::nullopt, QString(), track(0).id, std::nullopt, heard};
  }
  // Re-records the phrase from 10 to 12 s. The new take goes in at 12 s, the end of the cut, so
  // making room for it does not shift the cut itself. Where the lead-in ends is set apart from
  // that.
  Target over(std::int64_t heard = 0) const {
    return Target{12 * second, VezuveVor::Cut{10 * second, 12 * second}, u"hello there"_s, track(0).id, std::nullopt,
                  heard};
  }
  bool recording() { return until([this] { return fix()->state() == State::recording; }); }
  // The take's files and note, as the real recorder leaves them.
  std::vector<std::filesystem::path> leaveFiles() {
    // Each note adds its audio, its peaks and then the note file, in that order. Tests rely on it:
    // front() is an audio file and back() is a note. Call it once recording has begun, as there
    // are no notes before that.
    std::vector<std::filesystem::path> files;
    for (const auto& note : mic->rig->notes) {
      for (const auto& relative : {note.source.file, note.source.peaksFile()}) files.push_back(*package.file(relative));
      files.push_back(*package.recordingNote(note.source.id));
    }
    for (const auto& file : files) {
      // An output stream does not create missing folders, so the parent has to exist before the
      // file is opened.
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "x";
    }
    return files;
  }
  // True if none of the files exists, which also holds for an empty list. A caller should
  // therefore have collected the files of a take that really started.
  static bool gone(const std::vector<std::filesystem::path>& files) {
    return std::none_of(files.begin(), files.end(), [](const auto& f) { return std::filesystem::exists(f); });
  }
};

TEST_F(Fix, TheLeadInPlaysUpToThreeSecondsBeforeTheSpotThenRecordsThere) {
  // The engine's fake output runs free, so each lead-in ends at its first look; what the player
  // was asked is what counts.
  struct Case {
    std::int64_t heard;
    std::vector<std::int64_t> seeks;
    int plays;
  };
  openFix();
  Player* player = episode->player();
  EpisodeTesting::Sounding sounding(player);
  std::vector<std::int64_t> seeks;
  int plays = 0;
  QObject::connect(player, &Player::restingPositionChanged, [&] { seeks.push_back(player->restingPosition()); });
  QObject::connect(player, &Player::isPlayingChanged, [&] { plays += player->isPlaying() ? 1 : 0; });
  // The lead-in starts three seconds before the spot but not before 0: a spot at 1 s plays from 0,
  // one at 10 s plays from 7 s, and one at 0 plays nothing.
  for (const Case& c : {Case{0, {0}, 0}, Case{second, {0, second}, 1}, Case{10 * second, {7 * second, 10 * second}, 1}}) {
    SCOPED_TRACE(c.heard);
    // Moves the player away from every expected position, so that even a seek to 0 is a change and
    // is reported. The lists are cleared afterwards to leave this seek out.
    player->seek(15 * second);
    seeks.clear();
    plays = 0;
    fix()->begin(here(c.heard));
    ASSERT_TRUE(recording());
    // Compares the first and the last seek and leaves any in between unchecked.
    EXPECT_EQ(seeks.front(), c.seeks.front());
    EXPECT_EQ(seeks.back(), c.seeks.back());
    EXPECT_EQ(plays, c.plays);
    EXPECT_FALSE(player->isPlaying()) << "paused at the spot while recording";
    EXPECT_EQ(player->position(), c.heard);
    // Returns to idle, because the next begin() would be ignored while a recording runs.
    fix()->cancel();
  }
  EXPECT_EQ(commits, 0);
}

TEST_F(Fix, CancellingTheLeadInRecordsNothing) {
  // Holds the permission back so that the lead-in is still going on when stop() and cancel() are
  // called.
  mic->allowedTakes = std::chrono::milliseconds(50);
  openFix();
  fix()->begin(here(10 * second));
  EXPECT_EQ(fix()->state(), State::listening);
  CorvaneTesting::finished(fix()->stop());
  EXPECT_EQ(fix()->state(), State::listening) << "a stop during the lead-in does nothing";
  fix()->cancel();
  EXPECT_EQ(fix()->state(), State::idle);
  EXPECT_EQ(fix()->target(), std::nullopt);
  // Waits twice as long as the permission takes. An answer that arrives after the cancel must not
  // start a recorder.
  QTest::qWait(100);
  EXPECT_EQ(mic->rig->made, 0);
  EXPECT_EQ(fix()->state(), State::idle);
}

TEST_F(Fix, ALeadInThatEndsStartsTheRecorderAtTheEndOfTheRawTimeline) {
  mic->rig->state.framesWritten = second;
  start.cuts = {};
  openFix();
  EpisodeTesting::Sounding sounding(episode->player());
  fix()->begin(here(second / 4));
  ASSERT_TRUE(until([this] { return fix()->state() == State::recording; }, 5000));
  EXPECT_FALSE(episode->player()->isPlaying());
  EXPECT_EQ(episode->player()->position(), second / 4);
  // The recorder is told the end of the raw timeline and not the spot at a quarter of a second.
  // The take moves to its spot when it is placed.
  EXPECT_EQ(mic->rig->at, now().nextTakeStart());
  EXPECT_EQ(mic->rig->tracks, std::vector<EntityID>{track(0).id});
  EXPECT_EQ(mic->asked, std::vector<std::string>{track(0).name});
}

TEST_F(Fix, RecordHerePlacesOneRecordingStepThatTheStripUndoes) {
  openFix();
  // The playhead at 1 s serves to check hereTarget(). The recording itself then uses a target at
  // 0, so that the old take has to move.
  seek(second);
  const auto target = fix()->hereTarget();
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, (Target{second, std::nullopt, QString(), track(0).id, std::nullopt, second}));
  fix()->begin(here());
  ASSERT_TRUE(recording());
  EXPECT_TRUE(until([this] { return fix()->length() == 2 * second; }));
  EXPECT_EQ(fix()->newTake(), (TimelineContent::NewTake{track(0).id, 0, 2 * second}));
  // The timeline draws the growing take from the same value that the strip works with.
  EXPECT_EQ(edit->content().newTake, fix()->newTake());
  EXPECT_EQ(fix()->strip()[u"label"_s], EditTexts::recordingHere);
  EXPECT_EQ(fix()->strip()[u"clock"_s], u"0:02"_s);
  CorvaneTesting::finished(fix()->stop());
  EXPECT_EQ(fix()->state(), State::done);
  EXPECT_EQ(fix()->shown(), State::done);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(undoName(), u"Undo Recording"_s);
  const EntityID placed = mic->rig->notes.at(0).take.id;
  ASSERT_NE(now().take(placed), nullptr);
  EXPECT_EQ(now().take(placed)->start, 0);
  // The new take is 2 s long and sits at 0, so the voice that started there now starts at 2 s.
  EXPECT_EQ(now().take(said.id)->start, 2 * second) << "room was made for the new take";
  EXPECT_EQ(fix()->strip()[u"label"_s], EditTexts::recordedHere);
  EXPECT_TRUE(fix()->strip()[u"done"_s].toBool());

  fix()->undo();
  EXPECT_EQ(fix()->state(), State::idle);
  EXPECT_EQ(now().take(placed), nullptr);
  EXPECT_EQ(now().take(said.id)->start, 0);
  fix()->undo();
  // The count goes up for an undo as well: one for placing the take and one for the first undo. A
  // third would mean that the second call had reached further back into the history.
  EXPECT_EQ(commits, 2) << "a second Undo on the strip undoes nothing more";
}

TEST_F(Fix, ARerecordCutsThePhraseAndAnotherChangeEndsTheDoneMessage) {
  openFix();
  fix()->begin(over());
  ASSERT_TRUE(recording());
  EXPECT_EQ(fix()->strip()[u"label"_s], u"Recording over \u201Chello there\u201D"_s);
  CorvaneTesting::finished(fix()->stop());
  EXPECT_EQ(undoName(), u"Undo Re-record"_s);
  // The cut still lies at 10 to 12 s, since the new take was put in at its end.
  EXPECT_EQ(now().cuts, (std::vector<VezuveVor::Cut>{{10 * second, 12 * second}}));
  EXPECT_EQ(fix()->strip()[u"label"_s], EditTexts::reRecorded);
  EXPECT_TRUE(fix()->newTake());

  ASSERT_TRUE(edit->commit(Edit::rename("Other"), Change::rename));
  EXPECT_EQ(fix()->state(), State::done);
  // state() still says done, while shown() also asks whether the recording is the latest change.
  // The strip, the new take's mark and undo() all follow that.
  EXPECT_EQ(fix()->shown(), State::idle);
  EXPECT_EQ(fix()->newTake(), std::nullopt);
  fix()->undo();
  EXPECT_EQ(now().title, "Other") << "the strip's Undo does nothing once another change lies on top";
}

TEST_F(Fix, AnEmptyQuoteShowsNothingBetweenTheMarks) {
  openFix();
  // The cut is kept and the quote alone is emptied, so the strip still speaks of recording over
  // something.
  Target target = over();
  target.quote.clear();
  fix()->begin(target);
  ASSERT_TRUE(recording());
  EXPECT_EQ(fix()->strip()[u"label"_s], u"Recording over \u201C\u201D"_s);
  fix()->cancel();
}

TEST_F(Fix, BeginIsIgnoredWhileBusyAndStartsAfreshWhenDone) {
  // Stretches the stop to 100 ms, which leaves time to call begin() while the take is still being
  // finished.
  mic->rig->stopTakes = std::chrono::milliseconds(100);
  openFix();
  fix()->begin(here());
  ASSERT_TRUE(recording());
  fix()->begin(over());
  EXPECT_EQ(fix()->target(), here()) << "recording";
  // The task is kept so that the test can look at the state in between and wait for the end later.
  auto stopping = fix()->stop();
  EXPECT_TRUE(fix()->stopping());
  fix()->begin(over());
  EXPECT_EQ(fix()->target(), here()) << "stopping";
  CorvaneTesting::finished(std::move(stopping));
  ASSERT_EQ(fix()->state(), State::done);
  mic->allowedTakes = std::chrono::milliseconds(50);
  // A finished recording does not block a new one. The lead-in up to 10 s and the delayed
  // permission hold the state at listening for the checks.
  fix()->begin(over(10 * EditTesting::second));
  EXPECT_EQ(fix()->state(), State::listening);
  EXPECT_EQ(fix()->shown(), State::listening) << "the done message goes";
  fix()->cancel();
}

TEST_F(Fix, TwoStopsPlaceTheTakeOnce) {
  mic->rig->stopTakes = std::chrono::milliseconds(50);
  openFix();
  fix()->begin(here());
  ASSERT_TRUE(recording());
  // In this test "second" is a flag and hides the frame constant of the same name.
  bool first = false, second = false;
  QCoro::connect(fix()->stop(), fix(), [&] { first = true; });
  // Comes while the first stop is still waiting for the recorder. Both calls must finish, yet the
  // recorder is stopped once and one step is committed.
  QCoro::connect(fix()->stop(), fix(), [&] { second = true; });
  ASSERT_TRUE(until([&] { return first && second; }));
  EXPECT_EQ(mic->rig->stops, 1);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(fix()->state(), State::done);
}


TEST_F(Fix, CancellingARecordingDropsItWithItsFilesAndEnding) {
  Desk desk;
  openFix();
  fix()->setDesk(&desk);
  fix()->begin(here());
  ASSERT_TRUE(recording());
  // The desk holds an ending as long as a recording runs, so that quitting can finish it.
  // Cancelling must take the ending back, or quitting would try to finish a take that was dropped.
  EXPECT_TRUE(desk.hasEndings());
  const auto files = leaveFiles();
  fix()->cancel();
  EXPECT_EQ(fix()->state(), State::idle);
  EXPECT_FALSE(desk.hasEndings());
  // The state is idle at once, but the files can go only after the recorder has stopped, so their
  // removal has to be waited for.
  ASSERT_TRUE(until([&] { return mic->rig->stops == 1 && gone(files); }));
  EXPECT_EQ(commits, 0);
}

TEST_F(Fix, QuittingStopsAndPlacesTheTake) {
  Desk desk;
  openFix();
  fix()->setDesk(&desk);
  fix()->begin(here());
  ASSERT_TRUE(recording());
  // Quitting runs the ending that the recording left with the desk, and this places the take just
  // as stop() does.
  CorvaneTesting::finished(desk.finishForQuit());
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(fix()->state(), State::done);
  EXPECT_FALSE(desk.hasEndings());
}

TEST_F(Fix, APlacedTakeLosesItsNotesOnceSavedAndARefusedOneKeepsThemAside) {
  openFix();
  fix()->begin(here());
  ASSERT_TRUE(recording());
  auto files = leaveFiles();
  const auto note = files.back();
  CorvaneTesting::finished(fix()->stop());
  EXPECT_FALSE(std::filesystem::exists(note)) << "the note goes once the episode holding the take is saved";
  EXPECT_TRUE(std::filesystem::exists(files.front())) << "the take's audio stays";

  // Makes the episode refuse the take. The audio then exists nowhere but in these files, so
  // nothing may be deleted and the user is told.
  fix()->setCommit([](const Edit&, Change) { return false; });
  fix()->begin(here());
  ASSERT_TRUE(recording());
  files = leaveFiles();
  CorvaneTesting::finished(fix()->stop());
  EXPECT_EQ(fix()->state(), State::idle);
  EXPECT_EQ(fix()->target(), std::nullopt);
  EXPECT_EQ(warned, std::vector<QString>{EditTexts::keptAside});
  EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const auto& f) { return !std::filesystem::exists(f); }))
      << "files and note stay for recovery";
}

TEST_F(Fix, NothingRecordedEndsQuietly) {
  // Replaces the 2 s set by the fixture. A take without frames is dropped without a step in the
  // history and without a warning.
  mic->rig->state.framesWritten = 0;
  openFix();
  fix()->begin(here());
  ASSERT_TRUE(recording());
  CorvaneTesting::finished(fix()->stop());
  EXPECT_EQ(fix()->state(), State::idle);
  EXPECT_TRUE(warned.empty());
  EXPECT_EQ(commits, 0);
}

// Failures that leave no usable take end in idle with nothing committed. A lost device or dropped
// audio still places what was recorded and warns as well.
TEST_F(Fix, EveryFailureIsToldInItsOwnWords) {
  using Error = StudioAudio::RecordingError;
  struct Case {
    const char* name;
    std::function<void(Microphone&)> set;
    QString text;
    bool placed;
  };
  const std::vector<Case> cases{
      {"refused", [](Microphone& m) { m.allowed = false; }, audioMessage(AudioError::permission), false},
      {"no microphone", [](Microphone& m) { m.rig->failMake = AudioError::device; }, audioMessage(AudioError::device),
       false},
      {"start, sound", [](Microphone& m) { m.rig->failStart = Error::fromAudio(AudioError::io); },
       audioMessage(AudioError::io), false},
      {"start, disk", [](Microphone& m) { m.rig->failStart = Error::fromDocument({VezuveVor::DocumentError::Kind::io}); },
       RecordTexts::noRoom, false},
      {"stop", [](Microphone& m) { m.rig->failStop = AudioError::state; }, audioMessage(AudioError::state), false},
      {"device lost", [](Microphone& m) { m.rig->state.deviceLost = true; }, RecordTexts::deviceGone, true},
      {"dropped", [](Microphone& m) { m.rig->lost = true; }, RecordTexts::lostAudio, true},
      {"dropped, the stream changed and went on",
       [](Microphone& m) {
         m.rig->lost = true;
         // A stream that changed during the take must not alter the message or add a second one
         // when audio was lost too.
         m.rig->state.changedAt = {4800};
       },
       RecordTexts::lostAudio, true},
  };
  openFix();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *mic = Microphone{};
    // The fresh microphone has lost the fixture's frames, so they are set again, and before the
    // case's own setting so that the case has the last word.
    mic->rig->state.framesWritten = second;
    c.set(*mic);
    warned.clear();
    // The cases share one episode and placed takes add up, so each case compares with the count at
    // its own start.
    const int before = commits;
    fix()->begin(here());
    // A lost device stops the take by itself.
    if (!mic->rig->state.deviceLost &&
        until([this] { return fix()->state() == State::recording; }, 300))
      CorvaneTesting::finished(fix()->stop());
    ASSERT_TRUE(until([&] { return !warned.empty(); }));
    // The warning can come before the recording has settled, so the final state is waited for
    // separately.
    EXPECT_TRUE(until([&] { return fix()->state() != State::recording && !fix()->stopping(); }));
    // Comparing the whole list also proves that the user was told once and not twice.
    EXPECT_EQ(warned, std::vector<QString>{c.text});
    EXPECT_EQ(commits - before, c.placed ? 1 : 0);
    EXPECT_EQ(fix()->state(), c.placed ? State::done : State::idle);
    if (!c.placed) {
      EXPECT_EQ(fix()->target(), std::nullopt);
    }
  }
}


RecordSource remembered(const char* name, const char* uid) {
  return RecordSource{QUuid::createUuid(), std::string(name), RecordSource::Device{uid, 0, false}, "Mic"};
}

AudioCore::AudioDevice device(const char* uid, bool isDefault = false, bool bluetooth = false, bool builtIn = false) {
  AudioCore::AudioDevice made;
  made.uid = uid;
  made.name = std::string("Device ") + uid;
  made.inputChannels = 1;
  made.isDefaultInput = isDefault;
  made.isBluetooth = bluetooth;
  made.isBuiltIn = builtIn;
  return made;
}

TEST(FixTracks, TheOwnTrackIsNamedLikeTheFirstRememberedMicrophone) {
  Episode episode = Episode::makeNew("Talk", 0, 2);
  episode.tracks[0].name = "Guest";
  episode.tracks[1].name = "Host";
  EXPECT_EQ(FixData::ownTrack(episode, {remembered("Host", "a")}), episode.tracks[1].id);
  // Without a remembered microphone, or with one whose name fits no track, the first voice track
  // is taken.
  EXPECT_EQ(FixData::ownTrack(episode, {}), episode.tracks[0].id);
  EXPECT_EQ(FixData::ownTrack(episode, {remembered("Nobody", "a")}), episode.tracks[0].id);
  // The other kinds of track stay, and none of them may be taken in place of a voice track.
  std::erase_if(episode.tracks, [](const Track& t) { return t.kind == Track::Kind::voice; });
  EXPECT_EQ(FixData::ownTrack(episode, {remembered("Host", "a")}), std::nullopt) << "no voice track: no record here";
}

// Each row removes the reason that decided an earlier one. A Bluetooth default is passed over for
// a built-in microphone, or for the first device if there is none, and the app's own devices do
// not count at all.
TEST(FixMicrophone, ARememberedSourceByNameThenAnyThenTheDefaultThenBuiltInThenTheFirst) {
  const auto host = remembered("Host", "b");
  const auto guest = remembered("Guest", "a");
  struct Case {
    const char* name;
    std::vector<RecordSource> remembered;
    std::vector<AudioCore::AudioDevice> devices;
    std::optional<std::string> uid;
  };
  const std::vector<Case> cases{
      {"by name", {guest, host}, {device("a"), device("b")}, "b"},
      {"no name matches", {guest, host}, {device("a"), device("b")}, "a"},
      {"remembered but absent", {host}, {device("c"), device("d", true)}, "d"},
      {"default is bluetooth", {}, {device("c"), device("d", true, true), device("e", false, false, true)}, "e"},
      {"only the first", {}, {device("c"), device("d", true, true)}, "c"},
      {"own devices are no microphones", {}, {device("app.corvane.sources.x")}, std::nullopt},
      {"nothing", {host}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's label decides which track name is looked up, so renaming "by name" would change
    // what is tested. Comparing as strings is needed because two char pointers would compare by
    // address.
    const auto chosen = FixData::Input::microphone(std::string(c.name) == std::string("by name") ? "Host" : "Stranger",
                                                   c.remembered, c.devices);
    // Both must be present or both absent. This has to stop the test, since the lines below read
    // the value.
    ASSERT_EQ(chosen.has_value(), c.uid.has_value());
    if (!chosen) continue;
    EXPECT_EQ(std::get<RecordSource::Device>(chosen->origin).uid, *c.uid);
  }
}

}  // namespace
