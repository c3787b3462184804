// The studio voice chain and its analysis on generated voices: identity at zero amounts,
// the filters' responses, compressor curve, de-esser, room and breath reductions, and a long
// pause of spoken words through the isolation job and the chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "IsolationMeasures.hpp"
#include "SignalSupport.hpp"
#include "TakeSupport.hpp"
#include "cv_caf.h"
#include "cv_studio.h"
#include "voice/StudioChain.hpp"

namespace {

using cviso::read_take;
using cvsig::Signal;

// Runs the voice chain on generated takes in two ways: whole takes go through the C calls begin,
// step and end, while filter, compressor and analysis numbers are checked on the C++ types
// directly. The struct below carries one whole run back to a test: both statuses, the written
// samples, the loudness on each side and the progress after each step. The analysis works in
// blocks of 480 samples, 10 ms at 48 kHz, so several tests build their signals from whole blocks
// and then look up single blocks by index. Expected values are mostly derived from the levels put
// into the signal.
struct Result {
  cv_status begin = 99, end = 99;
  std::vector<float> output;
  cv_loudness before{}, after{};
  std::vector<std::int64_t> done;
};

// The output is read into the result before the temporary folder goes away with this scope. If
// begin is refused, the function returns early with end still 99 and no samples, so callers check
// the statuses before they index the output.
Result run_chain(const Signal& take, cv_voice_steps steps, const Signal* isolated = nullptr,
                 std::uint32_t budget = 10000) {
  cvtest::TempDir dir;
  Result r;
  EXPECT_TRUE(cvtake::write_take(dir / "take.caf", take));
  if (isolated) {
    EXPECT_TRUE(cvtake::write_take(dir / "clean.caf", *isolated));
  }
  cv_studio* job = cv_studio_begin((dir / "take.caf").c_str(), isolated ? (dir / "clean.caf").c_str() : nullptr, &steps,
                                   (dir / "out.caf").c_str(), nullptr, &r.begin);
  if (job == nullptr) return r;
  cv_status st = CV_MORE;
  while (st == CV_MORE) {
    // Starting from -1 means a later step that leaves the value unset shows up as progress falling
    // back.
    std::int64_t done = -1;
    st = cv_studio_step(job, budget, &done);
    r.done.push_back(done);
  }
  EXPECT_EQ(st, CV_OK);
  r.end = cv_studio_end(job, true, &r.before, &r.after);
  r.output = read_take(dir / "out.caf");
  return r;
}

// Level in dB of a steady stretch of a signal.
double level_db(const std::vector<float>& s, std::size_t from, std::size_t to) {
  // Mean power in dB, so a full-scale square wave reads 0 and a full-scale sine about -3. The
  // range must not be empty and must lie inside the signal.
  double e = 0;
  for (std::size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
  return 10 * std::log10(e / double(to - from));
}

// A length in blocks becomes seconds here: 20 blocks are 9600 samples, or 0.2 s.
Signal tone_blocks(double frequency, double amplitude, int blocks) {
  return cvsig::sine(blocks * 480 / 48000.0, frequency, amplitude);
}

}  // namespace

TEST(StudioChain, AllAmountsZeroGiveTheMonoMixExactly) {
  // Halving the left channel makes the two sides differ, so a mix that took just one of them would
  // fail the comparison below.
  Signal stereo = cvsig::pink(1.3, -20, 2, 4);
  for (std::size_t i = 0; i < stereo.samples.size(); i += 2) stereo.samples[i] *= 0.5f;
  // The negative amount has to behave like zero, not run a step backwards.
  for (std::int32_t off : {0, -7}) {
    const auto r = run_chain(stereo, cv_voice_steps{0, off, 0, off, 0, off, 0, -2400});
    ASSERT_EQ(r.begin, CV_OK);
    ASSERT_EQ(r.end, CV_OK);
    ASSERT_EQ(r.output.size(), static_cast<std::size_t>(stereo.frames()));
    for (std::size_t f = 0; f < r.output.size(); ++f)
      ASSERT_EQ(r.output[f], (stereo.samples[2 * f] + stereo.samples[2 * f + 1]) * 0.5f) << f;
    EXPECT_EQ(r.before.integrated, r.after.integrated);
    // Done frames cover both passes, never falling back.
    EXPECT_TRUE(std::is_sorted(r.done.begin(), r.done.end()));
    // Analysis and rendering each count the whole take: 1.3 s is 62,400 frames, so the last step
    // reports 124,800.
    EXPECT_EQ(r.done.back(), 2 * stereo.frames());
  }
}

TEST(StudioChain, BeginFailures) {
  cvtest::TempDir dir;
  const Signal take = cvsig::pink(0.5, -20, 1, 1);
  Signal shorter = take;
  shorter.samples.pop_back();
  ASSERT_TRUE(cvtake::write_take(dir / "take.caf", take));
  ASSERT_TRUE(cvtake::write_take(dir / "short.caf", shorter));
  ASSERT_TRUE(cvtake::write_take(dir / "same.caf", take));
  const cv_voice_steps clean{1000, 0, 0, 0, 0, 0, 0, -2400};
  struct Case {
    const char* name;
    std::string take;
    const char* isolated;
    const cv_voice_steps* steps;
    std::string out;
    cv_status status;
  };
  // The table keeps the isolated path as a bare pointer, so these strings need names that outlive
  // it; a temporary would be gone once its row was built. The take and output paths are owned by
  // the row itself.
  const std::string shortPath = dir / "short.caf", samePath = dir / "same.caf";
  const Case cases[] = {
      {"no steps", dir / "take.caf", nullptr, nullptr, dir / "o.caf", CV_ERR_ARGUMENT},
      {"missing take", dir / "none.caf", nullptr, &clean, dir / "o.caf", CV_ERR_FORMAT},
      {"clean without isolated take", dir / "take.caf", nullptr, &clean, dir / "o.caf", CV_ERR_FORMAT},
      {"isolated take one frame short", dir / "take.caf", shortPath.c_str(), &clean, dir / "o.caf", CV_ERR_ARGUMENT},
      {"output folder missing", dir / "take.caf", samePath.c_str(), &clean, dir / "no/o.caf", CV_ERR_IO},
  };
  for (const auto& c : cases) {
    // No expected status is 99, so a begin that fails without setting the status is caught.
    cv_status st = 99;
    EXPECT_EQ(cv_studio_begin(c.take.c_str(), c.isolated, c.steps, c.out.c_str(), nullptr, &st), nullptr) << c.name;
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "o.caf")) << c.name;
  }
  cv_status st = 99;
  // At full amount the mix is 1 - 10^(-32/20), about 0.9749, which leaves 2.5 % of the original
  // take beside the isolated one.
  const cv::VoiceAmounts amounts{1000, 0, 0, 0, 0, 0, 0, 0};
  auto chain =
      cv::StudioChain::begin((dir / "take.caf").c_str(), samePath.c_str(), &amounts, (dir / "o.caf").c_str(), st);
  ASSERT_NE(chain, nullptr);
  EXPECT_NEAR(chain->cleanMix(), 1 - std::pow(10.0, -1.6), 1e-12);
  EXPECT_EQ(cv_studio_end(nullptr, true, nullptr, nullptr), CV_ERR_ARGUMENT);
}

TEST(StudioChain, CleanBlendLowersWhatIsNotVoiceBy32Db) {
  const Signal take = cvsig::pink(1.0, -20, 1, 2);
  // With silence as the isolated take, the output holds only the share of the original that the
  // blend leaves in, so its level shows that share directly.
  const Signal isolated = cvsig::silence(1.0);
  const auto r = run_chain(take, cv_voice_steps{1000, 0, 0, 0, 0, 0, 0, 0}, &isolated);
  ASSERT_EQ(r.end, CV_OK);
  EXPECT_NEAR(level_db(r.output, 0, r.output.size()) - level_db(take.samples, 0, take.samples.size()), -32.0, 0.01);
}

// Speech over pink noise at -45 dBFS with a pause between two sentences, through the isolation
// job and the chain at the studio's usual amounts (strength 70): the pause's noise falls by at
// least 10 dB against the speech however long the pause lasts, as the leveler does not lift it.
TEST(StudioChain, APauseStaysQuietAgainstTheSpeechHoweverLong) {
  const Signal first = cvtake::speech("Welcome back to the show. Today we are talking about microphones at home.");
  const Signal second = cvtake::speech("So tell me how you got into this. It started with a borrowed recorder.");
  if (first.samples.empty() || second.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  for (const double pause : {2.0, 6.0}) {
    // The take is a second of silence, a sentence, the pause, a sentence and another second of
    // silence. The two indices taken on the way mark where the pause begins and ends.
    Signal take = cvsig::silence(1.0);
    take.append(first);
    const std::size_t spoken = take.samples.size();
    take.append(cvsig::silence(pause));
    const std::size_t resumed = take.samples.size();
    take.append(second);
    take.append(cvsig::silence(1.0));
    // The noise is made last, to the finished length, so it lies under speech and pause alike and
    // the sum below stays within both signals.
    const Signal noise = cvsig::pink(static_cast<double>(take.frames()) / 48000.0, -45, 1, 3);
    for (std::size_t i = 0; i < take.samples.size(); ++i) take.samples[i] += noise.samples[i];
    const Signal isolated{1, cviso::isolate(take.samples)};
    ASSERT_EQ(isolated.samples.size(), take.samples.size());
    const auto r = run_chain(take, cv_voice_steps{550, 0, 400, 500, 350, 700, 0, -2400}, &isolated, 1 << 20);
    ASSERT_EQ(r.end, CV_OK);
    // The first sentence against the pause, clear of its edges by a quarter of a second.
    const auto against = [&](const std::vector<float>& x) {
      // The result is negative when the pause is quieter than the speech. The first second is
      // skipped because it holds noise alone.
      return level_db(x, spoken + 12000, resumed - 12000) - level_db(x, 48000, spoken);
    };
    const double before = against(take.samples), after = against(r.output);
    std::printf("a pause of %.0f s: %.1f dB under the speech, %.1f dB after the chain\n", pause, -before, -after);
    // If the pause lay 25 dB under the speech before, it must lie more than 35 dB under it
    // afterwards.
    EXPECT_LT(after, before - 10.0) << pause << " s";
  }
}

TEST(StudioChain, ToneFiltersResponse) {
  struct Case {
    double frequency, gainDb, tolerance;
  };
  const auto filters = cv::ToneFilters::make(1000);
  for (const Case c : {Case{20, -19.1 + 4.0, 0.3}, Case{120, 3.0, 0.8}, Case{1000, 0.2, 0.4}, Case{3500, 2.0, 0.1},
                       Case{12000, 0.0, 0.2}}) {
    // Each frequency gets a fresh copy, so the filter history of one sine cannot colour the next.
    auto f = filters;
    const Signal s = cvsig::sine(1.0, c.frequency, 0.5);
    std::vector<float> out(s.samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(f(s.samples[i]));
    // Only the second half second is measured, after the filters have settled. It holds a whole
    // number of cycles at each of these frequencies, 10 of them at 20 Hz, so the levels have no
    // error from a cut cycle.
    EXPECT_NEAR(level_db(out, 24000, 48000) - level_db(s.samples, 24000, 48000), c.gainDb, c.tolerance) << c.frequency;
  }
}

TEST(StudioChain, CompressorStaticCurve) {
  // The result is the reduction for a level given in dB over the threshold. Amount 1000 matches a
  // ratio of 7, so 10 dB over is lowered by 8.57 dB; amount 500 matches a ratio of 4 and gives 7.5
  // dB.
  EXPECT_NEAR(cv::compression_db(10, 1000), (1 - 1.0 / 7) * 10, 1e-12);
  // Near the threshold the curve bends: (2 + 3)² / (2 · 6) = 25/12 is a knee 6 dB wide, giving
  // 1.79 dB where the straight line would give 1.71. The knee starts 3 dB below the threshold,
  // where the reduction is still zero.
  EXPECT_NEAR(cv::compression_db(2, 1000), 25.0 / 12 * 6 / 7, 1e-12);
  EXPECT_EQ(cv::compression_db(-3, 1000), 0);
  EXPECT_NEAR(cv::compression_db(10, 500), (1 - 1.0 / 4) * 10, 1e-12);
}

TEST(StudioChain, DeesserLowersOnlyTheSibilantBand) {
  // Per second: a quiet pause, a 300 Hz "voice" with 12 kHz hiss, the voice alone, a pause.
  Signal take{1, {}};
  for (int second = 0; second < 3; ++second) {
    take.append(cvsig::pink(0.2, -60, 1, 40 + second));
    Signal hissy = tone_blocks(300, 0.3, 20);
    const Signal hiss = tone_blocks(12000, 0.3, 20);
    for (std::size_t i = 0; i < hissy.samples.size(); ++i) hissy.samples[i] += hiss.samples[i];
    take.append(hissy);
    take.append(tone_blocks(300, 0.3, 50));
    take.append(cvsig::pink(0.1, -60, 1, 50 + second));
  }
  const auto plain = run_chain(take, cv_voice_steps{0, 0, 0, 0, 0, 0, 0, 0});
  const auto deessed = run_chain(take, cv_voice_steps{0, 0, 0, 0, 1000, 0, 0, 0});
  ASSERT_EQ(deessed.end, CV_OK);
  // Inside a burst the level drops (the hiss by up to 12 dB); outside nothing changes.
  const std::size_t in0 = 25 * 480, in1 = 35 * 480;
  // Voice and hiss have the same amplitude, so removing the hiss completely would lower the burst
  // by only about 3 dB. Blocks 25 to 35 stay five blocks clear of both ends of the burst, which
  // spans blocks 20 to 40.
  const double drop = level_db(deessed.output, in0, in1) - level_db(plain.output, in0, in1);
  // The band is lowered by subtracting its high-passed copy, whose phase turns, so the
  // hiss drops by less than the full reduction.
  EXPECT_LT(drop, -1.0);
  // Blocks 60 to 85 lie inside the first stretch of voice alone, blocks 40 to 90, well after the
  // burst.
  const std::size_t out0 = 60 * 480, out1 = 85 * 480;
  EXPECT_NEAR(level_db(deessed.output, out0, out1), level_db(plain.output, out0, out1), 0.05);
}

TEST(VoiceAnalysis, SilentTake) {
  for (std::int32_t level : {0, 1}) {
    cv::VoiceAnalysis a(4800);
    for (int i = 0; i < 4800; ++i) a.add(0.0);
    // Room and breath are at full amount, yet silence must keep a gain of exactly 1 in its ten
    // blocks.
    a.finish({0, 1000, 1000, 0, 0, level, 0, -2400});
    EXPECT_EQ(a.floor, -200);
    EXPECT_EQ(a.top, -200);
    EXPECT_EQ(a.threshold, -60);
    EXPECT_EQ(a.speechLevel, -200);
    EXPECT_EQ(a.deessThreshold, 6);
    EXPECT_EQ(a.gainCurve, std::vector<float>(10, 1.0f));
    // The threshold sits 3 dB under the level the speech will have: the target of -24 dB when the
    // leveler is on, even at amount 1, and the measured -200 dB when it is off.
    EXPECT_EQ(a.compressThreshold, level ? -27 : -203);
  }
  // One sample short of a block still counts as a block, so the end of a take is not lost.
  cv::VoiceAnalysis partial(479);
  for (int i = 0; i < 479; ++i) partial.add(0.1);
  partial.finish({});
  EXPECT_EQ(partial.levels.size(), 1u);
}

TEST(VoiceAnalysis, RoomReductionAndLeveler) {
  // 300 blocks of "speech" at level L, then 100 blocks 13 dB and 100 blocks 20 dB below.
  Signal s = tone_blocks(1000, 0.2, 300);
  s.append(tone_blocks(1000, 0.2 * std::pow(10, -13 / 20.0), 100));
  s.append(tone_blocks(1000, 0.2 * std::pow(10, -20 / 20.0), 100));
  auto analyse = [&](cv::VoiceAmounts amounts) {
    cv::VoiceAnalysis a(s.frames());
    for (float v : s.samples) a.add(v);
    a.finish(amounts);
    return a;
  };
  const auto room = analyse({0, 1000, 0, 0, 0, 0, 0, 0});
  // Blocks 350 and 450 are the middles of the two quieter stretches, far from the level changes.
  // Going 7 dB further down adds 13 dB of reduction.
  EXPECT_NEAR(20 * std::log10(room.gainCurve[350]), -2.0, 0.05);
  EXPECT_NEAR(20 * std::log10(room.gainCurve[450]), -15.0, 0.05);
  EXPECT_NEAR(room.gainCurve[150], 1.0f, 1e-6);
  // The leveler moves the whole take to the target: speech at E, target E + 6 dB.
  const double E = room.speechLevel;
  // The target is held in hundredths of a dB, so the checks use the rounded value: a speech level
  // of -17.123 gives -1112 and a gain of 6.003 dB, not 6.
  const auto level = analyse({0, 0, 0, 0, 0, 500, 0, static_cast<std::int32_t>(std::lround((E + 6) * 100))});
  EXPECT_NEAR(20 * std::log10(level.gainCurve[100]), (std::lround((E + 6) * 100) / 100.0) - E, 0.01);
  EXPECT_NEAR(level.compressThreshold, std::lround((E + 6) * 100) / 100.0 - 3, 1e-9);
}

TEST(VoiceAnalysis, BreathRunsOf15To150Blocks) {
  // Speech at 1 kHz, a very quiet floor, and bright runs (7 kHz) between the two.
  auto floorBlocks = [](int n) { return tone_blocks(1000, 0.0005, n); };
  Signal s = tone_blocks(1000, 0.3, 600);
  struct Run {
    int length;
    bool breath;
  };
  // The lengths sit on both sides of each limit: 15 and 150 blocks, 0.15 and 1.5 s, still count as
  // breaths, while one block less or more does not.
  const Run runs[] = {{14, false}, {15, true}, {150, true}, {151, false}};
  std::vector<int> starts;
  for (const auto& run : runs) {
    s.append(floorBlocks(60));
    // The signal consists of whole blocks, so this division is exact: the first run starts at
    // block 660, the second at 660 + 14 + 60 = 734.
    starts.push_back(static_cast<int>(s.frames() / 480));
    // The run lies about 29.5 dB under the speech and 26 dB above the floor, so neither can be
    // mistaken for it by level.
    s.append(tone_blocks(7000, 0.01, run.length));
  }
  s.append(floorBlocks(60));
  s.append(tone_blocks(1000, 0.3, 200));
  cv::VoiceAnalysis a(s.frames());
  for (float v : s.samples) a.add(v);
  a.finish({0, 0, 1000, 0, 0, 0, 0, 0});
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    const int mid = starts[i] + runs[i].length / 2;
    if (runs[i].breath)
      EXPECT_LT(a.gainCurve[static_cast<std::size_t>(mid)], 0.95f) << runs[i].length;
    else
      EXPECT_EQ(a.gainCurve[static_cast<std::size_t>(mid)], 1.0f) << runs[i].length;
  }
}

TEST(StudioChain, EmptyTakesBudgetsAndEarlyEnds) {
  cvtest::TempDir dir;
  ASSERT_TRUE(cvtake::write_take(dir / "empty.caf", Signal{1, {}}));
  const cv_voice_steps steps{0, 500, 500, 500, 500, 500, 500, -2000};
  cv_status st = 99;
  cv_studio* job = cv_studio_begin((dir / "empty.caf").c_str(), nullptr, &steps, (dir / "e.caf").c_str(), nullptr, &st);
  ASSERT_NE(job, nullptr);
  std::int64_t done = -1;
  EXPECT_EQ(cv_studio_step(job, 4096, &done), CV_OK);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(cv_studio_end(job, true, nullptr, nullptr), CV_OK);
  // The size is that of the headers alone: 8 bytes for the file, 44 for the description chunk and
  // 16 for the data chunk with its edit count.
  EXPECT_EQ(cvtest::file_size(dir / "e.caf"), 68);

  ASSERT_TRUE(cvtake::write_take(dir / "take.caf", cvsig::pink(1, -20, 1, 3)));
  job = cv_studio_begin((dir / "take.caf").c_str(), nullptr, &steps, (dir / "o.caf").c_str(), nullptr, &st);
  ASSERT_NE(job, nullptr);
  // A budget of zero is allowed: it moves nothing and does not count as finished.
  EXPECT_EQ(cv_studio_step(job, 0, &done), CV_MORE);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(cv_studio_step(job, 30000, &done), CV_MORE);
  cv_loudness before{}, after{};
  // Asking to keep the output cannot succeed here, as 30,000 of 48,000 frames leave the job inside
  // its first pass. The loudness so far is still reported, with nothing yet measured on the output
  // side.
  EXPECT_EQ(cv_studio_end(job, true, &before, &after), CV_ERR_STATE);
  EXPECT_FALSE(std::filesystem::exists(dir / "o.caf"));
  EXPECT_EQ(before.frames, 30000);
  EXPECT_EQ(after.frames, 0);
}
