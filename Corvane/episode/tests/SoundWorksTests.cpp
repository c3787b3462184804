// The Studio sound runner: what it wants of an episode, rebuilt voices, the before/after switch.
#include "EpisodeTesting.hpp"
#include "SoundWorks.hpp"

#include <QSignalSpy>
#include <QThreadPool>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;

struct Sounding : testing::Test {
  StudioTest::Studio studio;
  // Initialised through studio.add, so it must stay declared after studio.
  VezuveVor::Source voice = studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
};

TEST_F(Sounding, NoSettingsNoWantsAndReadyAtOnce) {
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  studio.episode.sound.reset();
  works.update(studio.episode);
  // Without settings nothing is wanted, so the runner is ready with no work done and onHeard is
  // never called.
  EXPECT_TRUE(SoundWorks::wanted(studio.episode, studio.package).empty());
  EXPECT_TRUE(works.ready());
  EXPECT_EQ(heard, 0);
}

TEST_F(Sounding, ARebuiltVoiceIsHeardAtOnceAndNeverProcessed) {
  auto sound = VezuveVor::StudioSound::standard();
  // The rebuild names a file for each source id, as a path inside the package. Here the voice's
  // own file stands as its rebuilt one.
  sound.rebuild = VezuveVor::StudioSound::Rebuild{{{voice.id.value, voice.file}}, {}};
  studio.episode.sound = sound;
  const auto wants = SoundWorks::wanted(studio.episode, studio.package);
  ASSERT_EQ(wants.size(), 1u);
  EXPECT_EQ(wants[0].rebuilt, studio.package.url / voice.file);
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  works.update(studio.episode);
  // Checked straight after update with no event loop run between, so a rebuilt voice is published
  // within the call.
  EXPECT_EQ(heard, 1);
  ASSERT_TRUE(works.made().contains(voice.id));
  // A lift of exactly 1, since no making step has run for this voice.
  EXPECT_EQ(works.made().at(voice.id).lift, 1.0f);
  EXPECT_TRUE(works.ready());
  works.update(studio.episode);
  EXPECT_EQ(heard, 1) << "the same episode changes nothing";
}

TEST_F(Sounding, TheSwitchTellsOnlyWhenFlipped) {
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  works.setAfter(true);
  // The runner starts on the after side, so asking for it again is no change and tells nothing.
  EXPECT_EQ(heard, 0);
  works.setAfter(false);
  EXPECT_EQ(heard, 1);
}

TEST_F(Sounding, MissingVoicesAreMadeOneAtATime) {
  studio.episode.sound = VezuveVor::StudioSound::standard();
  // No maker is passed, so the runner's own processing runs and the file must really appear on
  // disk.
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  works.update(studio.episode);
  EXPECT_FALSE(works.ready());
  ASSERT_TRUE(
      EpisodeTesting::until([&] { return works.ready() || works.state().kind == SoundWorks::State::Kind::failed; }));
  EXPECT_TRUE(works.ready());
  ASSERT_TRUE(works.made().contains(voice.id));
  EXPECT_TRUE(std::filesystem::exists(works.made().at(voice.id).file));
  EXPECT_EQ(heard, 1);
}

}  // namespace

// The runner over a maker of its own: each call reports the fractions it is given and then waits
// until the test lets it end (or it is stopped); a made file is named as the package names it.
namespace {

using Corvane::SoundWorks;
using Kind = SoundWorks::State::Kind;

// Copies of the fake and the functions from maker() all point to one Shared, so a worker still
// running keeps that state alive after the fixture has gone. Tests steer it through release, fail
// and reporting, and read back what was started and stopped.
struct FakeMaker {
  struct Call {
    std::string source;
    bool isolating;
    VezuveVor::StudioSound::Amounts amounts;
  };
  struct Shared {
    // Guards every other field here, as workers and the test thread both use them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> started;
    // The number of turns given out. Call i may end once allowed is greater than i, so with
    // allowed at 1 call 0 ends and call 1 waits.
    std::size_t allowed = 0;
    std::size_t stopped = 0;
    std::set<std::string> failing;
    // The fractions each call reports at its start, before it waits for its turn.
    std::vector<double> reports{0.5};
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  // Waits for the call's turn; cancelled once stopped, failed for a failing source.
  static std::expected<void, StudioAudio::ExportError> step(Shared& shared, Call call, const SoundWorks::Progress& report,
                                                            const std::stop_token& stop) {
    std::vector<double> reports;
    std::size_t index = 0;
    {
      std::scoped_lock hold(shared.lock);
      // Taken before the push, so the first call has index 0; it fixes which release lets this
      // call end.
      index = shared.started.size();
      shared.started.push_back(call);
      // Copied under the lock so that the reports below can run without it.
      reports = shared.reports;
      shared.changed.notify_all();
    }
    // Called with the lock free: report leads into the runner's code, which must not be entered
    // while the test's thread may need the lock.
    for (const double fraction : reports) report(fraction);
    std::unique_lock hold(shared.lock);
    // A stop request does not signal this condition variable, so the wait ends every 5 ms to look
    // at the token again.
    while (shared.allowed <= index && !stop.stop_requested())
      shared.changed.wait_for(hold, std::chrono::milliseconds(5));
    // A call that has been given its turn ends normally even if it was stopped as well; only one
    // stopped while still waiting counts as cancelled.
    if (stop.stop_requested() && shared.allowed <= index) {
      ++shared.stopped;
      shared.changed.notify_all();
      return std::unexpected(StudioAudio::ExportError::cancel());
    }
    // Looked up at the end of the call, so a source marked as failing still starts and reports
    // before it fails.
    if (shared.failing.contains(call.source))
      return std::unexpected(StudioAudio::ExportError::audioError(AudioCore::AudioError::io));
    return {};
  }

  // Two functions in the order the runner takes them: isolating a voice, then making it with given
  // amounts. Both go through step and so share one numbering of calls.
  SoundWorks::Maker maker() const {
    return {[shared = shared](const VezuveVor::Source& source, const VezuveVor::EpisodePackage&,
                              const SoundWorks::Progress& report, std::stop_token stop) {
              // Isolation depends on the source alone, so the call is recorded with empty amounts.
              return step(*shared, {source.id.value, true, {}}, report, stop);
            },
            [shared = shared](const VezuveVor::Source& source, const VezuveVor::StudioSound::Amounts& amounts,
                              const VezuveVor::EpisodePackage& package, const SoundWorks::Progress& report,
                              std::stop_token stop) -> std::expected<StudioAudio::MadeSound, StudioAudio::ExportError> {
              if (auto done = step(*shared, {source.id.value, false, amounts}, report, stop); !done)
                return std::unexpected(done.error());
              // Names the file as the package would for these amounts but writes none, so tests
              // compare paths and not contents.
              return StudioAudio::MadeSound{*package.processed(source.id, amounts), 0.8f};
            }};
  }

  std::size_t started() const {
    std::scoped_lock hold(shared->lock);
    return shared->started.size();
  }
  // Returns a copy, since a worker may push another call and move the vector's storage as soon as
  // the lock is let go.
  Call call(std::size_t index) const {
    std::scoped_lock hold(shared->lock);
    return shared->started.at(index);
  }
  std::size_t stopped() const {
    std::scoped_lock hold(shared->lock);
    return shared->stopped;
  }
  // Lets the next started call end.
  void release() {
    // Turns add up and may be given ahead: a release with no call waiting lets a later call run
    // straight through.
    std::scoped_lock hold(shared->lock);
    ++shared->allowed;
    shared->changed.notify_all();
  }
  void fail(const VezuveVor::Source& source) {
    std::scoped_lock hold(shared->lock);
    shared->failing.insert(source.id.value);
  }
  // Affects calls that start afterwards; a running one has already taken its copy.
  void reporting(std::vector<double> reports) {
    std::scoped_lock hold(shared->lock);
    shared->reports = std::move(reports);
  }
};

// Three voices whose sound is on with the cleaning step off: no isolation, one making each.
struct Working : testing::Test {
  StudioTest::Studio studio;
  VezuveVor::Source one = studio.add("one", StudioTest::tone(4800, 440, 0.3), 0);
  VezuveVor::Source two = studio.add("two", StudioTest::tone(4800, 330, 0.3), 1);
  // On the same track as the first voice but later, at 9600.
  VezuveVor::Source three = studio.add("three", StudioTest::tone(4800, 220, 0.3), 0, 9600);
  FakeMaker fake;
  std::unique_ptr<SoundWorks> works;
  int heard = 0;

  Working() {
    auto sound = VezuveVor::StudioSound::standard();
    // Without cleaning there is no isolation step, so call i of the fake is the making of voice i.
    sound.clean.on = false;
    studio.episode.sound = sound;
    works = std::make_unique<SoundWorks>(studio.package, fake.maker());
    // Captures this, so the destructor drops the runner before the fixture's members go.
    works->onHeard = [this] { ++heard; };
  }
  ~Working() override {
    // Whatever still waits is let go, so no worker outlives the test.
    works.reset();
    // More turns than a test here leaves calls waiting. One call left waiting would keep its
    // worker busy and waitForDone below would never return.
    for (int i = 0; i < 8; ++i) fake.release();
    QThreadPool::globalInstance()->waitForDone();
  }
  // True once at least count calls have started; tests that care about an extra call check the
  // exact number too.
  bool started(std::size_t count) const {
    return EpisodeTesting::until([&] { return fake.started() >= count; });
  }
  // Compares kind and fraction exactly, so expected values are written as the same divisions, such
  // as 0.5 / 3.
  bool state(SoundWorks::State wanted) const {
    return EpisodeTesting::until([&] { return works->state() == wanted; });
  }
  // Runs the event loop for a while, so that a wrong start or a late result has the chance to
  // arrive before a test asserts that nothing happened.
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

TEST_F(Working, WantsFollowTheTakesAndEachVoiceIsMadeInTurn) {
  const auto wants = SoundWorks::wanted(studio.episode, studio.package);
  ASSERT_EQ(wants.size(), 3u);
  EXPECT_EQ(wants[0].source.id, one.id);
  EXPECT_EQ(wants[1].source.id, two.id);
  EXPECT_EQ(wants[2].source.id, three.id);
  // A clean amount of 0 is what leaves isolation out for this want.
  EXPECT_EQ(wants[0].amounts.clean, 0);

  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  EXPECT_EQ(fake.call(0).source, one.id.value);
  EXPECT_FALSE(fake.call(0).isolating) << "no cleaning, no isolation";
  // Half of the first of three equal shares: 0.5 / 3, about 0.17.
  EXPECT_TRUE(state({Kind::working, 0.5 / 3}));
  EXPECT_FALSE(works->ready());

  fake.release();
  ASSERT_TRUE(started(2));
  EXPECT_EQ(fake.call(1).source, two.id.value);
  // One made and the second half way: (1 + 0.5) / 3.
  EXPECT_TRUE(state({Kind::working, 0.5}));
  EXPECT_EQ(heard, 1);
  ASSERT_TRUE(works->made().contains(one.id));
  EXPECT_EQ(works->made().at(one.id).file, *studio.package.processed(one.id, wants[0].amounts));
  EXPECT_EQ(fake.started(), 2u) << "one step at a time";

  // One turn for the second voice and one ahead for the third, which may not have started yet.
  fake.release();
  fake.release();
  ASSERT_TRUE(EpisodeTesting::until([&] { return works->ready(); }));
  EXPECT_EQ(works->state().kind, Kind::idle);
  EXPECT_EQ(works->made().size(), 3u);
  EXPECT_EQ(heard, 3);

  // The same episode again changes nothing and starts nothing.
  works->update(studio.episode);
  settle();
  EXPECT_EQ(fake.started(), 3u);
  EXPECT_EQ(heard, 3);
}

TEST_F(Working, IsolationTakesSevenTenthsAndGoesOnWhenOnlyTheStrengthChanges) {
  studio.episode.sound->clean.on = true;
  // The last report, 1.0, puts isolation at its full share, 0.7 of the first want.
  fake.reporting({0.5, 1.0});
  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  EXPECT_TRUE(fake.call(0).isolating);
  // Its fractions run 0 to 0.7 of the first want's third.
  EXPECT_TRUE(state({Kind::working, 0.7 / 3}));

  auto stronger = studio.episode;
  stronger.sound->strength = 90;
  // Makes sure the changed episode still needs isolation; otherwise the running step would rightly
  // be of no use.
  ASSERT_GT(SoundWorks::wanted(stronger, studio.package)[0].amounts.clean, 0);
  works->update(stronger);
  settle();
  EXPECT_EQ(fake.stopped(), 0u) << "the isolated voice does not depend on the other amounts";

  // The loop takes the changed want, whose isolation (found on disk by the studio at once) comes
  // first, and then makes the new amounts.
  fake.release();
  // Three calls in all: the isolation already running, the isolation asked for again by the
  // changed want, and then its making.
  ASSERT_TRUE(started(2));
  EXPECT_EQ(fake.call(1).source, one.id.value);
  EXPECT_TRUE(fake.call(1).isolating);
  fake.release();
  ASSERT_TRUE(started(3));
  EXPECT_FALSE(fake.call(2).isolating);
  EXPECT_EQ(fake.call(2).amounts, SoundWorks::wanted(stronger, studio.package)[0].amounts)
      << "the making takes the changed amounts";
  // The making runs from 0.7 on: 0.7 + 0.5 * 0.3, then all of it.
  EXPECT_TRUE(state({Kind::working, 1.0 / 3}));
}

TEST_F(Working, ChangedAmountsCancelTheMakingAndItsResultIsNeverKept) {
  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  auto other = studio.episode;
  // Tone is part of the amounts, so the result being made no longer matches any want and its call
  // is stopped.
  other.sound->tone.amount = 900;
  works->update(other);
  ASSERT_TRUE(EpisodeTesting::until([&] { return fake.stopped() == 1; }));
  ASSERT_TRUE(started(2));
  EXPECT_EQ(fake.call(1).source, one.id.value) << "the changed want takes its place in the list";
  EXPECT_EQ(fake.call(1).amounts, SoundWorks::wanted(other, studio.package)[0].amounts);
  // The cancelled call leaves neither a result nor a call of onHeard.
  EXPECT_TRUE(works->made().empty());
  EXPECT_EQ(heard, 0);
}

TEST_F(Working, SoundTurnedOffDropsTheResultsAndStopsTheStep) {
  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  // The first voice is finished and the second is under way, so switching off has both a result to
  // drop and a step to stop.
  fake.release();
  ASSERT_TRUE(started(2));
  ASSERT_EQ(heard, 1);
  auto off = studio.episode;
  off.sound->on = false;
  works->update(off);
  EXPECT_TRUE(works->made().empty());
  // One call for the first voice made, one for the results dropped.
  EXPECT_EQ(heard, 2) << "playback hears that the results went";
  ASSERT_TRUE(EpisodeTesting::until([&] { return fake.stopped() == 1; }));
  // With the sound off nothing is wanted, so the runner counts as ready with no results.
  ASSERT_TRUE(EpisodeTesting::until([&] { return works->ready(); }));
  EXPECT_EQ(works->state().kind, Kind::idle);
  settle();
  EXPECT_EQ(fake.started(), 2u);
}

TEST_F(Working, AFailedStepEndsTheRunAndTheSameEpisodeStartsNothing) {
  fake.fail(two);
  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  fake.release();
  // The second turn lets the failing voice reach its end, where the fake returns the error.
  fake.release();
  ASSERT_TRUE(state({Kind::failed, 0}));
  EXPECT_FALSE(works->ready());
  EXPECT_TRUE(works->made().contains(one.id)) << "earlier results stay";
  settle();
  EXPECT_EQ(fake.started(), 2u) << "later wants wait for another run";
  // The failure is remembered for these same wants. Without that, each update from an unrelated
  // edit would run the failing step again.
  works->update(studio.episode);
  settle();
  EXPECT_EQ(fake.started(), 2u);
  EXPECT_EQ(works->state().kind, Kind::failed);

  // Changed settings start a run again.
  auto other = studio.episode;
  other.sound->tone.amount = 900;
  works->update(other);
  ASSERT_TRUE(started(3));
}

TEST_F(Working, AReportAfterTheRunEndedChangesNothing) {
  // The making reports only after it was let go, by which time the run may have ended.
  fake.reporting({});
  works->update(studio.episode);
  // All three turns are given before the calls need them, so each making ends without waiting.
  for (int i = 0; i < 3; ++i) fake.release();
  ASSERT_TRUE(EpisodeTesting::until([&] { return works->ready(); }));
  EXPECT_EQ(works->state().kind, Kind::idle) << "no report came, and the state never read working";
}

TEST_F(Working, ClosingStopsTheStepAndNothingMoreIsMadeOrPublished) {
  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  // Closing asks the running step to stop but does not wait for it, hence the wait on the next
  // line.
  works->close();
  ASSERT_TRUE(EpisodeTesting::until([&] { return fake.stopped() == 1; }));
  settle();
  EXPECT_EQ(fake.started(), 1u);
  EXPECT_TRUE(works->made().empty());
  auto other = studio.episode;
  other.sound->tone.amount = 900;
  works->update(other);
  settle();
  EXPECT_EQ(fake.started(), 1u) << "a closed runner starts nothing";
  EXPECT_EQ(heard, 0);
}

TEST_F(Working, ReleasedDuringAStepTheStepIsStopped) {
  works->update(studio.episode);
  ASSERT_TRUE(started(1));
  // Destroying the runner must reach the worker's stop token, as nobody is left to release the
  // call.
  works.reset();
  ASSERT_TRUE(EpisodeTesting::until([&] { return fake.stopped() == 1; }));
  settle();
  EXPECT_EQ(fake.started(), 1u);
}

TEST(SoundWorksFiles, ANewRunnerRemovesOnlyHiddenPartFiles) {
  StudioTest::Studio studio;
  const auto sound = studio.package.url / "sound";
  std::filesystem::create_directories(sound);
  // Told apart from a finished file by its leading dot and its .part ending.
  const auto part = sound / ".s1-c0.caf.0f8e.part";
  const auto made = sound / "s1-c0.caf";
  std::ofstream(part) << "x";
  std::ofstream(made) << "x";
  // The sweep happens in the constructor: the part file is gone before update is ever called.
  SoundWorks works(studio.package);
  EXPECT_FALSE(std::filesystem::exists(part));
  EXPECT_TRUE(std::filesystem::exists(made));
}

TEST(SoundWorksFiles, ARebuiltFileOutsideThePackageIsNeverRead) {
  StudioTest::Studio studio;
  const auto voice = studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
  const auto outside = studio.dir.path / "elsewhere.caf";
  std::ofstream(outside) << "x";
  // The link lies inside the media folder but leads out of the package, so checking the path's
  // text alone would let it through.
  std::filesystem::create_symlink(outside, studio.package.media() / "linked.caf");
  // In order: a step up out of the package, an absolute path, a file that does not exist, the link
  // leading out, and a folder instead of a file.
  for (const std::string& path : {std::string("../elsewhere.caf"), outside.string(), std::string("media/none.caf"),
                                  std::string("media/linked.caf"), std::string("media")}) {
    auto sound = VezuveVor::StudioSound::standard();
    sound.rebuild = VezuveVor::StudioSound::Rebuild{{{voice.id.value, path}}, {}};
    studio.episode.sound = sound;
    const auto wants = SoundWorks::wanted(studio.episode, studio.package);
    // The voice is still wanted; only its rebuilt file is left out.
    ASSERT_EQ(wants.size(), 1u);
    EXPECT_FALSE(wants[0].rebuilt) << path;
  }
}

}  // namespace
