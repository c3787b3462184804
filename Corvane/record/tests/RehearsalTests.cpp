// Rehearsing a part on the engine's fake capture and a scripted recogniser: its phases, the
// reading, every refusal and every way out, and the private folder that exists only meanwhile.
#include "Rehearsal.hpp"

#include "Finished.hpp"
#include "RecordTesting.hpp"

#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Corvane;
using CorvaneTesting::finished;
using Phase = Rehearsal::Phase;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using RecordTesting::waitUntil;

// The whole text becomes one final result with a single run. An empty text adds no result at all,
// which stands for a recogniser that heard nothing.
StudioAudio::ScriptedSpeech saying(const std::string& text) {
  StudioAudio::ScriptedSpeech speech;
  if (!text.empty()) {
    StudioAudio::SpeechResult result;
    result.isFinal = true;
    result.runs.push_back({text, false, 0, 0});
    speech.script.push_back({0, result});
  }
  return speech;
}

// The fields are switches that the callbacks from input() read through `this` at each call. A test
// can therefore change one after its Rehearsal is made, and the fixture has to outlive the calls.
struct Rehearsing : ::testing::Test {
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path runtime = fs::temp_directory_path() / ("rehearsal-runtime-" + std::to_string(::getpid()));
  // Members are initialised before the constructor's body runs, so this holds the value from
  // before the variable is replaced.
  QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  std::shared_ptr<StudioAudio::ScriptedSpeech> speech =
      std::make_shared<StudioAudio::ScriptedSpeech>(saying("so you know we start with the news, you know"));
  int sources = 1;         // of the fake capture
  bool allowed = true;
  bool microphone = true;  // else the capture operation finds none
  std::optional<AudioCore::AudioError> refused;
  std::chrono::milliseconds transcribing{0};

  Rehearsing() {
    // A folder left by an earlier process with the same id would make folders() report entries
    // this test did not create.
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    qputenv("XDG_RUNTIME_DIR", runtime.string().c_str());
  }
  ~Rehearsing() override {
    qputenv("XDG_RUNTIME_DIR", before);
    fs::remove_all(runtime);
  }

  Rehearsal::Input input() {
    Rehearsal::Input input;
    input.allowed = [this]() -> QCoro::Task<bool> { co_return allowed; };
    input.capture = [this]() -> std::expected<std::optional<AudioCore::Capture>, AudioCore::AudioError> {
      // There are two ways to have no capture: an error when making it fails, and a successful but
      // empty optional when no microphone is found. The error is looked at first.
      if (refused) return std::unexpected(*refused);
      if (!microphone) return std::optional<AudioCore::Capture>();
      return std::optional<AudioCore::Capture>(AudioCore::Capture::fake(512, sources));
    };
    input.transcribe = [this](fs::path file, std::string language) -> QCoro::Task<std::optional<std::string>> {
      // The delay holds the rehearsal in its hearing phase, so a test can cancel or destroy it
      // there. At zero the coroutine does not suspend here.
      if (transcribing.count() > 0) co_await QCoro::sleepFor(transcribing);
      co_return StudioAudio::Dictation::transcribe(file, language, *speech);
    };
    return input;
  }

  // The rehearsal folders in the runtime folder now.
  std::vector<fs::path> folders() const {
    std::vector<fs::path> found;
    // The order of a directory listing is unspecified, so callers should rely on whether there are
    // entries and not on their positions.
    for (const auto& entry : fs::directory_iterator(runtime)) found.push_back(entry.path());
    return found;
  }
};

TEST_F(Rehearsing, ListensHearsAndReadsInAPrivateFolderGoneAfterwards) {
  Rehearsal rehearsal(input());
  EXPECT_EQ(rehearsal.phase(), Phase::off);
  std::vector<Phase> phases;
  // The phase is read inside the signal, so the list shows what a listener would see at each
  // change.
  QObject::connect(&rehearsal, &Rehearsal::phaseChanged, [&] { phases.push_back(rehearsal.phase()); });
  ASSERT_TRUE(finished(rehearsal.start()));
  EXPECT_EQ(rehearsal.phase(), Phase::listening);
  ASSERT_TRUE(rehearsal.folder());
  // The path is copied because folder() is empty once the rehearsal ends, and the test still has
  // to check that this folder is gone.
  const auto folder = *rehearsal.folder();
  EXPECT_EQ(folder.parent_path(), runtime) << "in the user's runtime folder, not the shared temporary one";
  const auto name = folder.filename().string();
  // The prefix is 18 characters long. Stopping here on a mismatch keeps substr(18) from throwing
  // on a shorter name.
  ASSERT_TRUE(name.starts_with("corvane-rehearsal-")) << name;
  EXPECT_FALSE(QUuid::fromString(QString::fromStdString(name.substr(18))).isNull()) << name;
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "mode 0700";
  EXPECT_TRUE(fs::exists(folder / "rehearsal.caf"));
  // The refused second start must leave the first one running: done() below still gets its
  // reading, and the phase list shows no extra change.
  EXPECT_FALSE(finished(rehearsal.start())) << "a second start while one runs";
  QTest::qWait(300);

  const auto heard = finished(rehearsal.done("en"));
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->said, "so you know we start with the news, you know");
  // At 48000 frames a second 4800 is a tenth of a second, well below the 300 ms waited, so a slow
  // machine still passes.
  EXPECT_GT(heard->reading.length, 4800) << "the frames the capture wrote";
  // The reading follows from the words and the length alone, so building it again from both must
  // give an equal one.
  EXPECT_EQ(heard->reading, VezuveVor::RehearsalReading(heard->said, heard->reading.length));
  // "so you know we start with the news, you know" has ten words, and the pair "you know" occurs
  // in it twice.
  EXPECT_EQ(heard->reading.words, 10);
  EXPECT_EQ(heard->reading.crutch, "you know");
  EXPECT_EQ(heard->reading.crutchCount, 2);
  EXPECT_EQ(phases, (std::vector{Phase::listening, Phase::hearing, Phase::off}));
  EXPECT_FALSE(rehearsal.folder());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(folders().empty());
  EXPECT_FALSE(finished(rehearsal.done("en"))) << "done without a running rehearsal";
}

TEST_F(Rehearsing, NothingHeardStillGivesTheRecordedLength) {
  for (const bool unreadable : {false, true}) {
    speech = std::make_shared<StudioAudio::ScriptedSpeech>(saying(""));
    speech->rate = unreadable ? 0 : 48000;  // no audio format: the transcription answers nothing
    Rehearsal rehearsal(input());
    ASSERT_TRUE(finished(rehearsal.start()));
    QTest::qWait(150);
    const auto heard = finished(rehearsal.done("tr"));
    ASSERT_TRUE(heard) << unreadable;
    EXPECT_EQ(heard->said, "");
    // The length comes from the recording, so it is there even when the recogniser gives no words.
    EXPECT_GT(heard->reading.length, 0);
    EXPECT_EQ(heard->reading.words, 0);
    EXPECT_FALSE(heard->reading.crutch);
    EXPECT_TRUE(folders().empty());
  }
}

TEST_F(Rehearsing, RefusedStartsLeaveNoFolder) {
  struct Case {
    const char* what;
    std::function<void(Rehearsing&)> set;
  } cases[] = {
      {"permission refused", [](Rehearsing& t) { t.allowed = false; }},
      {"no microphone", [](Rehearsing& t) { t.microphone = false; }},
      {"capture not made", [](Rehearsing& t) { t.refused = AudioCore::AudioError::device; }},
      {"capture not started", [](Rehearsing& t) { t.sources = 2; }},  // two sources, one take
  };
  for (const auto& each : cases) {
    // The cases share one fixture, so each switch goes back to its working value first and a case
    // fails for its own reason alone.
    allowed = true, microphone = true, refused.reset(), sources = 1;
    each.set(*this);
    Rehearsal rehearsal(input());
    // The spy is connected before the start, so a count of zero means the phase did not even leave
    // `off` for a moment.
    QSignalSpy changes(&rehearsal, &Rehearsal::phaseChanged);
    EXPECT_FALSE(finished(rehearsal.start())) << each.what;
    EXPECT_EQ(rehearsal.phase(), Phase::off) << each.what;
    EXPECT_EQ(changes.count(), 0) << each.what;
    EXPECT_FALSE(rehearsal.folder()) << each.what;
    EXPECT_TRUE(folders().empty()) << each.what;
  }
}

TEST_F(Rehearsing, CancelInEveryPhase) {
  Rehearsal rehearsal(input());
  QSignalSpy changes(&rehearsal, &Rehearsal::phaseChanged);
  rehearsal.cancel();
  EXPECT_EQ(changes.count(), 0) << "nothing runs: nothing changes";

  ASSERT_TRUE(finished(rehearsal.start()));
  const auto listening = *rehearsal.folder();
  // The phase and folder() change within the call, but the files go later, once the capture has
  // stopped. That is why the removal is waited for.
  rehearsal.cancel();
  EXPECT_EQ(rehearsal.phase(), Phase::off) << "at once";
  EXPECT_FALSE(rehearsal.folder());
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(listening); })) << "removed after the capture stopped";

  // The running object picks this up although it was made earlier, because the callback reads the
  // field when transcription begins.
  transcribing = 300ms;
  ASSERT_TRUE(finished(rehearsal.start()));
  const auto hearing = *rehearsal.folder();
  QTest::qWait(100);
  // The task runs up to its first wait before done() returns, so the phase is already `hearing`.
  // It is kept unfinished to be cancelled midway.
  auto answer = rehearsal.done("en");
  EXPECT_EQ(rehearsal.phase(), Phase::hearing);
  rehearsal.cancel();
  EXPECT_EQ(rehearsal.phase(), Phase::off);
  // A new rehearsal begun meanwhile is not ended by the cancelled one's answer.
  ASSERT_TRUE(finished(rehearsal.start()));
  const auto next = *rehearsal.folder();
  // Waiting for the old task runs it to its end while the new rehearsal listens, and the next
  // lines check that it touched neither the new phase nor the new folder.
  EXPECT_FALSE(finished(std::move(answer))) << "a cancelled rehearsal gives no reading";
  EXPECT_EQ(rehearsal.phase(), Phase::listening);
  EXPECT_TRUE(waitUntil([&] { return !fs::exists(hearing); }));
  EXPECT_TRUE(fs::exists(next));
  rehearsal.cancel();
  EXPECT_TRUE(waitUntil([&] { return folders().empty(); }));
}

TEST_F(Rehearsing, TheModelGoingAwayRemovesTheFolder) {
  auto rehearsal = std::make_unique<Rehearsal>(input());
  ASSERT_TRUE(finished(rehearsal->start()));
  const auto listening = *rehearsal->folder();
  // Unlike cancel(), destruction removes the folder before it returns: no event loop runs between
  // this line and the check.
  rehearsal.reset();
  EXPECT_FALSE(fs::exists(listening)) << "gone with the model, while listening";

  transcribing = 300ms;
  rehearsal = std::make_unique<Rehearsal>(input());
  ASSERT_TRUE(finished(rehearsal->start()));
  const auto hearing = *rehearsal->folder();
  // This task outlives the object that made it, so after its delay it must end with no reading and
  // without using that object.
  auto answer = rehearsal->done("en");
  rehearsal.reset();
  EXPECT_FALSE(fs::exists(hearing)) << "gone with the model, while hearing";
  EXPECT_FALSE(finished(std::move(answer)));
  EXPECT_TRUE(folders().empty());
}

TEST(RehearsalMicrophone, RememberedThenDefaultThenBuiltIn) {
  using AudioCore::AudioDevice;
  auto device = [](std::string uid, bool isDefault, bool bluetooth, bool builtIn) {
    AudioDevice each;
    each.uid = std::move(uid);
    each.inputChannels = 2;
    each.isDefaultInput = isDefault;
    each.isBluetooth = bluetooth;
    each.isBuiltIn = builtIn;
    return each;
  };
  const auto usb = device("usb", true, false, false), headset = device("headset", true, true, false),
             laptop = device("laptop", false, false, true), other = device("other", false, false, false),
             rig = device(AudioCore::InputRig::uidPrefix + "1", false, false, true);
  // Channel 1 shows that the remembered channel is handed on, since the cases that fall back to a
  // default or built-in device expect 0.
  const RecordSource remembered{QUuid::createUuid(), std::nullopt, RecordSource::Device{"laptop", 1, true}, "Laptop"};
  // This source names a device that no case lists. It comes first in the first case, so the search
  // must pass over it and go on to the next source.
  const RecordSource absent{QUuid::createUuid(), std::nullopt, RecordSource::Device{"gone", 0, false}, "Gone"};
  using Chosen = std::optional<std::pair<std::string, std::int64_t>>;
  // The order under test is a remembered device that is present, then the default input unless it
  // is Bluetooth, then a built-in one. The rig's device is marked built in, so by that last step
  // it would be chosen if its uid prefix did not rule it out.
  struct Case {
    const char* what;
    std::vector<RecordSource> sources;
    std::vector<AudioDevice> devices;
    Chosen chosen;
  } cases[] = {
      {"a remembered device present, its channel", {absent, remembered}, {usb, laptop}, std::pair{"laptop", 1}},
      {"no remembered one present: the default", {absent}, {laptop, usb}, std::pair{"usb", 0}},
      {"a Bluetooth default: the built-in one", {}, {headset, laptop}, std::pair{"laptop", 0}},
      {"a Bluetooth default and nothing built in", {}, {headset, other}, std::nullopt},
      {"neither default nor built in", {}, {other}, std::nullopt},
      {"the studio's own inputs are never microphones", {}, {rig}, std::nullopt},
  };
  for (const auto& each : cases) EXPECT_EQ(Rehearsal::microphone(each.sources, each.devices), each.chosen) << each.what;
}

}  // namespace
