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
