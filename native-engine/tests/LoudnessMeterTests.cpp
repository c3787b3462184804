// Loudness meter: BS.1770-4 readings against the EBU test signals, libebur128 and ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <cstring>
#include <random>

#include "Ebur128Reference.hpp"
#include "SignalSupport.hpp"
#include "TestSupport.hpp"
#include "cv_loudness.h"

using cvsig::Signal;

namespace {

// A meterChannels of 0 here stands for the signal's own channel count, so the meter never sees a 0
// through this helper. The whole signal goes in with one add call, and the frame count comes from
// the signal, not from the channel count asked of the meter.
cv_loudness measure(const Signal& s, std::uint32_t meterChannels = 0,
                    cv_meter* (*make)(uint32_t) = cv_meter_create) {
  cv_meter* m = make(meterChannels ? meterChannels : s.channels);
  cv_meter_add(m, s.samples.data(), static_cast<uint32_t>(s.frames()));
  cv_loudness out{};
  cv_meter_result(m, &out);
  cv_meter_destroy(m);
  return out;
}

// The first part sets the channel count of the result, so the list must hold at least one part.
Signal concat(std::initializer_list<Signal> parts) {
  Signal out{parts.begin()->channels, {}};
  for (const auto& p : parts) out.append(p);
  return out;
}

struct LevelCase {
  const char* name;
  // A function rather than a finished signal, because level_cases() runs when the tests are
  // registered; the samples are built only inside the test that needs them.
  std::function<Signal()> make;
  double integrated;  // expected LUFS, NaN when only the references decide
  double truePeak;    // expected dBTP, NaN likewise
};

// NaN compares unequal even to itself, so the tests look for it with std::isnan.
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

std::vector<LevelCase> level_cases() {
  using namespace cvsig;
  // A sine's mean square lies 3.01 dB under its peak, and two equal channels add 3.01 dB back, so
  // the peak level given here is also the expected LUFS. The full-scale tones in a single channel
  // lack that second step and read -3.01.
  auto stereo = [](double seconds, double db) { return sine(seconds, 1000, from_db(db), 2); };
  return {
      {"tech3341_1_sine_minus23", [=] { return stereo(20, -23); }, -23.0, kAny},
      {"tech3341_2_sine_minus33", [=] { return stereo(20, -33); }, -33.0, kAny},
      {"tech3341_3_gated_steps",
       [=] {
         // The -36 parts must fall to the relative gate. The ungated mean is about -24.2, which
         // puts the gate 10 lower at -34.2; only the 60 s at -23 remain.
         return concat({stereo(10, -36), stereo(60, -23), stereo(10, -36)});
       },
       -23.0, kAny},
      {"tech3341_4_absolute_gate",
       [=] {
         // The -72 parts lie under the absolute gate of -70 LUFS, so they are dropped before the
         // mean that sets the relative gate is taken.
         return concat({stereo(10, -72), stereo(10, -36), stereo(60, -23), stereo(10, -36), stereo(10, -72)});
       },
       -23.0, kAny},
      {"tech3341_5_steps",
       [=] {
         // Nothing is gated here. The energy mean of 40 s at -26 and 20.1 s at -20 is -23.0, while
         // averaging the decibels would give -24.0.
         return concat({stereo(20, -26), stereo(20.1, -20), stereo(20, -26)});
       },
       -23.0, kAny},
      {"tech3341_15_quarter_rate", [] { return faded(sine(5, 12000, 0.5, 1)); }, kAny, -6.02},
      {"tech3341_16_quarter_rate_45", [] { return faded(sine(5, 12000, 0.5, 1, ~0u, std::numbers::pi / 4)); }, kAny,
       -6.02},
      {"tech3341_17_sixth_rate_60", [] { return faded(sine(5, 8000, 0.5, 1, ~0u, std::numbers::pi / 3)); }, kAny,
       -6.02},
      {"tech3341_18_eighth_rate_67", [] { return faded(sine(5, 6000, 0.5, 1, ~0u, 67.5 * std::numbers::pi / 180)); },
       kAny, -6.02},
      {"tech3341_19_over_full_scale", [] { return faded(sine(5, 12000, 1.41, 1, ~0u, std::numbers::pi / 4)); }, kAny,
       2.98},
      {"pink_noise_stereo", [] { return pink(20, -23, 2); }, kAny, kAny},
      {"pink_noise_mono_loud", [] { return pink(12, -12, 1, 3); }, kAny, kAny},
      {"full_scale_997_mono", [] { return sine(10, 997, 1.0, 1); }, -3.01, kAny},
      {"full_scale_997_one_channel_of_two", [] { return sine(10, 997, 1.0, 2, 1); }, -3.01, kAny},
      {"speechlike_bursts",
       [] {
         Signal s{1, {}};
         for (int i = 0; i < 8; ++i) {
           // The level cycles through -18, -20 and -22, and each burst has its own seed, so no two
           // bursts are alike.
           s.append(pink(0.7, -18 - 2 * (i % 3), 1, 10 + i));
           s.append(silence(0.4));
         }
         return s;
       },
       kAny, kAny},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LevelCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

// ffmpeg's ebur128 filter summary: integrated loudness and true peak.
bool ffmpeg_reading(const Signal& s, double& integrated, double& peak) {
  cvtest::TempDir dir;
  const std::string wav = dir / "in.wav";
  if (!cvsig::write_float_wav(wav, s)) return false;
  std::string out =
      cvtest::run("ffmpeg -nostdin -nostats -hide_banner -i '" + wav + "' -af ebur128=peak=true -f null - 2>&1");
  std::smatch m;
  // The pattern admits -inf, which std::stod turns into negative infinity.
  std::regex i(R"(I:\s+(-?[0-9.]+|-inf) LUFS)");
  std::regex p(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)");
  // The summary comes last; take the last matches.
  bool gotI = false, gotP = false;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), i); it != std::sregex_iterator(); ++it) {
    integrated = std::stod((*it)[1]);
    gotI = true;
  }
  for (auto it = std::sregex_iterator(out.begin(), out.end(), p); it != std::sregex_iterator(); ++it) {
    peak = std::stod((*it)[1]);
    gotP = true;
  }
  // Both figures must be found; with one missing, the calling test fails rather than comparing a
  // leftover 0.
  return gotI && gotP;
}

}  // namespace

class LoudnessLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LoudnessLevels, AgreesWithExpectedValueAndReferences) {
  const auto& c = GetParam();
  const Signal s = c.make();
  const cv_loudness ours = measure(s);
  EXPECT_EQ(ours.frames, s.frames());
  if (!std::isnan(c.integrated)) {
    EXPECT_NEAR(ours.integrated, c.integrated, 0.1);
  }
  // The phases matter: 12 kHz at 45 degrees is sampled only at 0.707 of its amplitude, so a 0.5
  // tone has a sample peak near -9.03 dB and reaches -6.02 only between samples.
  if (!std::isnan(c.truePeak)) {
    EXPECT_NEAR(ours.true_peak, c.truePeak, 0.1);
  }

  const auto* lib = cvref::Ebur128::get();
  // Unlike ffmpeg, whose absence skips a test, a missing libebur128 fails this one.
  ASSERT_NE(lib, nullptr) << "libebur128.so.1 is needed as the reference";
  const auto ref = cvref::measure(*lib, s);
  EXPECT_NEAR(ours.integrated, ref.integrated, 0.1) << "libebur128";
  EXPECT_NEAR(ours.true_peak, ref.truePeak, 0.1) << "libebur128";
  // The 5 s tones and the 8.8 s of bursts are too short for this comparison.
  if (s.frames() >= 48000 * 10) {
    EXPECT_NEAR(ours.range, ref.range, 0.2) << "libebur128 range";
  }
}

TEST_P(LoudnessLevels, AgreesWithFfmpeg) {
  if (!cvtest::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const auto& c = GetParam();
  const Signal s = c.make();
  const cv_loudness ours = measure(s);
  double integrated = 0, peak = 0;
  ASSERT_TRUE(ffmpeg_reading(s, integrated, peak));
  // ffmpeg prints one decimal: allow for its rounding on top of the agreement.
  EXPECT_NEAR(ours.integrated, integrated, 0.1 + 0.05);
  EXPECT_NEAR(ours.true_peak, peak, 0.1 + 0.05);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, LoudnessLevels, ::testing::ValuesIn(level_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoudnessMeter, SilenceHasNoLevels) {
  for (double seconds : {0.0, 0.01, 5.0}) {
    const auto r = measure(cvsig::silence(seconds, 2));
    EXPECT_TRUE(std::isinf(r.integrated) && r.integrated < 0);
    EXPECT_TRUE(std::isinf(r.true_peak) && r.true_peak < 0);
    EXPECT_TRUE(std::isinf(r.sample_peak) && r.sample_peak < 0);
    EXPECT_TRUE(std::isinf(r.floor) && r.floor < 0);
    EXPECT_EQ(r.range, 0);
    EXPECT_EQ(r.echo, 0);
    EXPECT_EQ(r.frames, std::llround(seconds * 48000));
  }
}

TEST(LoudnessMeter, ShortInputsLeaveOutWhatNeedsMoreTime) {
  struct Case {
    double seconds;
    bool integrated, range, floor;
  };
  // The lengths sit on both sides of the limits: a loudness block lasts 0.4 s, so 0.39 s has none
  // and 0.4 s exactly one, and range needs a 3 s window.
  for (const Case c : {Case{0.39, false, false, true}, Case{0.045, false, false, false}, Case{0.4, true, false, true},
                       Case{2.9, true, false, true}, Case{3.0, true, true, true}}) {
    const auto r = measure(cvsig::pink(c.seconds, -20, 1, 5));
    EXPECT_EQ(std::isfinite(r.integrated), c.integrated) << c.seconds;
    EXPECT_EQ(std::isfinite(r.floor), c.floor) << c.seconds;
    // Only the absence of a range is checked, since 0 is also a valid range for steady noise.
    if (!c.range) {
      EXPECT_EQ(r.range, 0) << c.seconds;
    }
    if (c.seconds < 1.0) {
      EXPECT_EQ(r.echo, 0) << c.seconds;
    }
  }
}

TEST(LoudnessMeter, PeaksOfTinyStreamsAndImpulses) {
  Signal tiny{1, {0.1f, -0.4f, 0.3f, 0.2f, 0.0f, 0.25f}};
  const auto t = measure(tiny);
  EXPECT_DOUBLE_EQ(t.true_peak, t.sample_peak);
  EXPECT_NEAR(t.sample_peak, 20 * std::log10(0.4), 1e-6);

  Signal impulse = cvsig::silence(1.0);
  impulse.samples[24000] = 1.0f;
  const auto i = measure(impulse);
  EXPECT_EQ(i.sample_peak, 0.0);
  EXPECT_GE(i.true_peak, 0.0);
}

TEST(LoudnessMeter, ChannelCountsAreClamped) {
  const Signal mono = cvsig::pink(2, -20, 1);
  const auto zero = measure(mono, 0);
  // Made by hand because measure() would replace the 0 with the signal's channel count.
  cv_meter* m = cv_meter_create(0);
  cv_meter_add(m, mono.samples.data(), static_cast<uint32_t>(mono.frames()));
  cv_loudness r0{};
  cv_meter_result(m, &r0);
  cv_meter_destroy(m);
  const auto one = measure(mono, 1);
  EXPECT_EQ(r0.integrated, one.integrated);
  EXPECT_EQ(zero.integrated, one.integrated);

  const Signal stereo = cvsig::pink(2, -20, 2);
  // The buffer holds two samples a frame, so this call relies on the clamp: a meter that took six
  // channels would read past its end.
  EXPECT_EQ(measure(stereo, 6).integrated, measure(stereo, 2).integrated);
}

TEST(LoudnessMeter, ChunkingAndRepeatedResultsChangeNothing) {
  Signal s = cvsig::pink(6, -20, 2, 9);
  s.samples[48000 * 2 * 3] = 0.99f;
  const auto whole = measure(s);
  cv_meter* m = cv_meter_create(2);
  std::size_t at = 0;
  // Sizes from one frame to 65536, with 4799 and 4801 falling just either side of 100 ms, so chunk
  // ends drift across the meter's steps.
  const std::uint32_t sizes[] = {1, 7, 480, 4799, 4801, 13, 65536};
  for (int k = 0; at < static_cast<std::size_t>(s.frames()); ++k) {
    std::uint32_t n = std::min<std::uint32_t>(sizes[k % 7], static_cast<std::uint32_t>(s.frames() - at));
    cv_meter_add(m, s.samples.data() + at * 2, n);
    at += n;
    // Read twice after 5287 frames: taking a result must neither alter the next one nor, as the
    // final comparison shows, the rest of the stream.
    if (k == 3) {
      cv_loudness a{}, b{};
      cv_meter_result(m, &a);
      cv_meter_result(m, &b);
      EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    }
  }
  cv_loudness chunked{};
  cv_meter_result(m, &chunked);
  cv_meter_destroy(m);
  EXPECT_EQ(0, std::memcmp(&whole, &chunked, sizeof whole));
}

// A meter for a reading that needs no true peak gives every other figure as the full one does,
// mono and stereo, and says its true peak is unknown rather than silence.
TEST(LoudnessMeter, WithoutTheTruePeakEverythingElseReadsTheSame) {
  Signal stereo = cvsig::pink(12, -20, 2, 4);
  stereo.samples[48000 * 2 * 5] = 0.99f;
  for (const Signal& s : {stereo, cvsig::sine(12, 997, 0.3, 1)}) {
    const cv_loudness full = measure(s);
    const cv_loudness out = measure(s, 0, cv_meter_create_without_true_peak);
    EXPECT_TRUE(std::isnan(out.true_peak));
    EXPECT_EQ(out.integrated, full.integrated);
    EXPECT_EQ(out.sample_peak, full.sample_peak);
    EXPECT_EQ(out.range, full.range);
    EXPECT_EQ(out.floor, full.floor);
    EXPECT_EQ(out.echo, full.echo);
    EXPECT_EQ(out.frames, full.frames);
  }
}

TEST(LoudnessMeter, MidStreamResultIncludesHeldPeaks) {
  // The loudest sample is among the last 16: it only shows through the held tail.
  Signal s = cvsig::sine(1.0, 440, 0.1, 1);
  s.samples.back() = 0.8f;
  const auto r = measure(s);
  EXPECT_NEAR(r.sample_peak, 20 * std::log10(0.8), 1e-5);
  EXPECT_GE(r.true_peak, r.sample_peak);
}

TEST(LoudnessMeter, EchoOfDecayingBursts) {
  // Bursts of noise that die away by 60 dB in 0.5 s, with a quiet floor between them.
  Signal s{1, {}};
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int burst = 0; burst < 30; ++burst) {
    for (int n = 0; n < 4800; ++n) s.samples.push_back(0.5f * u(rng));
    for (int n = 0; n < 36000; ++n) {
      // The decay reaches -60 dB at n = 24000, which is 0.5 s, and -90 dB by the end of the 0.75 s
      // tail. By then the 1e-4 noise dominates, giving the meter a floor to find.
      double decay = std::pow(10.0, -60.0 * n / 24000.0 / 20.0);
      s.samples.push_back(static_cast<float>(0.5 * decay * u(rng) + 1e-4 * u(rng)));
    }
  }
  const auto r = measure(s);
  EXPECT_NEAR(r.echo, 0.5, 0.1);
  EXPECT_LT(r.floor, -60);
}
