// Tests against a real PipeWire daemon. They run under tests/pipewire/with-pipewire.sh
// (the CTest entries engine-pipewire-*), which starts a private daemon with a null sink;
// run directly, they skip.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "WaveCheck.hpp"
#include "takes/CafWriter.hpp"
#include "cv_caf.h"
#include "cv_capture.h"
#include "cv_output.h"

namespace {

using cvtest::TempDir;
using cvtest::eventually;

bool under_daemon() { return std::getenv("CORVANE_PIPEWIRE_TEST") != nullptr; }

TEST(PipeWire, EnginePlaysAnArrangementIntoTheDefaultSink) {
  if (!under_daemon()) GTEST_SKIP() << "needs the private PipeWire daemon of tests/pipewire/with-pipewire.sh";
  TempDir dir;
  const std::string take = dir / "tone.caf";
  {
    cv::CafWriter w;
    ASSERT_TRUE(w.open(take.c_str(), nullptr, 1));
    std::vector<float> s(48'000 * 6);
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48'000.0));
    ASSERT_TRUE(w.append(s.data(), static_cast<std::uint32_t>(s.size())));
    ASSERT_TRUE(w.finish(false));
  }
  cv_sources* sources = cv_sources_create();
  ASSERT_EQ(cv_sources_open(sources, 0, take.c_str()), CV_OK);
  cv_status status = -99;
  cv_engine* engine = cv_engine_create(sources, &status);
  ASSERT_NE(engine, nullptr) << "status " << status;
  EXPECT_EQ(status, CV_OK);
  cv_segment seg{};
  seg.source = 0;
  seg.length = 48'000 * 6;
  seg.gain = 1.0f;
  const cv_arrangement a{&seg, 1, nullptr, 0, seg.length};
  cv_engine_submit(engine, &a);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const std::string recorded = dir / "monitor.wav";
  const pid_t rec = ::fork();
  ASSERT_GE(rec, 0);
  if (rec == 0) {
    // stream.capture.sink: record the sink's monitor rather than the default source.
    ::execlp("pw-record", "pw-record", "-P", "{ stream.capture.sink=true }", "--target", "testsink", "--rate", "48000",
             "--channels", "2", "--format", "f32", recorded.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  cv_engine_play(engine);
  // Three of the tone's six seconds through the device, however long a busy machine takes.
  cv_engine_state state{};
  EXPECT_TRUE(eventually([&] {
    cv_engine_read_state(engine, &state);
    return state.position >= 3 * 48'000;
  }, 60));
  ::kill(rec, SIGINT);
  int rs = 0;
  ::waitpid(rec, &rs, 0);
  cv_engine_destroy(engine);
  cv_sources_destroy(sources);

  EXPECT_TRUE(state.playing);
  EXPECT_GT(state.position, 48'000) << "the device consumed at least a second";
  EXPECT_GT(state.output_rate, 0.0);
  EXPECT_GT(state.cycle_frames, 0u);
  const auto wave = cvtest::read_wave(recorded);
  ASSERT_GT(wave.frames, 48'000u) << "pw-record wrote " << wave.frames << " frames";
  const auto left = wave.channel(0);
  // The loudest second: the tone at 0.5 amplitude has an RMS of 0.354.
  const auto tone = cvtest::loudest(left, 48'000);
  EXPECT_NEAR(cvtest::rms(tone), 0.3536, 0.05);
  EXPECT_NEAR(cvtest::dominant_frequency(tone, 48'000), 1000.0, 15.0);
}

}  // namespace

namespace {

pid_t spawn(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

void end(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(PipeWire, CapturesRecordASourceAndAnApplication) {
  if (!under_daemon()) GTEST_SKIP() << "needs the private PipeWire daemon of tests/pipewire/with-pipewire.sh";
  TempDir dir;
  const std::string tone = dir / "tone.wav", app = dir / "app.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 1 '" + tone + "' synth 8 sine 440 vol 0.5").c_str()), 0);
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 1 '" + app + "' synth 8 sine 1000 vol 0.5").c_str()), 0);
  // A source that plays a known tone: a player linked by hand into the null source.
  const pid_t source = spawn({"pw-play", "-P", "{ node.name=tonesrc node.autoconnect=false }", tone});
  ASSERT_TRUE(eventually([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::system("pw-link tonesrc:output_FC testsource:input_MONO >/dev/null 2>&1") == 0;
  }, 30));
  // Another application's output stream, recorded by linking to its node.
  const pid_t player = spawn({"pw-play", "-P", "{ node.name=toneapp application.name=toneapp }", app});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const uint32_t channels[] = {0};
  cv_status status = -99;
  cv_capture* mic = cv_capture_create("testsource", channels, 1, &status);
  ASSERT_NE(mic, nullptr) << "status " << status;
  cv_capture* capture = cv_capture_create("toneapp", channels, 1, &status);
  ASSERT_NE(capture, nullptr) << "status " << status;
  const std::string a0 = dir / "mic.caf", a1 = dir / "app.caf";
  const char* audio0[] = {a0.c_str()};
  const char* audio1[] = {a1.c_str()};
  ASSERT_EQ(cv_capture_start(mic, audio0, nullptr), CV_OK);
  ASSERT_EQ(cv_capture_start(capture, audio1, nullptr), CV_OK);
  // Two seconds of each in its take, however long a busy machine takes (the tones last eight).
  cv_capture_state state{};
  for (cv_capture* c : {mic, capture})
    EXPECT_TRUE(eventually([&] {
      cv_capture_read_state(c, &state);
      return state.frames >= 2 * 48'000;
    }, 60)) << "recorded " << state.frames << " frames";
  for (cv_capture* c : {mic, capture}) {
    cv_capture_read_state(c, &state);
    EXPECT_EQ(state.phase, CV_CAPTURE_RECORDING) << "status " << state.status;
    ASSERT_EQ(cv_capture_stop(c), CV_OK);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      cv_capture_read_state(c, &state);
    } while (state.phase != CV_CAPTURE_IDLE);
    EXPECT_EQ(state.status, CV_OK);
    EXPECT_GT(state.frames, 48'000);
    cv_capture_destroy(c);
  }
  end(player);
  end(source);

  struct Expect {
    std::string path;
    double rms, frequency;
  };
  for (const auto& e : {Expect{a0, 0.3536, 440.0}, Expect{a1, 0.3536, 1000.0}}) {
    const auto b = cvtest::bytes(e.path);
    ASSERT_GT(b.size(), 68u + 48'000 * 4) << e.path;
    std::vector<float> s((b.size() - 68) / 4);
    std::memcpy(s.data(), b.data() + 68, s.size() * 4);
    const auto loud = cvtest::loudest(s, 24'000);
    // The server's channel mixing may scale a stream (mono to stereo and back: PipeWire 1.4,
    // Debian 13's, by 1/sqrt(2)), so the level is checked for presence and sanity, the frequency
    // exactly.
    EXPECT_GT(cvtest::rms(loud), e.rms * 0.65) << e.path;
    EXPECT_LT(cvtest::rms(loud), e.rms * 1.6) << e.path;
    EXPECT_NEAR(cvtest::dominant_frequency(loud, 48'000), e.frequency, 15.0) << e.path;
  }
}

}  // namespace

namespace {

// The amplitude of the sine at `frequency` in `s` (Goertzel over the whole stretch).
double tone_amplitude(const std::vector<float>& s, double frequency, double rate) {
  const double w = 2 * std::numbers::pi * frequency / rate;
  const double k = 2 * std::cos(w);
  double a = 0, b = 0;
  for (float v : s) {
    const double c = v + k * a - b;
    b = a;
    a = c;
  }
  const double power = a * a + b * b - k * a * b;
  return s.empty() ? 0.0 : 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(s.size());
}

std::vector<float> take_samples(const std::string& path) {
  const auto b = cvtest::bytes(path);
  if (b.size() <= 68) return {};
  std::vector<float> s((b.size() - 68) / 4);
  std::memcpy(s.data(), b.data() + 68, s.size() * 4);
  return s;
}

// Reads the capture's state until it holds `frames` frames, as long as a busy machine takes;
// false where it never did.
bool recorded(cv_capture* capture, cv_capture_state& state, std::int64_t frames) {
  return eventually([&] {
    cv_capture_read_state(capture, &state);
    return state.frames >= frames;
  }, 60);
}

// Stops the capture and reads its state until it is idle; false where the stop was refused.
bool stopped(cv_capture* capture, cv_capture_state& state) {
  if (cv_capture_stop(capture) != CV_OK) return false;
  eventually([&] {
    cv_capture_read_state(capture, &state);
    return state.phase == CV_CAPTURE_IDLE;
  }, 30);
  return true;
}

bool node_listed(const std::string& name) {
  cv_device devices[64];
  const std::uint32_t n = cv_devices_list(devices, 64);
  for (std::uint32_t i = 0; i < n; ++i)
    if (name == devices[i].uid) return true;
  return false;
}

std::string default_input() {
  cv_device devices[64];
  const std::uint32_t n = cv_devices_list(devices, 64);
  for (std::uint32_t i = 0; i < n; ++i)
    if (devices[i].default_input != 0) return devices[i].uid;
  return {};
}

// A null source playing 440 Hz and an application playing 1 kHz in stereo, both recorded
// through a rig: each take holds its own input's tone at its own level and nothing of the
// other, and the rig's node goes with the rig.
TEST(PipeWire, RigRecordsASourceAndAnApplicationOnTheirOwnChannels) {
  if (!under_daemon()) GTEST_SKIP() << "needs the private PipeWire daemon of tests/pipewire/with-pipewire.sh";
  TempDir dir;
  const std::string tone = dir / "tone.wav", app = dir / "app.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 1 '" + tone + "' synth 20 sine 440 vol 0.5").c_str()), 0);
  // The application plays stereo, as the sink is, so the server does not remix it: its
  // two channels fold back to the file's own level.
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 '" + app + "' synth 20 sine 1000 vol 0.5").c_str()), 0);
  const pid_t source = spawn({"pw-play", "-P", "{ node.name=rigtonesrc node.autoconnect=false }", tone});
  ASSERT_TRUE(eventually([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::system("pw-link rigtonesrc:output_FC testsource:input_MONO >/dev/null 2>&1") == 0;
  }, 30));
  const pid_t player = spawn({"pw-play", "-P", "{ node.name=rigtoneapp application.name=rigtoneapp }", app});
  ASSERT_TRUE(eventually([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::system("pw-link -l | grep -q 'rigtoneapp:output_FR'") == 0;
  }, 30));

  struct Case {
    const char* name;
    std::vector<const char*> members;
    std::vector<std::vector<const char*>> apps;
    std::uint32_t rigChannels;
    std::vector<std::uint32_t> channels;  // the capture's channels of the rig
    std::vector<double> frequencies;      // the tone each take must hold
  };
  const std::vector<Case> cases = {
      // The tone source's own player counts as a second application: a third channel.
      {"source and two applications",
       {"testsource"},
       {{"rigtoneapp"}, {"rigtonesrc"}},
       3,
       {0, 1, 2},
       {440.0, 1000.0, 440.0}},
      {"channels in another order", {"testsource"}, {{"rigtoneapp"}}, 2, {1, 0}, {1000.0, 440.0}},
      {"application only", {}, {{"rigtoneapp"}}, 1, {0}, {1000.0}},
  };
  // The session manager picks the default source its own way (WirePlumber 0.5 may take a sink's
  // monitor where 0.4 took the null source): a rig must leave whichever it is alone.
  const std::string defaultSource = default_input();
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uid = "app.corvane.sources.test-" + std::to_string(++serial);
    std::vector<const char* const*> apps;
    std::vector<std::uint32_t> counts;
    for (const auto& a : c.apps) {
      apps.push_back(a.data());
      counts.push_back(static_cast<std::uint32_t>(a.size()));
    }
    cv_status status = -99;
    cv_rig* rig = cv_rig_create(uid.c_str(), c.members.data(), static_cast<std::uint32_t>(c.members.size()),
                                apps.data(), counts.data(), static_cast<std::uint32_t>(apps.size()), &status);
    ASSERT_NE(rig, nullptr) << "status " << status;
    EXPECT_EQ(cv_rig_channels(rig), c.rigChannels);
    EXPECT_TRUE(node_listed(uid));
    EXPECT_EQ(default_input(), defaultSource) << "the rig took over the default source";
    cv_capture* capture =
        cv_capture_create(uid.c_str(), c.channels.data(), static_cast<std::uint32_t>(c.channels.size()), &status);
    ASSERT_NE(capture, nullptr) << "status " << status;
    std::vector<std::string> paths;
    std::vector<const char*> audio;
    for (std::size_t i = 0; i < c.channels.size(); ++i) paths.push_back(dir / (uid + "-" + std::to_string(i) + ".caf"));
    for (const auto& p : paths) audio.push_back(p.c_str());
    ASSERT_EQ(cv_capture_start(capture, audio.data(), nullptr), CV_OK);
    // A second and a half in the takes, however long a busy machine takes.
    cv_capture_state state{};
    EXPECT_TRUE(recorded(capture, state, 72'000)) << "recorded " << state.frames << " frames";
    cv_capture_read_state(capture, &state);
    EXPECT_EQ(state.phase, CV_CAPTURE_RECORDING) << "status " << state.status;
    ASSERT_TRUE(stopped(capture, state));
    ASSERT_EQ(state.phase, CV_CAPTURE_IDLE);
    EXPECT_EQ(state.status, CV_OK);
    EXPECT_GT(state.frames, 48'000);
    cv_capture_destroy(capture);
    cv_rig_destroy(rig);
    EXPECT_FALSE(node_listed(uid)) << "the rig's node outlived it";

    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i]);
      const auto s = take_samples(paths[i]);
      ASSERT_GT(s.size(), 48'000u);
      const auto loud = cvtest::loudest(s, 24'000);
      const double own = c.frequencies[i], other = own == 440.0 ? 1000.0 : 440.0;
      // Both tones are sines of amplitude 0.5 (RMS 0.354); the application's channel is
      // its stereo pair folded to one (a sum would double it).
      EXPECT_NEAR(cvtest::rms(loud), 0.3536, 0.035);
      EXPECT_NEAR(cvtest::dominant_frequency(loud, 48'000), own, 15.0);
      EXPECT_NEAR(tone_amplitude(loud, own, 48'000), 0.5, 0.05);
      EXPECT_LT(tone_amplitude(loud, other, 48'000), 0.005) << "the other input leaked in";
    }
  }

  // An application that is not playing: nothing is made.
  const char* missing[] = {"nosuchapp"};
  const char* const* missingApps[] = {missing};
  const std::uint32_t one[] = {1};
  cv_status status = -99;
  EXPECT_EQ(cv_rig_create("app.corvane.sources.test-missing", nullptr, 0, missingApps, one, 1, &status), nullptr);
  EXPECT_EQ(status, CV_ERR_DEVICE);
  EXPECT_FALSE(node_listed("app.corvane.sources.test-missing"));
  end(player);
  end(source);
}

// Another program moves the graph to 44.1 kHz in the middle of a take (as a chat program
// asking for its own rate does): the take goes on at 48 kHz with the tone unchanged on
// both sides of the change, and says once where the change begins.
TEST(PipeWire, ATakeFollowsAnotherProgramsRateChange) {
  if (!under_daemon()) GTEST_SKIP() << "needs the private PipeWire daemon of tests/pipewire/with-pipewire.sh";
  TempDir dir;
  const std::string tone = dir / "tone.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 1 '" + tone + "' synth 30 sine 440 vol 0.5").c_str()), 0);
  const pid_t source = spawn({"pw-play", "-P", "{ node.name=ratetonesrc node.autoconnect=false }", tone});
  ASSERT_TRUE(eventually([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::system("pw-link ratetonesrc:output_FC testsource:input_MONO >/dev/null 2>&1") == 0;
  }, 30));
  const uint32_t channels[] = {0};
  cv_status status = -99;
  cv_capture* capture = cv_capture_create("testsource", channels, 1, &status);
  ASSERT_NE(capture, nullptr) << "status " << status;
  const std::string take = dir / "take.caf";
  const char* audio[] = {take.c_str()};
  ASSERT_EQ(cv_capture_start(capture, audio, nullptr), CV_OK);
  cv_capture_state state{};
  ASSERT_TRUE(recorded(capture, state, 48'000)) << "recorded " << state.frames << " frames";
  EXPECT_EQ(state.changes, 0u);
  ASSERT_EQ(std::system("pw-metadata -n settings 0 clock.force-rate 44100 >/dev/null"), 0);
  const bool changed = eventually([&] {
    cv_capture_read_state(capture, &state);
    return state.changes > 0 && state.frames >= state.changed_at[0] + 72'000;
  }, 60);
  std::system("pw-metadata -n settings 0 clock.force-rate 0 >/dev/null");
  ASSERT_TRUE(changed) << state.changes << " changes, " << state.frames << " frames";
  // One change of the stream is one mark, however many cycles the server takes to settle in it.
  EXPECT_EQ(state.changes, 1u) << "marks at " << state.changed_at[0] << " and " << state.changed_at[1];
  EXPECT_EQ(state.phase, CV_CAPTURE_RECORDING) << "status " << state.status;
  ASSERT_TRUE(stopped(capture, state));
  ASSERT_EQ(state.phase, CV_CAPTURE_IDLE);
  EXPECT_EQ(state.status, CV_OK);
  EXPECT_EQ(state.write_errors, 0);
  cv_capture_destroy(capture);
  end(source);

  const auto s = take_samples(take);
  ASSERT_EQ(static_cast<std::int64_t>(s.size()), state.frames);
  const auto at = static_cast<std::size_t>(state.changed_at[0]);
  ASSERT_GE(at, 48'000u);
  // A second before the change and a second and a half after it, clear of its edges.
  const std::vector<float> before(s.begin() + static_cast<std::ptrdiff_t>(at - 36'000),
                                  s.begin() + static_cast<std::ptrdiff_t>(at - 2'400));
  const std::vector<float> after(s.begin() + static_cast<std::ptrdiff_t>(at + 4'800),
                                 s.begin() + static_cast<std::ptrdiff_t>(at + 67'200));
  for (const auto* part : {&before, &after}) {
    SCOPED_TRACE(part == &before ? "before" : "after");
    EXPECT_NEAR(cvtest::dominant_frequency(*part, 48'000), 440.0, 5.0);
    EXPECT_GT(tone_amplitude(*part, 440.0, 48'000), 0.3);
  }
}

// The microphone of a take goes away: the take ends there, keeping every frame it had.
TEST(PipeWire, ATakeWhoseDeviceGoesKeepsItsFrames) {
  if (!under_daemon()) GTEST_SKIP() << "needs the private PipeWire daemon of tests/pipewire/with-pipewire.sh";
  ASSERT_EQ(std::system("pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=gonesource "
                        "media.class=Audio/Source/Virtual object.linger=true audio.position=[MONO] }' >/dev/null"),
            0);
  ASSERT_TRUE(eventually([] { return node_listed("gonesource"); }, 30));
  TempDir dir;
  const uint32_t channels[] = {0};
  cv_status status = -99;
  cv_capture* capture = cv_capture_create("gonesource", channels, 1, &status);
  ASSERT_NE(capture, nullptr) << "status " << status;
  const std::string take = dir / "take.caf";
  const char* audio[] = {take.c_str()};
  ASSERT_EQ(cv_capture_start(capture, audio, nullptr), CV_OK);
  cv_capture_state state{};
  ASSERT_TRUE(recorded(capture, state, 48'000)) << "recorded " << state.frames << " frames";
  EXPECT_FALSE(state.device_lost);
  ASSERT_EQ(std::system("pw-cli destroy $(pw-cli ls Node | grep -B5 'node.name = \"gonesource\"' | "
                        "grep -o 'id [0-9]*' | head -1 | cut -d' ' -f2) >/dev/null"),
            0);
  EXPECT_TRUE(eventually([&] {
    cv_capture_read_state(capture, &state);
    return state.device_lost != 0;
  }, 30)) << "the stream was moved to another source";
  // No frame comes from anywhere else once the device is gone.
  cv_capture_read_state(capture, &state);
  const std::int64_t atLoss = state.frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cv_capture_read_state(capture, &state);
  EXPECT_LT(state.frames - atLoss, 4'800);
  ASSERT_TRUE(stopped(capture, state));
  ASSERT_EQ(state.phase, CV_CAPTURE_IDLE);
  EXPECT_EQ(state.write_errors, 0);
  cv_capture_destroy(capture);
  EXPECT_GE(state.frames, 48'000);
  EXPECT_EQ(static_cast<std::int64_t>(take_samples(take).size()), state.frames);
  std::int64_t frames = -1;
  EXPECT_EQ(cv_take_recover(take.c_str(), nullptr, &frames), CV_OK);
  EXPECT_EQ(frames, state.frames);
}

}  // namespace
