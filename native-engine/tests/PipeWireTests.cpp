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
#include "capture/CafWriter.hpp"
#include "cv_capture.h"
#include "cv_output.h"

namespace {

using cvtest::TempDir;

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
    ::execlp("pw-record", "pw-record", "-P", "{ stream.capture.sink=true }", "--target", "testsink", "--rate", "48000", "--channels", "2", "--format", "f32",
             recorded.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  cv_engine_play(engine);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  cv_engine_state state{};
  cv_engine_read_state(engine, &state);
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
  bool linked = false;
  for (int i = 0; i < 60 && !linked; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    linked = std::system("pw-link tonesrc:output_FC testsource:input_MONO >/dev/null 2>&1") == 0;
  }
  ASSERT_TRUE(linked);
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
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  cv_capture_state state{};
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
    // The server's channel mixing may scale a stream (mono to stereo and back), so the
    // level is checked for presence and sanity, the frequency exactly.
    EXPECT_GT(cvtest::rms(loud), e.rms * 0.8) << e.path;
    EXPECT_LT(cvtest::rms(loud), e.rms * 1.6) << e.path;
    EXPECT_NEAR(cvtest::dominant_frequency(loud, 48'000), e.frequency, 15.0) << e.path;
  }
}

}  // namespace
