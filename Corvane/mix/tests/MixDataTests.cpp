// The mix model over episodes of voices, music and settings: voices and their names and tags,
// the preset and strength texts with and without a picked voice, the target and finishing,
// tuning, ducking and the music's names.
#include "MixFixture.hpp"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using namespace Qt::StringLiterals;
using MixTesting::MixEpisode;
using VezuveVor::EntityID;
using VezuveVor::StudioSound;

// The studio's work with its mix measurement replaced by one that fails the test if it is called,
// for tests where no measuring may happen. `ADD_FAILURE` does not stop the test, so an error is
// returned to let the caller finish. The other work is left as it was, and `Tuned` replaces
// `voices` on top of this.
MixData::Work noWork() {
  auto work = MixData::Work::studio();
  work.mix = [](auto&&...) -> std::expected<StudioAudio::MixReading, StudioAudio::ExportError> {
    ADD_FAILURE() << "measured";
    return std::unexpected(StudioAudio::ExportError::nothing());
  };
  return work;
}

std::optional<Change> undoName(const OpenEpisode& episode) { return episode.history().undoName(); }

// A voice is listed only if its track has a take, but its number is its place among all voice
// tracks. Here track 0 is empty, so the first listed voice is Voice 2.
TEST(MixVoices, VoicesAreTheVoiceTracksWithTakesAndEveryUnnamedOneIsNumberedAmongAllVoiceTracks) {
  MixEpisode fixture(3);
  fixture.silentTake(1);
  fixture.silentTake(2);
  auto named = fixture.track(2);
  named.name = "Ana";
  fixture.apply(VezuveVor::Edit::setTrack(named));
  MixData mix(fixture.open());
  const auto voices = MixData::voices(mix.episode()->episode());
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].id, fixture.track(1).id);
  EXPECT_EQ(voices[1].id, fixture.track(2).id);
  EXPECT_EQ(mix.name(voices[0]), u"Voice 2"_s) << "the first voice track has no take, and still counts";
  EXPECT_EQ(mix.name(voices[1]), u"Ana"_s);
  // This track is not in the episode, so it has no place to count from; it is named as number 1.
  VezuveVor::Track stranger{EntityID::make('t'), VezuveVor::Track::Kind::voice, "", 0, 0, false, false};
  EXPECT_EQ(mix.name(stranger), u"Voice 1"_s);
}

// What counts is voices with takes, not voice tracks: the fixture has two tracks in each case. The
// pick changes the label only from two voices on, so one take with a pick still reads plain
// "Strength".
TEST(MixVoices, PresetAndStrengthTextsFollowTheVoicesAndThePick) {
  struct Case {
    int takes;
    bool pick;
    const char16_t* preset;
    const char16_t* label;
  };
  for (const Case c : {Case{0, false, u"Solo voice", u"Strength"}, Case{1, true, u"Solo voice", u"Strength"},
                       Case{2, false, u"2 voices · matched", u"Strength, all voices"},
                       Case{2, true, u"2 voices · matched", u"Strength, picked voice"}}) {
    MixEpisode fixture(2);
    // Lanes fill from the first, so the picked track 0 has a take whenever there is one at all.
    for (int lane = 0; lane < c.takes; ++lane) fixture.silentTake(std::size_t(lane));
    MixData::Start start;
    if (c.pick) start.picked = fixture.track(0).id;
    MixData mix(fixture.open(), start, noWork());
    EXPECT_EQ(mix.preset(), QString::fromUtf16(c.preset)) << c.takes;
    EXPECT_EQ(mix.strengthLabel(), QString::fromUtf16(c.label)) << c.takes << c.pick;
  }
}

// Three sources are tried in order: the held strength, the picked voice's own, then the global
// one.
TEST(MixVoices, ThePickedVoiceShowsItsOwnStrengthOrTheGlobalOneAndAHeldOneWins) {
  MixEpisode fixture(2);
  fixture.silentTake(0);
  fixture.silentTake(1);
  // Without a voice `withStrength` sets the global strength; with one it sets that voice's own.
  auto sound = StudioSound::standard().withStrength(50, std::nullopt).withStrength(90, fixture.track(1).id);
  // Settings written into the fixture before it is opened are no undo step, which the last check
  // of this test relies on.
  fixture.episode.sound = sound;
  MixData mix(fixture.open(), {}, noWork());
  EXPECT_EQ(mix.strength(), 50);
  mix.setPicked(fixture.track(0).id);
  EXPECT_EQ(mix.strength(), 50) << "no strength of its own";
  mix.setPicked(fixture.track(1).id);
  EXPECT_EQ(mix.strength(), 90);
  // The pick still has its own 90 here, so reading 20 shows that holding beats it.
  mix.setHeldStrength(20);
  EXPECT_EQ(mix.strength(), 20);
  EXPECT_FALSE(mix.episode()->canUndo()) << "holding writes nothing";
}

// The same release writes to different places. With one voice it sets the global strength despite
// the pick; with two it sets only the picked voice's and leaves the global one at 70.
TEST(MixVoices, ReleasingTheStrengthIsOneStepForThePickWithTwoVoicesAndForAllWithOne) {
  for (const int takes : {1, 2}) {
    MixEpisode fixture(2);
    for (int lane = 0; lane < takes; ++lane) fixture.silentTake(std::size_t(lane));
    MixData::Start start;
    start.picked = fixture.track(0).id;
    MixData mix(fixture.open(), start, noWork());
    // A release without a held value must not write, or a plain tap would fill the undo history.
    mix.releaseStrength();
    EXPECT_FALSE(mix.episode()->canUndo()) << "nothing held, nothing written";
    mix.setHeldStrength(40);
    mix.releaseStrength();
    // The held value is cleared on release, so the strength shown comes from the settings again.
    EXPECT_EQ(mix.heldStrength(), std::nullopt);
    const auto& sound = mix.episode()->episode().sound;
    ASSERT_TRUE(sound);
    EXPECT_EQ(undoName(*mix.episode()), Change::sound);
    if (takes == 1) {
      EXPECT_EQ(sound->strength, 40) << "one voice: all voices";
      EXPECT_TRUE(sound->voices.empty());
    } else {
      EXPECT_EQ(sound->strength, 70);
      EXPECT_EQ(sound->strengthOf(fixture.track(0).id), 40);
    }
    EXPECT_FALSE(sound->on) << "an episode without settings counts as off";
  }
}

// Each lane covers one way a loudness can be: measured, measured but infinite, and absent from the
// reading. −16.04 is rounded to one decimal and keeps its zero. Only track 1 has a strength of its
// own; the others show the global 70.
TEST(MixVoices, TagsShowNameLoudnessWhenMeasuredAndFiniteStrengthAndEcho) {
  MixEpisode fixture(3);
  for (std::size_t lane = 0; lane < 3; ++lane) fixture.silentTake(lane);
  fixture.episode.sound = StudioSound::standard().withStrength(55, fixture.track(1).id);
  StudioAudio::MixReading reading;
  reading.voices[fixture.track(0).id] = -16.04;
  reading.voices[fixture.track(1).id] = -INFINITY;
  MixData::Start start;
  start.reading = MixData::Reading::of(reading);
  MixData mix(fixture.open(), start, noWork());
  EXPECT_EQ(mix.tag(fixture.track(0)), u"Voice 1 · −16.0 LUFS · 70%"_s);
  EXPECT_EQ(mix.tag(fixture.track(1)), u"Voice 2 · 55%"_s) << "no loudness that is not finite";
  EXPECT_EQ(mix.tag(fixture.track(2)), u"Voice 3 · 70%"_s) << "missing from the reading";
  // A second model on the same open episode starts without a reading. Its tag has no loudness, so
  // the reading belongs to the model and not to the episode.
  MixData measuring(mix.episode(), {}, noWork());
  EXPECT_EQ(measuring.tag(fixture.track(0)), u"Voice 1 · 70%"_s) << "not measured";
}

TEST(MixTarget, TheTargetIsNoneWithTheFinishOffAndFinishingSwitchesItOnAsOneStep) {
  MixEpisode fixture(1);
  auto off = StudioSound::standard();
  // The settings keep a target even with the finish off, so the model must look at this flag
  // before it reports one.
  off.loudness = false;
  fixture.episode.sound = off;
  MixData mix(fixture.open(), {}, noWork());
  EXPECT_EQ(mix.target(), std::nullopt);
  EXPECT_EQ(MixData::targets(), (std::vector<int>{-1600, -1400, -1800, -2300}));
  mix.finish(-1800);
  EXPECT_EQ(mix.target(), -1800);
  EXPECT_EQ(mix.episode()->undoTitle(), u"Undo Studio Sound"_s);
  // The step is kept to compare with after the repeat. The title alone could not tell, since a
  // second equal step would carry the same one.
  const auto step = mix.episode()->history().undoStep();
  mix.finish(-1800);
  EXPECT_EQ(mix.episode()->history().undoStep(), step) << "the same target again records nothing";
}

// Ducking counts as on only when there is music and each clip of it is lowered. From {-1200, -600}
// the toggle clears both to 0; from the mixed {0, -1200} it lowers both to -1200. With no music it
// reads off and the toggle records nothing.
TEST(MixMusic, DuckingAndItsToggleFollowEveryMusicClip) {
  struct Case {
    std::vector<int> ducks;
    bool ducking;
    std::vector<int> toggled;
  };
  for (const Case& c : {Case{{-1200, -600}, true, {0, 0}}, Case{{0, -1200}, false, {-1200, -1200}},
                        Case{{}, false, {}}}) {
    MixEpisode fixture(1);
    for (const int duck : c.ducks) fixture.music("sunday-loop", duck);
    // A clip on a sound track is no music.
    VezuveVor::Source effect{EntityID::make('s'), VezuveVor::Source::Kind::library, "media/x", 2, 48000, "riser",
                             std::nullopt};
    // Inserted after the music, so this clip is the last one, which the check by `clips.back()`
    // below depends on.
    fixture.apply(
        VezuveVor::Edit::insert({effect}, {}, {MixTesting::musicClip(effect.id, fixture.episode.tracks.back().id, 0)}));
    MixData mix(fixture.open(), {}, noWork());
    EXPECT_EQ(mix.ducking(), c.ducking);
    mix.toggleDucking();
    std::vector<int> ducks;
    for (const auto& clip : mix.musicClips()) ducks.push_back(clip.duck);
    EXPECT_EQ(ducks, c.toggled);
    EXPECT_EQ(mix.episode()->episode().clips.back().duck, 0) << "the sound clip is left alone";
    if (c.ducks.empty()) {
      EXPECT_FALSE(mix.episode()->canUndo());
    } else {
      EXPECT_EQ(mix.episode()->undoTitle(), u"Undo Lower Under Voices"_s);
      // One undo empties the history: all the clips changed in a single step, and the fixture's
      // own inserts, made before opening, are not part of it.
      mix.episode()->undo();
      EXPECT_FALSE(mix.episode()->canUndo()) << "one step";
    }
  }
}

// The second "sunday-loop" clip reuses the first one's source and is not named again. Only the
// last extension is cut, leaving "Night drive.final", and the music with an empty name is left
// out.
TEST(MixMusic, MusicIsNamedByStarterTitleOrFileNameOnceEachInOrderAsALocaleList) {
  MixEpisode fixture(1);
  const auto loop = fixture.music("sunday-loop");
  fixture.music("Night drive.final.mp3");
  fixture.music("sunday-loop", 0, loop);
  fixture.music("late-kitchen");
  fixture.music("");
  auto opened = fixture.open();
  MixData mix(opened, {}, noWork());
  // The list is joined by the default locale at the time of the call: the same model gives another
  // "and" after the switch to German.
  QLocale::setDefault(QLocale(u"en_US"_s));
  EXPECT_EQ(mix.musicNames(), u"Sunday loop, Night drive.final, and Late kitchen"_s);
  QLocale::setDefault(QLocale(u"de_DE"_s));
  EXPECT_EQ(mix.musicNames(), u"Sunday loop, Night drive.final und Late kitchen"_s);
  // The default locale is shared by the whole process, so it is set to C again for the tests that
  // follow.
  QLocale::setDefault(QLocale::c());
  MixEpisode none(1);
  EXPECT_EQ(MixData(none.open(), {}, noWork()).musicNames(), QString());
}

TEST(MixTuning, WithoutVoicesTuningDoesNothing) {
  MixEpisode fixture(2);
  MixData mix(fixture.open(), {}, noWork());
  mix.tune();
  EXPECT_EQ(mix.tuning(), MixData::Tuning::idle);
}

// Replaces the voice measurement by `answer`, which each test sets before it tunes, and counts the
// runs. The work holds `this`, and the answers refer to the tests' locals, so a test must wait for
// its measurement to end before it returns. Read `calls` only once the tuning has left `working`.
struct Tuned : testing::Test {
  MixEpisode fixture{2};
  std::function<std::unordered_map<EntityID, StudioSound::Recorded>()> answer;
  int calls = 0;

  MixData::Work work() {
    auto work = noWork();
    work.voices = [this](auto&&...) -> std::expected<std::unordered_map<EntityID, StudioSound::Recorded>,
                                                     StudioAudio::ExportError> {
      ++calls;
      return answer();
    };
    return work;
  }
};

TEST_F(Tuned, ATuningSetsTheSettingsAsOneStepMarksTheEchoierVoiceAndSwitchesToAfter) {
  fixture.silentTake(0);
  fixture.silentTake(1);
  const auto host = fixture.track(0).id, guest = fixture.track(1).id;
  answer = [&] {
    return std::unordered_map<EntityID, StudioSound::Recorded>{{host, {-70, 4, 0.1}}, {guest, {-45, 12, 0.8}}};
  };
  MixData mix(fixture.open(), {}, work());
  // Starts on before, so that the later check of `after` proves the tuning made the switch.
  mix.setAfter(false);
  QSignalSpy tuning(&mix, &MixData::tuningChanged);
  mix.tune();
  // The second call comes while the first is at work and must be ignored. That gives one
  // measurement and two signals, one for entering `working` and one for leaving it.
  mix.tune();
  EXPECT_EQ(mix.tuning(), MixData::Tuning::working);
  ASSERT_TRUE(EpisodeTesting::until([&] { return mix.tuning() != MixData::Tuning::working; }));
  EXPECT_EQ(calls, 1) << "a second start while working does nothing";
  EXPECT_EQ(mix.tuning(), MixData::Tuning::idle);
  EXPECT_EQ(tuning.count(), 2);
  EXPECT_EQ(mix.echoier(), std::set<EntityID>{guest});
  // The answer is an unordered map, so the expected settings are built from pairs in track order.
  const std::vector<std::pair<EntityID, StudioSound::Recorded>> pairs{{host, {-70, 4, 0.1}}, {guest, {-45, 12, 0.8}}};
  EXPECT_EQ(mix.episode()->episode().sound, OpenEpisode::soundOf(fixture.episode).tuned(pairs));
  EXPECT_EQ(undoName(*mix.episode()), Change::sound);
  EXPECT_TRUE(mix.after());
  EXPECT_EQ(mix.tag(fixture.track(1)).endsWith(u"%, more echo"_s), true) << mix.tag(fixture.track(1)).toStdString();
}

// An answer that is not empty but holds none of the episode's voices counts as failed, not as an
// empty success. Failed is no dead end: `tune` starts a new measurement from it.
TEST_F(Tuned, AMeasurementWithNothingForAnyVoiceFailsAndChangesNothingThenTriesAgain) {
  fixture.silentTake(0);
  answer = [&] {
    return std::unordered_map<EntityID, StudioSound::Recorded>{{EntityID::make('t'), {-60, 5, 0.2}}};
  };
  MixData mix(fixture.open(), {}, work());
  mix.tune();
  ASSERT_TRUE(EpisodeTesting::until([&] { return mix.tuning() != MixData::Tuning::working; }));
  EXPECT_EQ(mix.tuning(), MixData::Tuning::failed);
  EXPECT_TRUE(mix.echoier().empty());
  EXPECT_FALSE(mix.episode()->canUndo());
  mix.tune();
  EXPECT_EQ(mix.tuning(), MixData::Tuning::working) << "from failed it starts again";
  // Waits for the second run as well, because `answer` refers to this test's locals.
  ASSERT_TRUE(EpisodeTesting::until([&] { return mix.tuning() != MixData::Tuning::working; }));
  EXPECT_EQ(calls, 2);
}

// The measurement is held back until the model is gone, then let go; its result must reach neither
// the history nor the settings.
TEST_F(Tuned, ATuningThatEndsAfterTheModelIsGoneChangesNothing) {
  fixture.silentTake(0);
  std::atomic<bool> release = false;
  answer = [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::unordered_map<EntityID, StudioSound::Recorded>{{fixture.track(0).id, {-60, 5, 0.2}}};
  };
  auto episode = fixture.open();
  auto mix = std::make_unique<MixData>(episode, MixData::Start{}, work());
  mix->tune();
  // The order matters: releasing before the reset could let the tuning end while the model still
  // lives.
  mix.reset();
  release = true;
  // Waiting for the pool ends the measurement while `release` and the fixture still exist. The
  // short wait after it runs the event loop, so a result queued for this thread would land before
  // the checks.
  QThreadPool::globalInstance()->waitForDone();
  QTest::qWait(100);
  EXPECT_FALSE(episode->canUndo());
  EXPECT_FALSE(episode->episode().sound);
}

// The fraction is rounded to the nearest percent: 0.125 is 12.5 and gives 13, 0.994 gives 99. Idle
// and failed states give none even when they carry a fraction.
TEST(MixMaking, TheRunnersProgressIsAWholePercentWhileItWorks) {
  using State = SoundWorks::State;
  EXPECT_EQ(MixData::making(State{State::Kind::working, 0.125}), 13);
  EXPECT_EQ(MixData::making(State{State::Kind::working, 0.994}), 99);
  EXPECT_EQ(MixData::making(State{State::Kind::idle, 0.5}), std::nullopt);
  EXPECT_EQ(MixData::making(State{State::Kind::failed, 0.5}), std::nullopt);
}

}  // namespace
