// Aligner: two recordings of the same speech (espeak-ng), delayed, resampled and noisy.
#include <gtest/gtest.h>

#include <bit>

#include "AlignerReference.hpp"
#include "SignalSupport.hpp"
#include "TakeSupport.hpp"
#include "cv_align.h"

namespace {

using cvsig::Signal;

// A recording of the speech: `lead` seconds of room noise first, the speech at `gain`,
// and room noise of its own throughout.
Signal recording(const Signal& speech, double lead, float gain, unsigned seed, double tail = 2.0) {
  // Seconds become frames at 48 kHz: with a lead of 1 and a tail of 2, the buffer is 48,000
  // frames, then the speech, then 96,000 frames.
  Signal s = cvsig::pink(lead + tail, -55, 1, seed);
  s.samples.resize(static_cast<std::size_t>(std::llround(lead * 48000)) + speech.samples.size() +
                       static_cast<std::size_t>(tail * 48000),
                   0.0f);
  // The noise seed is the recording's own plus 100, so seeds 1 and 2 give two different noises
  // (101 and 102). Only the speech is then common to both recordings, and that is what the aligner
  // has to find.
  Signal noise = cvsig::pink(static_cast<double>(s.samples.size()) / 48000.0, -55, 1, seed + 100);
  // Rounded exactly as in the resize above. If the two differed, adding the speech below could run
  // past the end of the buffer.
  const auto at = static_cast<std::size_t>(std::llround(lead * 48000));
  for (std::size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = noise.samples[i];
  for (std::size_t i = 0; i < speech.samples.size(); ++i) s.samples[at + i] += gain * speech.samples[i];
  return s;
}

struct Outcome {
  cv_status status;
  cv_alignment alignment;
};

// Runs the whole C interface once, on slots 1 and 2. The checks are EXPECT because GoogleTest's
// ASSERT macros return without a value and cannot stand in a function that returns one. The
// aligner is destroyed while the source set it was made from is still alive.
Outcome align(const Signal& a, const Signal& b) {
  cvtake::SourceSet set;
  EXPECT_TRUE(set.put(1, a));
  EXPECT_TRUE(set.put(2, b));
  cv_aligner* al = cv_aligner_create(set.raw);
  EXPECT_EQ(cv_aligner_add(al, 1), CV_OK);
  EXPECT_EQ(cv_aligner_add(al, 2), CV_OK);
  Outcome o{};
  o.status = cv_aligner_pair(al, 1, 2, &o.alignment);
  cv_aligner_destroy(al);
  return o;
}

}  // namespace

// Leads are in seconds and speedB is a factor on the speech of b. A case with found = false still
// expects CV_OK: not finding a match is a result, not an error.
struct AlignCase {
  const char* name;
  double leadA, leadB, speedB;
  bool found;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class AlignerCases : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignerCases, FindsOffsetAndSpeed) {
  const auto& c = GetParam();
  const Signal speech = cvtake::speech(cvtake::kSpeechText);
  if (speech.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  const Signal a = recording(speech, c.leadA, 1.0f, 1);
  const Signal spokenB = c.speedB == 1.0 ? speech : cvtake::speech(cvtake::kSpeechText, c.speedB);
  const Signal b = recording(spokenB, c.leadB, 0.4f, 2);
  const auto o = align(a, b);
  EXPECT_EQ(o.status, CV_OK);
  ASSERT_EQ(o.alignment.found, c.found);
  if (!c.found) return;
  // The speech of a at frame t sits in b at (t − leadA) × speedB + leadB.
  const double expected = (c.leadB - c.leadA * c.speedB) * 48000.0;
  // With leads 1 and 6 and speed 1.0002, the expected offset is (6 − 1.0002) × 48,000 = 239,990.4
  // frames. With leads 11 and 1 at equal speed it is −480,000, so the sign matters too.
  EXPECT_NEAR(o.alignment.offset, expected, 2.0);
  // The tolerance is a tenth of the smallest speed difference tested, 0.0002, so an answer of
  // plain 1.0 would fail that case.
  EXPECT_NEAR(o.alignment.speed, c.speedB, 2e-5);
  EXPECT_GE(o.alignment.agreed, 2);
}

// The last two cases bracket the accepted speed: 0.02 % off must be found and 0.05 % off must be
// refused. Test names may hold only letters, digits and underscores, hence "0_02_percent".
INSTANTIATE_TEST_SUITE_P(Recordings, AlignerCases,
                         ::testing::Values(AlignCase{"same_start", 1, 1, 1.0, true},
                                           AlignCase{"second_starts_10s_later", 1, 11, 1.0, true},
                                           AlignCase{"first_starts_10s_later", 11, 1, 1.0, true},
                                           AlignCase{"second_runs_0_02_percent_fast", 1, 6, 1.0002, true},
                                           AlignCase{"second_runs_0_05_percent_fast", 1, 6, 1.0005, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Aligner, IdenticalCopiesAlignExactly) {
  const Signal speech = cvtake::speech(cvtake::kSpeechText);
  if (speech.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  const Signal a = recording(speech, 1, 1.0f, 1);
  const auto o = align(a, a);
  ASSERT_TRUE(o.alignment.found);
  EXPECT_NEAR(o.alignment.offset, 0, 0.1);
  EXPECT_NEAR(o.alignment.speed, 1, 1e-7);
}

TEST(Aligner, WhatNeverAligns) {
  const Signal speech = cvtake::speech("One short sentence, spoken once and no more.");
  if (speech.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  // Shorter than 20 seconds, and silence.
  EXPECT_FALSE(align(recording(speech, 1, 1, 1), recording(speech, 2, 1, 2)).alignment.found);
  // Thirty seconds is past the length limit, so here it is the lack of content that must prevent a
  // match.
  EXPECT_FALSE(align(cvsig::silence(30), cvsig::silence(30)).alignment.found);

  cvtake::SourceSet set;
  ASSERT_TRUE(set.put(0, cvsig::pink(0.005, -20, 1)));  // fewer than 480 frames
  cv_aligner* al = cv_aligner_create(set.raw);
  EXPECT_EQ(cv_aligner_add(al, 0), CV_OK);
  EXPECT_EQ(cv_aligner_add(al, 5), CV_ERR_ARGUMENT);  // closed slot
  // Filled with values that no check below expects, so that a failed call which left the struct
  // alone would be noticed.
  cv_alignment out{123, 4, 5, true};
  EXPECT_EQ(cv_aligner_pair(al, 0, 5, &out), CV_ERR_ARGUMENT);
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.speed, 1.0);
  // A source too short to align can still be added and paired; the answer is CV_OK with nothing
  // found.
  EXPECT_EQ(cv_aligner_pair(al, 0, 0, &out), CV_OK);
  EXPECT_FALSE(out.found);
  cv_aligner_destroy(al);
  cv_aligner_destroy(nullptr);
}

TEST(Aligner, PairsAsFirstWrittenToTheBit) {
  const Signal speech = cvtake::speech(cvtake::kSpeechText);
  if (speech.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  struct Case {
    double leadA, leadB, speedB;
    float gainB;
    bool stereoB;
  };
  const Case cases[] = {
      {1, 11, 1.0, 0.4f, false}, {11, 1, 1.0, 0.4f, true}, {1, 6, 1.0002, 0.4f, false}, {2, 3, 1.0001, 0.05f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leadA << " " << c.leadB << " " << c.speedB);
    const Signal a = recording(speech, c.leadA, 1.0f, 1);
    Signal b = recording(c.speedB == 1.0 ? speech : cvtake::speech(cvtake::kSpeechText, c.speedB), c.leadB, c.gainB, 2);
    if (c.stereoB) {
      // The second channel a little louder, so that mixing them down matters.
      Signal stereo{2, std::vector<float>(b.samples.size() * 2)};
      // Interleaves b into left and right. It reads b to the end before the assignment below
      // replaces it.
      for (std::size_t i = 0; i < b.samples.size(); ++i) {
        stereo.samples[2 * i] = b.samples[i];
        stereo.samples[2 * i + 1] = 1.25f * b.samples[i];
      }
      b = stereo;
    }
    cvtake::SourceSet set;
    ASSERT_TRUE(set.put(1, a));
    ASSERT_TRUE(set.put(2, b));
    cv::Aligner aligner(set.raw);
    ASSERT_EQ(aligner.add(1), CV_OK);
    ASSERT_EQ(aligner.add(2), CV_OK);
    cv_alignment expected{};
    // The reference works on the aligner's own envelopes, so this compares the pairing alone and
    // not how envelopes are made. Both sources must have been added before their envelopes are
    // dereferenced.
    const cv_status expectedStatus = cvref::pair(set.raw, 1, 2, *aligner.envelope(1), *aligner.envelope(2), expected);
    for (int round = 0; round < 2; ++round) {  // the second with the correlators kept from the first
      cv_alignment out{};
      EXPECT_EQ(aligner.pair(1, 2, out), expectedStatus);
      EXPECT_EQ(out.found, expected.found);
      EXPECT_EQ(out.agreed, expected.agreed);
      // Compared as bit patterns: a difference in the last bit, or between 0.0 and −0.0, fails.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(out.offset), std::bit_cast<std::uint64_t>(expected.offset));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(out.speed), std::bit_cast<std::uint64_t>(expected.speed));
    }
  }
}
