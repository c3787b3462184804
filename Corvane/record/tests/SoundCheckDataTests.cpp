// The sound check's model on a fake input and clock: picking the microphone, the meter's opening
// rules, the check's phases, the quiet listening and the voice gate, the sentence's end (by the
// clock when the ticks come late) and the 15 s cap, a lost device, permission refused, leaving
// during each phase, the private folder that goes with every check, and the result kept with the
// show setup and its microphone remembered.
#include "SoundCheckData.hpp"

#include "FakeSoundCheck.hpp"
#include "RecordTesting.hpp"
#include "StudioSetup.hpp"
#include "StudioTestSupport.hpp"

#include <QCoroTimer>
#include <QSettings>
#include <gtest/gtest.h>

using namespace Corvane;
using CheckPhase = SoundCheckModel::Phase;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using AudioCore::AudioDevice;

namespace {

using RecordTesting::waitUntil;
using Clock = std::chrono::steady_clock;

// What the fake microphone and clock share: the time, the level heard at each moment, and what
// was asked of the capture.
struct CheckRig {
  Clock::time_point now{};
  Clock::time_point started{};
  std::function<double(double seconds)> level = [](double) { return -60.0; };  // dB at seconds since start
  std::optional<double> lostAfter;  // seconds since the start
  std::optional<double> holdAt;     // the clock stands still from here (seconds since the start)
  int lateness = 1;                 // each wait takes this many times its span (a busy machine)
  int made = 0, opened = 0, starts = 0, stops = 0;
  bool failMake = false;
  std::vector<fs::path> files;
  double since() const { return std::chrono::duration<double>(now - started).count(); }
};

class CheckMic : public SoundCheckData::Microphone {
 public:
  explicit CheckMic(std::shared_ptr<CheckRig> rig) : rig_(std::move(rig)) {}
  void open() override { ++rig_->opened; }
  std::expected<void, AudioCore::AudioError> start(const fs::path& audio, const fs::path&) override {
    ++rig_->starts;
    rig_->started = rig_->now;
    rig_->files.push_back(audio);
    return {};
  }
  std::expected<void, AudioCore::AudioError> stop() override {
    ++rig_->stops;
    return {};
  }
  AudioCore::CaptureState state() const override {
    AudioCore::CaptureState state;
    const double at = rig_->since();
    state.recording = true;
    state.framesWritten = std::int64_t(at * 48000);
    state.deviceLost = rig_->lostAfter && at >= *rig_->lostAfter;
    state.levels = {float(std::pow(10.0, rig_->level(at) / 20))};
    return state;
  }

 private:
  std::shared_ptr<CheckRig> rig_;
};

struct Checking : ::testing::Test {
  StudioTest::TempDir dir;
  QSettings defaults{QString::fromStdString((dir.path / "defaults.ini").string()), QSettings::IniFormat};
  StudioSetup setup{QString::fromStdString((dir.path / "library").string()), &defaults};
  std::shared_ptr<CheckRig> rig = std::make_shared<CheckRig>();
  std::vector<AudioDevice> devices = {microphone("usb-1", "Desk mic", AudioDevice::Connection::usb, 48000),
                                      microphone("built-in", "Laptop", AudioDevice::Connection::builtIn, 48000)};
  bool allowed = true;
  bool allowedAlready = true;
  int asked = 0;
  std::vector<std::string> remembered;
  struct Read {
    fs::path file;
    std::int64_t settle, quiet;
    std::string mic, name;
  };
  std::vector<Read> reads;
  fs::path place = dir.path / "runtime";
  std::unique_ptr<SoundCheckData> data;

  Checking() { devices[0].isDefaultInput = true; }

  SoundCheckData::Input input() {
    SoundCheckData::Input in;
    in.devices = [this] { return devices; };
    in.allowed = [this]() -> QCoro::Task<bool> {
      ++asked;
      co_return allowed;
    };
    in.allowedAlready = [this] { return allowedAlready; };
    in.capture = [this](const AudioDevice&)
        -> std::expected<std::shared_ptr<SoundCheckData::Microphone>, AudioCore::AudioError> {
      if (rig->failMake) return std::unexpected(AudioCore::AudioError::device);
      ++rig->made;
      return std::make_shared<CheckMic>(rig);
    };
    in.record = [this](const AudioDevice& device) { remembered.push_back(device.uid); };
    in.read = [this](const fs::path& file, std::int64_t settle, std::int64_t quiet, const std::string& mic,
                     const std::string& name, std::stop_token) -> std::expected<VezuveVor::SoundCheck,
                                                                                StudioAudio::SoundCheckError> {
      reads.push_back({file, settle, quiet, mic, name});
      return VezuveVor::SoundCheck{mic, name, -58.0, 0, -20.0, -6.0, 2.0, 0};
    };
    in.place = [this] { return place; };
    in.now = [this] { return rig->now; };
    // Fake time: each wait moves the clock on at once, and lets the event loop run.
    in.sleep = [this](std::chrono::milliseconds span) -> QCoro::Task<> {
      if (!rig->holdAt || rig->starts == 0 || rig->since() < *rig->holdAt) rig->now += span * rig->lateness;
      co_await QCoro::sleepFor(rig->holdAt ? 1ms : 0ms);
    };
    return in;
  }
  // Each phase entered, with the seconds since the recording started.
  std::vector<std::pair<CheckPhase, double>> log;
  void make() {
    data = std::make_unique<SoundCheckData>(&setup, input());
    log.clear();
    QObject::connect(data.get(), &SoundCheckModel::phaseChanged,
                     [this] { log.emplace_back(data->currentPhase(), rig->since()); });
    data->appear();
  }
  std::optional<double> entered(CheckPhase phase, int nth = 1) const {
    for (const auto& [at, seconds] : log)
      if (at == phase && --nth == 0) return seconds;
    return std::nullopt;
  }
  bool until(CheckPhase phase) {
    return waitUntil([&] { return data->currentPhase() == phase; }, 20000);
  }
  // Seconds of fake time since the recording started.
  double elapsed() const { return rig->since(); }
  bool folderLeft() const {
    std::error_code error;
    return fs::exists(place, error) && !fs::is_empty(place, error);
  }
};

TEST_F(Checking, TheMicrophoneIsTheStoredOneElseTheDefaultElseBuiltInElseTheFirst) {
  struct Case {
    std::vector<AudioDevice> devices;
    std::optional<std::string> stored;
    std::optional<std::string> mic;
  };
  auto bluetooth = microphone("bt", "Headset", AudioDevice::Connection::bluetooth, 48000, true);
  bluetooth.isDefaultInput = true;
  auto usb = microphone("usb-1", "Desk mic", AudioDevice::Connection::usb, 48000);
  auto usbDefault = usb;
  usbDefault.isDefaultInput = true;
  const auto builtIn = microphone("built-in", "Laptop", AudioDevice::Connection::builtIn, 48000);
  const std::vector<Case> cases = {
      {{usbDefault, builtIn}, std::string("built-in"), std::string("built-in")},
      {{usbDefault, builtIn}, std::string("gone"), std::string("usb-1")},
      {{bluetooth, builtIn}, std::nullopt, std::string("built-in")},
      {{bluetooth, usb}, std::nullopt, std::string("bt")},
      {{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    devices = c.devices;
    if (c.stored) setup.keep(VezuveVor::SoundCheck{*c.stored, "x", -60.0, 0, -20.0, -6.0, 2.0, 0});
    make();
    EXPECT_EQ(data->mic(), c.mic) << (c.mic ? *c.mic : "none");
  }
  // No device: no meter, and listening does nothing.
  EXPECT_FALSE(data->holdsCapture());
  data->listen();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(data->currentPhase(), CheckPhase::ready);
}

// The sound check opened again (from Settings) after one that heard a voice shows its step done;
// one that heard nobody leaves it open.
TEST_F(Checking, AKeptCheckThatHeardAVoiceTicksTheStepWhenOpenedAgain) {
  devices = {microphone("usb-1", "Desk mic", AudioDevice::Connection::usb, 48000)};
  make();
  EXPECT_FALSE(data->heardVoice());
  setup.keep(VezuveVor::SoundCheck{"usb-1", "Desk mic", -60.0, 0, -20.0, -6.0, 3.0, 0});
  make();
  EXPECT_EQ(data->currentPhase(), CheckPhase::ready);
  EXPECT_TRUE(data->heardVoice());
  setup.keep(VezuveVor::SoundCheck{"usb-1", "Desk mic", -60.0, 0, std::nullopt, std::nullopt, 0.0, 0});
  make();
  EXPECT_FALSE(data->heardVoice());
}

TEST_F(Checking, TheMeterNeverOpensABluetoothMicrophoneOrAsksForPermission) {
  allowedAlready = false;
  make();
  EXPECT_FALSE(data->holdsCapture()) << "permission not yet given: no meter";
  EXPECT_EQ(asked, 0);

  allowedAlready = true;
  devices = {microphone("bt", "Headset", AudioDevice::Connection::bluetooth, 48000, true)};
  make();
  EXPECT_EQ(data->mic(), std::string("bt"));
  EXPECT_FALSE(data->holdsCapture()) << "a Bluetooth microphone is not opened for the meter";

  devices = {microphone("usb-1", "Desk mic", AudioDevice::Connection::usb, 48000),
             microphone("built-in", "Laptop", AudioDevice::Connection::builtIn, 48000)};
  make();
  ASSERT_TRUE(data->holdsCapture());
  EXPECT_EQ(rig->opened, 1);
  ASSERT_TRUE(data->inputLevel().has_value());
  EXPECT_NEAR(*data->inputLevel(), -60, 0.01);
  EXPECT_EQ(data->mic(), std::string("built-in")) << "no default input: the built-in one";
  // Choosing the chosen one changes nothing and keeps the meter; another opens its own.
  data->choose(devices[1]);
  EXPECT_EQ(rig->made, 1);
  data->choose(devices[0]);
  EXPECT_EQ(data->mic(), std::string("usb-1"));
  EXPECT_EQ(rig->made, 2);
}

TEST_F(Checking, ACheckHearsTheRoomThenTheSentenceAndKeepsTheResult) {
  // Ten seconds of room at -60 dB, then a second of voice at -20 dB, then silence.
  rig->level = [](double at) { return at >= 10.5 && at < 11.5 ? -20.0 : -60.0; };
  rig->holdAt = 5;
  make();
  data->listen();
  ASSERT_TRUE(waitUntil([&] { return elapsed() >= 5; }));
  EXPECT_EQ(data->currentPhase(), CheckPhase::quiet);
  ASSERT_TRUE(data->folder().has_value());
  EXPECT_EQ(fs::status(*data->folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(data->folder()->filename().string().starts_with("corvane-soundcheck-"));
  rig->holdAt.reset();
  ASSERT_TRUE(until(CheckPhase::measured));
  ASSERT_TRUE(entered(CheckPhase::speaking));
  EXPECT_NEAR(*entered(CheckPhase::speaking), 10, 0.06) << "ten seconds of quiet";
  // Enough voice, then 1.2 s of silence: over at 12.7 s.
  EXPECT_NEAR(*entered(CheckPhase::measured), 12.7, 0.06);

  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].settle, 24000);
  EXPECT_NEAR(double(reads[0].quiet), 480000, 48000 * 0.06);
  EXPECT_EQ(reads[0].mic, "usb-1");
  EXPECT_EQ(reads[0].name, "Desk mic");
  EXPECT_EQ(reads[0].file.filename(), "check.caf");
  ASSERT_TRUE(data->result().has_value());
  ASSERT_TRUE(setup.soundCheck().has_value());
  EXPECT_EQ(*setup.soundCheck(), *data->result()) << "kept with the show setup";
  EXPECT_EQ(remembered, std::vector<std::string>{"usb-1"});
  EXPECT_EQ(rig->stops, 1);
  EXPECT_FALSE(folderLeft()) << "the folder goes with the check";
  EXPECT_TRUE(data->holdsCapture()) << "the stopped capture stays for the meter";

  // A second check reuses the held capture and records into a new folder.
  const int made = rig->made;
  data->listen();
  ASSERT_TRUE(waitUntil([&] { return entered(CheckPhase::measured, 2).has_value(); }, 20000));
  EXPECT_EQ(rig->made, made);
  ASSERT_EQ(rig->files.size(), 2u);
  EXPECT_NE(rig->files[0].parent_path(), rig->files[1].parent_path());
}

TEST_F(Checking, ASilentSpeakerIsMeasuredAfterFifteenSeconds) {
  make();
  data->listen();
  ASSERT_TRUE(until(CheckPhase::measured));
  EXPECT_NEAR(*entered(CheckPhase::measured), 25, 0.06) << "10 s of quiet and the full 15 s";
}

TEST_F(Checking, APauseShorterThanTheSilenceDoesNotEndTheSentence) {
  // 0.6 s of voice, a pause of 1 s, 0.5 s of voice again, then silence.
  rig->level = [](double at) {
    const bool voice = (at > 10 && at <= 10.6 + 1e-9) || (at > 11.6 && at <= 12.1 + 1e-9);
    return voice ? -20.0 : -60.0;
  };
  make();
  data->listen();
  ASSERT_TRUE(until(CheckPhase::measured));
  EXPECT_NEAR(*entered(CheckPhase::measured), 13.3, 0.06) << "the sentence ends 1.2 s after the second stretch of voice";
}

TEST_F(Checking, OnABusyMachineTheSentenceIsTimedByTheClockNotByTheTicks) {
  // Under load the 50 ms tick comes late: the voice and the silence are still timed by the clock,
  // so a sentence of one second ends 1.2 s after it, as on an idle machine, rather than running to
  // the 15 s cap with too few ticks of voice counted.
  for (const int lateness : {1, 3, 5}) {
    SCOPED_TRACE(lateness);
    rig = std::make_shared<CheckRig>();
    rig->lateness = lateness;
    rig->level = [](double at) { return at >= 10.5 && at < 11.5 ? -20.0 : -60.0; };
    make();
    data->listen();
    ASSERT_TRUE(until(CheckPhase::measured));
    const double tickSeconds = 0.05 * lateness;
    EXPECT_NEAR(*entered(CheckPhase::measured), 12.7, tickSeconds + 0.01);
  }
}

TEST(SoundCheckGate, TheMedianQuietLevelPlusTwelveNeverBelowFifty) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> quiet;
    double gate;
  };
  const std::vector<Case> cases = {
      {{-40, -45, -35}, -28},
      {{-70, -60, -65}, -50},       // never below -50
      {{-40, -45, -30, -35}, -23},  // the upper of the two middle values
      {{-inf, -inf}, -50},          // digital silence
      {{}, -50},
      {{-80, -75, -inf}, -50},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SoundCheckData::gate(c.quiet), c.gate);
}

TEST_F(Checking, ALostDeviceFailsTheCheckAndTheMeterComesBack) {
  rig->lostAfter = 3;
  make();
  data->listen();
  ASSERT_TRUE(until(CheckPhase::failed));
  EXPECT_TRUE(reads.empty());
  EXPECT_FALSE(setup.soundCheck().has_value()) << "nothing stored on failure";
  EXPECT_TRUE(remembered.empty());
  EXPECT_EQ(rig->stops, 1) << "stopped before it is let go";
  EXPECT_FALSE(folderLeft());
  EXPECT_TRUE(data->holdsCapture()) << "the meter reopens so the user can try again";
  EXPECT_EQ(rig->made, 2);

  // A capture that cannot be made fails the check as well.
  rig->lostAfter.reset();
  data->leave();
  rig->failMake = true;
  data->listen();
  ASSERT_TRUE(waitUntil([&] { return data->currentPhase() == CheckPhase::failed && !data->folder(); }));
  EXPECT_FALSE(folderLeft());
}

TEST_F(Checking, PermissionRefusedFailsAtOnceWithoutAFolder) {
  allowed = false;
  make();
  data->listen();
  ASSERT_TRUE(until(CheckPhase::failed));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(place)) << "no folder was made";
  EXPECT_EQ(rig->starts, 0);
}

TEST_F(Checking, LeavingDuringEachPhaseStopsAndForgetsTheCheck) {
  for (const CheckPhase during : {CheckPhase::quiet, CheckPhase::speaking}) {
    rig = std::make_shared<CheckRig>();
    rig->holdAt = during == CheckPhase::quiet ? 4 : 11;
    make();
    data->listen();
    ASSERT_TRUE(waitUntil([&] { return data->currentPhase() == during && elapsed() >= *rig->holdAt; }));
    data->leave();
    ASSERT_TRUE(until(CheckPhase::ready));
    EXPECT_EQ(rig->stops, 1) << "the capture is stopped before it is let go";
    EXPECT_FALSE(data->holdsCapture()) << "no meter reopens";
    EXPECT_FALSE(folderLeft());
    EXPECT_TRUE(reads.empty());
    EXPECT_FALSE(setup.soundCheck().has_value());
    EXPECT_TRUE(remembered.empty());
  }
}

TEST_F(Checking, WhileListeningChoosingAndListeningAreRefused) {
  rig->holdAt = 2;
  make();
  data->listen();
  ASSERT_TRUE(waitUntil([&] { return data->currentPhase() == CheckPhase::quiet && rig->starts == 1; }));
  data->choose(devices[1]);
  EXPECT_EQ(data->mic(), std::string("usb-1"));
  data->listen();
  EXPECT_EQ(asked, 1);
  data->leave();
  ASSERT_TRUE(until(CheckPhase::ready));
}

}  // namespace
