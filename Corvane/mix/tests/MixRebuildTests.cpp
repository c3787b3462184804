// The hosted voice rebuild against a fake service on 127.0.0.1: the original voice is a 440 Hz
// tone under spoken words, the "rebuilt" one the same words over 880 Hz with one word changed,
// so ffmpeg tells at any spot which one plays. The failures of the service, the word check that
// saves nothing it could not check, new file names per job, cancelling, and the card's states.
#include "Events.hpp"
#include "EventRecorder.hpp"
#include "MixFixture.hpp"
#include "RebuildFake.hpp"
#include "Transfer.hpp"

#include "StudioAudio/export/EpisodeExport.hpp"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

using namespace Corvane;
using namespace MixTesting;
using namespace Qt::StringLiterals;
using Phase = MixData::RebuildPhase::Kind;
namespace fs = std::filesystem;

namespace {

// The tests' names for what RebuildStudio holds are references into it, so `studio` has to stay
// the first member. `open` is declared last and so is released first, while the package folder in
// `studio` still exists.
struct Rebuilding : ::testing::Test {
  RebuildStudio studio;
  MixEpisode& fixture = studio.fixture;
  std::shared_ptr<RebuildFake>& service = studio.service;
  VezuveVor::EntityID& source = studio.source;
  std::shared_ptr<OpenEpisode> open;

  // A skip or a failed ASSERT here keeps the test body from running, but googletest still calls
  // TearDown, so the loopback switch is put back in either case.
  void SetUp() override {
    if (studio.toolsMissing) GTEST_SKIP() << "espeak-ng, sox or python3 is missing";
    ASSERT_TRUE(studio.ready()) << studio.notReady;
    Transfer::allowLoopbackHttp(true);
    // The recorder is shared by the whole program. Emptied here, it cannot give lastFailureReason
    // an event from an earlier test.
    Events::recorder().clear();
  }
  void TearDown() override { Transfer::allowLoopbackHttp(false); }

  // Keeps the newly opened episode in `open` as well as returning it, so a test can compare and
  // undo the same document that its model works on. Each call replaces the one before.
  std::shared_ptr<OpenEpisode> opened(bool withTranscript = true) { return open = studio.open(withTranscript); }
  MixData::Work work(std::shared_ptr<RebuildService> rebuild = {}) { return studio.work(std::move(rebuild)); }
  // Runs the event loop for up to 60 seconds until the job is neither uploading nor working. Idle,
  // confirm and failed all count as settled, so callers check afterwards which one it was, and it
  // means something only once startRebuild has moved the phase.
  static bool settled(MixData& mix) {
    return QTest::qWaitFor(
        [&] { return mix.rebuildPhase().kind != Phase::uploading && mix.rebuildPhase().kind != Phase::working; }, 60000);
  }
  // Searches from the newest event back, so with several failures recorded in one test the latest
  // one answers. Empty when no rebuild has failed.
  QString lastFailureReason() const {
    for (auto event = Events::recorder().events().rbegin(); event != Events::recorder().events().rend(); ++event)
      if (event->name == u"rebuild_failed"_s) return event->properties.value(u"reason"_s).toString();
    return {};
  }
};

TEST_F(Rebuilding, EachFailureOfTheServiceSaysWhyAndChangesNothing) {
  struct Case {
    const char* name;
    // What the fake service is told to do differently in this case; empty leaves it behaving
    // normally.
    QJsonObject switches;
    // Whether the episode is opened with a transcript of its own, which the word check needs
    // beside the rebuilt one.
    bool transcript;
    QString message;
    // The reason in the recorded event. It can be finer than the message: both refusals show the
    // same text, but one records "refused" and the other the service's own "busy".
    QString reason;
  };
  // The last three cases reach the same word check failure from different sides: the rebuilt
  // transcript does not come, comes without its content, or the episode has none to compare with.
  const Case cases[] = {
      {"refused", {{u"refuse"_s, true}}, true, u"Could not start this job right now. Try again in a moment."_s, u"refused"_s},
      {"refused with a reason", {{u"refuse"_s, true}, {u"refusal"_s, u"busy"_s}}, true,
       u"Could not start this job right now. Try again in a moment."_s, u"busy"_s},
      {"upload 403", {{u"upload"_s, 403}}, true, u"Could not upload the voice recording."_s, u"upload"_s},
      {"done at start", {{u"startState"_s, u"done"_s}}, true, u"Rebuild failed. Try again."_s, u"failed"_s},
      {"timeout", {{u"failure"_s, u"timeout"_s}}, true, u"Rebuild took too long and was stopped."_s, u"timeout"_s},
      {"unconfigured", {{u"failure"_s, u"provider_unconfigured"_s}}, true,
       u"Cloud Rebuild isn't configured on the server yet."_s, u"provider_unconfigured"_s},
      {"stuck", {{u"stuck"_s, true}}, true, u"Rebuild failed. Try again."_s, u"failed"_s},
      {"audio 500", {{u"audio"_s, 500}}, true, u"Could not download the rebuilt audio. Try again."_s, u"download"_s},
      {"transcript 204", {{u"transcript"_s, 204}}, true,
       u"Rebuild couldn't check every word, so nothing was changed. Make this episode's transcript, then try again."_s,
       u"wordcheck"_s},
      {"no rebuilt transcript", {{u"noTranscript"_s, true}}, true,
       u"Rebuild couldn't check every word, so nothing was changed. Make this episode's transcript, then try again."_s,
       u"wordcheck"_s},
      {"no episode transcript", {}, false,
       u"Rebuild couldn't check every word, so nothing was changed. Make this episode's transcript, then try again."_s,
       u"wordcheck"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset comes before the new switches, so no case inherits the last one's failure and the call
    // counts below belong to this case alone.
    service->reset();
    service->control(c.switches);
    MixData mix(opened(c.transcript), {}, work());
    // A copy of the whole document, so the comparison after the failure catches a change in any
    // part of it, not just in the sound settings.
    const auto before = open->episode();
    mix.startRebuild();
    // The phase changes inside startRebuild, before the event loop runs. Without that, settled
    // would see the idle phase and return at once.
    EXPECT_EQ(mix.rebuildPhase().kind, Phase::uploading);
    ASSERT_TRUE(settled(mix));
    EXPECT_EQ(mix.rebuildPhase().kind, Phase::failed);
    EXPECT_EQ(mix.rebuildPhase().message, c.message);
    EXPECT_EQ(lastFailureReason(), c.reason);
    EXPECT_EQ(open->episode(), before) << "the episode is unchanged";
    EXPECT_FALSE(mix.activeRebuildJobId());
    if (c.switches.contains(u"upload"_s)) {
      EXPECT_EQ(service->called("cancel"), 1) << "a refused upload cancels its job";
    }
    if (c.switches.contains(u"stuck"_s)) {
      EXPECT_EQ(service->called("get"), 4) << "as many looks as allowed, no more";
    }
  }
  // No switch can make the fake unreachable, so this failure gets a service object of its own and
  // stands outside the table.
  MixData unreachable(opened(), {}, work(RebuildFake::unreachable()));
  unreachable.startRebuild();
  ASSERT_TRUE(settled(unreachable));
  EXPECT_EQ(unreachable.rebuildPhase().message, u"Could not reach Corvane for Rebuild. Try again in a moment."_s);
  EXPECT_EQ(lastFailureReason(), u"network"_s);
}

TEST_F(Rebuilding, TheRebuiltVoiceIsGuardedSavedAsCafUnderANewNameAndUndone) {
  MixData mix(opened(), {}, work());
  // Asking only moves the phase to confirm; the job itself begins with startRebuild.
  mix.askRebuild();
  EXPECT_EQ(mix.rebuildPhase(), (MixData::RebuildPhase{Phase::confirm, 1, {}}));
  mix.startRebuild();
  ASSERT_TRUE(settled(mix));
  // A job that lands ends in idle and one that fails ends in failed, so idle after settling means
  // the rebuilt voice was taken over.
  ASSERT_EQ(mix.rebuildPhase().kind, Phase::idle) << mix.rebuildPhase().message.toStdString();
  const auto sound = open->episode().sound;
  ASSERT_TRUE(sound && sound->on && sound->rebuild);
  // The fake changes a single word, so exactly one spot differs between the two transcripts and
  // keeps the original recording.
  ASSERT_EQ(sound->rebuild->guarded.size(), 1u);
  const auto& spot = sound->rebuild->guarded.front();
  EXPECT_EQ(spot.original, "four");
  EXPECT_EQ(spot.rebuilt, "seven");
  EXPECT_TRUE(mix.after());
  EXPECT_EQ(service->calls().value(u"upload"_s).toInt(), 1);
  // The finished job is one undo step and carries the same title as other Studio sound changes.
  EXPECT_EQ(open->undoTitle().value_or(QString()), u"Undo Studio Sound"_s);

  // Files are kept by source id, with paths relative to the package. The part after the last dash
  // is what differs from job to job, so it is not compared here.
  const std::string first = sound->rebuild->files.at(source.value);
  EXPECT_TRUE(first.starts_with("sound/rebuild-" + source.value + "-") && first.ends_with(".caf")) << first;
  const fs::path saved = fixture.package.url / first;
  const std::string probe = run("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -show_entries "
                                "format=format_name -of default=nw=1 " + StudioTest::quoted(saved));
  // Matching "pcm_f32" without its ending accepts 32-bit float samples in either byte order.
  EXPECT_NE(probe.find("codec_name=pcm_f32"), std::string::npos) << probe;
  EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
  EXPECT_NE(probe.find("format_name=caf"), std::string::npos) << probe;
  // 880 Hz (rebuilt) outside the spot, 440 Hz (the original) inside it.
  const double inside = double(spot.start + spot.end) / 2.0 / 48000.0;
  EXPECT_EQ(toneAt(saved, inside - 0.1, 0.2), 440);
  EXPECT_EQ(toneAt(saved, 1.0, 0.5), 880);
  EXPECT_EQ(toneAt(saved, 5.2, 0.5), 880);

  // The export plays the rebuilt voice; after Undo, the original again.
  const fs::path exported = fixture.dir.path / "rebuilt.wav";
  ASSERT_TRUE(StudioAudio::exportEpisode(open->episode(), open->package(), open->activity(), exported,
                                         StudioAudio::ExportFormat::wav));
  EXPECT_EQ(toneAt(exported, 1.0, 0.5), 880);
  open->undo();
  // Undo may take away the rebuild alone or the sound settings with it; both mean that the rebuilt
  // voice is gone.
  EXPECT_FALSE(open->episode().sound && open->episode().sound->rebuild);
  const fs::path undone = fixture.dir.path / "undone.wav";
  ASSERT_TRUE(StudioAudio::exportEpisode(open->episode(), open->package(), open->activity(), undone,
                                         StudioAudio::ExportFormat::wav));
  EXPECT_EQ(toneAt(undone, 1.0, 0.5), 440);
  // Brings the first rebuild back, so the second job starts from an episode that already has one
  // and could overwrite its file.
  open->redo();

  // A second job writes a file of its own: the older record's file stays as it was.
  mix.startRebuild();
  ASSERT_TRUE(settled(mix));
  const std::string second = open->episode().sound->rebuild->files.at(source.value);
  EXPECT_NE(second, first);
  EXPECT_TRUE(fs::exists(saved));
  // Unlike the episode's undo, this takes the rebuild out of the current settings and leaves the
  // Studio sound settings themselves in place, which is why `sound` is still read here.
  mix.undoRebuild();
  EXPECT_FALSE(open->episode().sound->rebuild);
  EXPECT_EQ(mix.rebuildPhase().kind, Phase::idle);
  // Undo and redo can bring back a record that names this file, so the file has to outlast the
  // setting.
  EXPECT_TRUE(fs::exists(fixture.package.url / second)) << "the rebuilt files stay in the package";
}

TEST_F(Rebuilding, ACancelledJobIsFinalWhateverArrivesLate) {
  // Slows the job down so that it is still working when it is cancelled, with answers left to
  // arrive afterwards.
  service->control({{u"getsToDone"_s, 3}, {u"hold"_s, 0.3}});
  MixData mix(opened(), {}, work());
  const auto before = open->episode();
  mix.startRebuild();
  // Waiting for working rather than uploading makes sure there is a job id for the cancel to name.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mix.rebuildPhase().kind == Phase::working; }, 30000));
  ASSERT_TRUE(mix.activeRebuildJobId());
  mix.cancelRebuild();
  // Checked without running the event loop: cancelling clears the phase and the id at once and
  // does not wait for the service to answer.
  EXPECT_EQ(mix.rebuildPhase().kind, Phase::idle);
  EXPECT_FALSE(mix.activeRebuildJobId());
  // Runs the event loop long enough for late answers to come in; one that was still obeyed would
  // show in the phase or in the episode.
  QTest::qWait(1500);
  EXPECT_EQ(service->called("cancel"), 1);
  EXPECT_EQ(mix.rebuildPhase().kind, Phase::idle) << "the cancelled job changes nothing after";
  EXPECT_EQ(open->episode(), before);

  // A new job right after runs alone and is the one that lands.
  service->control({});
  // Started, cancelled and started again with no event loop in between, so answers to the first
  // job can arrive while the second is running and must not be taken for its own.
  mix.startRebuild();
  mix.cancelRebuild();
  mix.startRebuild();
  ASSERT_TRUE(settled(mix));
  EXPECT_EQ(mix.rebuildPhase().kind, Phase::idle);
  ASSERT_TRUE(open->episode().sound && open->episode().sound->rebuild);
  EXPECT_EQ(open->undoTitle().value_or(QString()), u"Undo Studio Sound"_s);
  open->undo();
  // A single undo gets back to the copy from before. Had the cancelled job landed too, a second
  // step would still be left.
  EXPECT_EQ(open->episode(), before) << "one step for the one job that finished";

  // A model that goes mid-job (the episode closed) leaves the episode alone.
  service->control({{u"getsToDone"_s, 3}, {u"hold"_s, 0.3}});
  // Held by pointer so that the model can be destroyed in the middle of its job while the episode
  // stays open to be checked.
  auto going = std::make_unique<MixData>(open, MixData::Start{}, work());
  going->startRebuild();
  ASSERT_TRUE(QTest::qWaitFor([&] { return going->rebuildPhase().kind == Phase::working; }, 30000));
  going.reset();
  QTest::qWait(1500);
  EXPECT_EQ(open->episode(), before);
}

TEST(MixRebuildModel, MinutesTimesAndTheCardsStates) {
  MixEpisode fixture(2);
  EXPECT_EQ(MixData::voiceMinutes(fixture.episode), 1) << "no voice at all asks for one minute";
  fixture.silentTake(0, 30 * 48000);
  EXPECT_EQ(MixData::voiceMinutes(fixture.episode), 1);
  fixture.silentTake(1, 59 * 48000);
  // 30 and 59 seconds add up to 89, or 1.48 minutes. Rounding to the nearest would give 1, so this
  // shows that a started minute counts whole.
  EXPECT_EQ(MixData::voiceMinutes(fixture.episode), 2) << "89 seconds";

  VezuveVor::StudioSound sound = VezuveVor::StudioSound::standard();
  VezuveVor::StudioSound::Rebuild rebuild;
  const auto id = fixture.episode.sources.front().id;
  // Six spots of one second each, starting at 12, 22, 32, 42, 52 and 62 seconds.
  for (int i = 0; i < 6; ++i) rebuild.guarded.push_back({id, 48000 * (10 * i + 12), 48000 * (10 * i + 13), "a", "b"});
  fixture.episode.sound = sound;
  MixData off(fixture.open());
  auto card = off.card();
  EXPECT_TRUE(card[u"on"_s].toBool());
  EXPECT_FALSE(card[u"rebuilt"_s].toBool());
  EXPECT_EQ(card[u"footText"_s], u"Runs on this computer"_s);
  EXPECT_TRUE(card[u"rebuildEnabled"_s].toBool());
  EXPECT_EQ(card[u"chips"_s].toList().size(), 2);
  EXPECT_EQ(off.guardedTimesText(), QString());

  sound.rebuild = rebuild;
  fixture.episode.sound = sound;
  MixData rebuilt(fixture.open());
  card = rebuilt.card();
  // The spots at 0:52 and 1:02 are left out of the text, while the title below still counts all
  // six.
  EXPECT_EQ(rebuilt.guardedTimesText(), u"0:12, 0:22, 0:32, and 0:42"_s) << "the first four";
  EXPECT_EQ(card[u"wordCheckTitle"_s], u"6 spots keep your original recording"_s);
  EXPECT_EQ(card[u"wordCheckFill"_s], u"warningSoft"_s);
  EXPECT_EQ(card[u"footText"_s], u"Rebuilt in the cloud"_s);
  rebuilt.askRebuild();
  EXPECT_EQ(rebuilt.card()[u"line"_s], u"Rebuild 2 minutes of voice in the cloud?"_s);
  // No job has started yet at the confirm step, so cancelling just returns the card to idle.
  rebuilt.cancelRebuild();
  EXPECT_EQ(rebuilt.card()[u"phase"_s], u"idle"_s);

  // The switch: one step on, the strength for all voices committed once.
  fixture.episode.sound.reset();
  MixData plain(fixture.open());
  EXPECT_FALSE(plain.soundSwitch()[u"on"_s].toBool());
  plain.toggleStudioSound();
  EXPECT_TRUE(plain.soundSwitch()[u"on"_s].toBool());
  EXPECT_EQ(plain.episode()->undoTitle().value_or(QString()), u"Undo Studio Sound"_s);
  plain.setStrengthForAll(73);
  EXPECT_EQ(plain.soundSwitch()[u"strength"_s].toInt(), 73);
  plain.episode()->undo();
  // 70 is the strength the switch came on with. Getting it back with one undo shows that switching
  // on and setting the strength are separate steps.
  EXPECT_EQ(plain.soundSwitch()[u"strength"_s].toInt(), 70);
  plain.episode()->undo();
  EXPECT_FALSE(plain.episode()->episode().sound) << "undoing the first change leaves no settings";
  const auto track = QString::fromStdString(fixture.track(1).id.value);
  plain.pickVoice(track);
  EXPECT_EQ(plain.strengthLabel(), u"Strength, picked voice"_s);
  // Picking the voice that is already picked lets it go, and the strength applies to all voices
  // again.
  plain.pickVoice(track);
  EXPECT_EQ(plain.strengthLabel(), u"Strength, all voices"_s);
}

}  // namespace
