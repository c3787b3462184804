/*
 * Exercises the making of a processed version of a source: the loudness lift, the progress
 * reports, the reuse of finished versions, and what happens when makes overlap, stop or fail. Each
 * test with audio builds a temporary studio, adds a synthetic voice and calls make, which leaves
 * an audio file and a JSON note in the package's sound folder. made then finds that version only
 * while its note is acceptable. An isolated take is kept beside the versions and serves later
 * makes with other amounts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "../StudioPackage.hpp"
#include "StudioAudio/sound/SoundMaking.hpp"

using namespace StudioAudio;
namespace fs = std::filesystem;
using Amounts = VezuveVor::StudioSound::Amounts;

namespace {

// The values are positional, in the order of the letters in the file key: {600, 0, 0, 0, 0, 700,
// 0} becomes c600r0b0t0d0l700k0. The first is the clean amount, and 0 there means that no
// isolation is done.
constexpr Amounts plain{0, 0, 0, 0, 0, 700, 0};
constexpr Amounts cleaned{550, 0, 0, 0, 0, 700, 0};

// Returns interleaved stereo, so the vector holds two floats a frame, with the same sample on both
// sides. The 180 Hz tone swells between 0 and 0.1 three times a second.
std::vector<float> speechLike(std::int64_t frames) {
  std::vector<float> out(static_cast<std::size_t>(frames * 2));
  for (std::int64_t i = 0; i < frames; ++i) {
    const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * static_cast<double>(i) / 48000.0);
    const float v = static_cast<float>(0.1 * env * std::sin(2 * M_PI * 180 * static_cast<double>(i) / 48000.0));
    out[static_cast<std::size_t>(2 * i)] = out[static_cast<std::size_t>(2 * i + 1)] = v;
  }
  return out;
}

// Lists the sound folder without the lock file, so that an empty list means no take or note was
// left. The names are sorted because directory iteration has no defined order.
std::vector<std::string> soundFiles(const VezuveVor::EpisodePackage& package) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(package.sound()))
    if (entry.path().filename() != ".making.lock") names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

TEST(SoundMaking, LiftReachesTheProcessedLoudnessUnderTheCeiling) {
  const double inf = INFINITY;
  // The cases fix a ceiling of -0.1 dB: a peak of -3 dB allows 2.9 dB of the 6 dB wanted, and a
  // peak of -0.05 dB, already above it, needs a cut of 0.05 dB. An infinite loudness on either
  // side gives a lift of 0 dB, which is a factor of 1.
  struct Case {
    double beforeI, beforePeak, afterI, dB;
  } cases[] = {
      {-30, -20, -24, 6},                            // the loudness difference
      {-30, -3, -24, 2.9},                           // held by the peak ceiling
      {-30, -0.05, -24, -0.05}, {-20, -6, -24, -4},  // quieter after: a cut
      {-inf, -inf, -24, 0},                          // silence: no lift
      {-30, -inf, -24, 0},                           // no peak known: no boost
      {-30, -10, -inf, 0},
  };
  for (const auto& c : cases) {
    AudioCore::Loudness before, after;
    before.integrated = c.beforeI;
    before.samplePeak = c.beforePeak;
    after.integrated = c.afterI;
    // lift returns a linear factor, so the table's decibels are converted first: 6 dB is about
    // 1.995.
    EXPECT_NEAR(SoundMaking::lift(before, after), std::pow(10.0, c.dB / 20.0), 1e-5)
        << c.beforeI << " " << c.beforePeak;
  }
}

TEST(SoundMaking, ProgressRunsOverTheIsolationAndTheChain) {
  StudioTest::Studio studio;
  auto source = studio.add("voice", speechLike(48000 * 8), 0);
  // The order matters. plain isolates nothing, cleaned makes the isolated take, and the 600
  // version reuses that take, so its share for isolation is 0 although its clean amount is not.
  for (const auto& [amounts, firstShare] :
       {std::pair{plain, 0.0}, std::pair{cleaned, 0.7}, std::pair{Amounts{600, 0, 0, 0, 0, 700, 0}, 0.0}}) {
    std::vector<double> seen;
    auto made = SoundMaking::make(source, amounts, studio.package, [&](double f) { seen.push_back(f); });
    ASSERT_TRUE(made.has_value()) << amounts.key();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::ranges::is_sorted(seen)) << amounts.key();
    EXPECT_NEAR(seen.back(), 1.0, 1e-9);
    // With isolation to do, the first steps stay within its share; otherwise the chain starts at once.
    if (firstShare > 0) { EXPECT_LE(seen.front(), firstShare); }
    // Isolation must also reach the end of its share: some report has to lie just below or at 0.7
    // before the chain takes over.
    if (firstShare > 0) { EXPECT_TRUE(std::ranges::any_of(seen, [](double f) { return f > 0.69 && f <= 0.7 + 1e-9; })); }
    // This holds because plain runs first, before any isolated take exists for the source.
    if (amounts.clean == 0) { EXPECT_FALSE(fs::exists(*studio.package.isolated(source.id))); }
  }
  // The last make removed the other amounts' files and kept the isolated take.
  const std::string id = source.id.value;
  EXPECT_EQ(soundFiles(studio.package), (std::vector<std::string>{id + "-c600r0b0t0d0l700k0.caf",
                                                                  id + "-c600r0b0t0d0l700k0.json", id + ".clean.caf"}));
}

TEST(SoundMaking, AVersionWithoutItsNoteIsMadeAgain) {
  StudioTest::Studio studio;
  auto source = studio.add("voice", speechLike(48000 * 3), 0);
  auto first = SoundMaking::make(source, plain, studio.package);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(SoundMaking::made(source.id, plain, studio.package), first);
  // With only the note removed, the audio file alone must not count as a finished version.
  fs::remove(*studio.package.processedNote(source.id, plain));
  EXPECT_FALSE(SoundMaking::made(source.id, plain, studio.package).has_value());
  std::vector<double> seen;
  auto again = SoundMaking::make(source, plain, studio.package, [&](double f) { seen.push_back(f); });
  ASSERT_TRUE(again.has_value());
  EXPECT_GT(seen.size(), 1u);  // processed, not found
  // Equality with the first result also requires that processing the same source with the same
  // amounts repeats exactly.
  EXPECT_EQ(again, first);

  // This is valid JSON without a lift entry. The temporary stream closes at the end of the
  // statement, so the text is on disk before made reads it.
  std::ofstream(*studio.package.processedNote(source.id, plain)) << R"({"gain": 1})";
  EXPECT_FALSE(SoundMaking::made(source.id, plain, studio.package).has_value());
}

TEST(SoundMaking, AVersionAnOlderChainMadeIsMadeAgain) {
  StudioTest::Studio studio;
  auto source = studio.add("voice", speechLike(48000 * 3), 0);
  auto first = SoundMaking::make(source, plain, studio.package);
  ASSERT_TRUE(first.has_value());
  const auto note = *studio.package.processedNote(source.id, plain);
  // Each note has a usable lift, so the chain entry decides: it is absent, a lower number, or a
  // string where a number is expected.
  for (const char* older : {R"({"lift": 1.5})", R"({"lift": 1.5, "chain": 1})", R"({"lift": 1.5, "chain": "2"})"}) {
    std::ofstream(note) << older;
    EXPECT_FALSE(SoundMaking::made(source.id, plain, studio.package).has_value()) << older;
    std::vector<double> seen;
    auto again = SoundMaking::make(source, plain, studio.package, [&](double f) { seen.push_back(f); });
    ASSERT_TRUE(again.has_value()) << older;
    EXPECT_GT(seen.size(), 1u) << older;  // processed, not found
    EXPECT_EQ(again, first) << older;
    EXPECT_EQ(SoundMaking::made(source.id, plain, studio.package), first) << older;
  }
}

TEST(SoundMaking, ASecondMakeOfTheSourceWaitsAndFindsTheFirstOnesResult) {
  StudioTest::Studio studio;
  auto source = studio.add("voice", speechLike(48000 * 60), 0);
  // A placeholder until the runner assigns its result. It is declared before the thread that
  // writes it and is read only after the join, so it needs no lock.
  std::expected<MadeSound, ExportError> first = std::unexpected(ExportError::nothing());
  std::atomic<bool> started{false};
  std::jthread runner(
      [&] { first = SoundMaking::make(source, cleaned, studio.package, [&](double) { started = true; }); });
  while (!started) std::this_thread::yield();
  std::vector<double> waited;
  std::vector<double> isolationSeen;
  std::jthread isolating([&] {
    // ASSERT_TRUE returns from the lambda alone, not from the test, and requires the lambda to
    // return void.
    ASSERT_TRUE(
        SoundMaking::isolate(source, studio.package, [&](double f) { isolationSeen.push_back(f); }).has_value());
  });
  auto second = SoundMaking::make(source, cleaned, studio.package, [&](double f) { waited.push_back(f); });
  runner.join();
  isolating.join();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, *first);
  ASSERT_FALSE(waited.empty());
  EXPECT_DOUBLE_EQ(waited.back(), 1.0);
  EXPECT_FALSE(isolationSeen.empty());
  // working has a value while a source is being processed, so an empty one shows that all three
  // calls have released it.
  EXPECT_FALSE(SoundMaking::working(source.id, studio.package).has_value());
}

TEST(SoundMaking, AStoppedOrFailedMakeLeavesNoFileAndFreesTheSource) {
  StudioTest::Studio studio;
  auto source = studio.add("voice", speechLike(48000 * 20), 0);
  std::stop_source stop;
  auto stopped = SoundMaking::make(
      source, cleaned, studio.package,
      [&](double f) {
        // 0.1 lies inside the isolation's share of 0.7, so the request comes before the chain has
        // started.
        if (f > 0.1) stop.request_stop();
      },
      stop.get_token());
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().kind, ExportError::Kind::cancelled);
  EXPECT_TRUE(soundFiles(studio.package).empty());
  EXPECT_FALSE(SoundMaking::working(source.id, studio.package).has_value());

  // The copy keeps the id and changes only the file, so the checks on source.id below cover these
  // failures too: first a file that is absent, then a path leading out of the package.
  VezuveVor::Source gone = source;
  gone.file = "media/none.caf";
  EXPECT_FALSE(SoundMaking::make(gone, plain, studio.package).has_value());
  gone.file = "../outside.caf";
  EXPECT_FALSE(SoundMaking::make(gone, plain, studio.package).has_value());
  EXPECT_TRUE(soundFiles(studio.package).empty());
  EXPECT_FALSE(SoundMaking::working(source.id, studio.package).has_value());
}

}  // namespace
