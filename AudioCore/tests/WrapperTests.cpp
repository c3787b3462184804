/*
 * Follows one interrupted take through the wrappers: it is repaired, its peaks are read, it is
 * opened as a source and finally rendered through an arrangement. The order matters, since
 * recovery creates the peaks file and makes the take readable for the steps after it. Failures are
 * tried along the way and must not disturb the good take.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TestFolder.hpp"

#include "AudioCore/Arrangement.hpp"
#include "AudioCore/Peaks.hpp"
#include "AudioCore/Renderer.hpp"
#include "AudioCore/Sources.hpp"
#include "InterruptedTake.hpp"

namespace {

using AudioCoreTesting::Folder;

namespace fs = std::filesystem;
using AudioCore::AudioError;

TEST(Wrappers, SourcesRendererPeaksAndRecovery) {
  Folder dir;
  const auto take = dir.path / "t.caf";
  const auto peaks = dir.path / "t.peaks";
  AudioCoreTesting::writeInterruptedTake(take, 600, [](std::uint32_t) { return 1.0f; });
  auto kept = AudioCore::recoverTake(take, peaks);
  ASSERT_TRUE(kept.has_value());
  // The file ends in two stray bytes, less than one 4-byte frame; they are dropped and the 600
  // whole frames are kept.
  EXPECT_EQ(*kept, 600);
  // A missing take is a success with 0 frames; -1 would show that an error came back.
  EXPECT_EQ(AudioCore::recoverTake(dir.path / "none.caf", dir.path / "none.peaks").value_or(-1), 0);
  std::ofstream(dir.path / "junk.caf") << "not a take at all, not at all, not at all, not at all, not at all!";
  EXPECT_EQ(AudioCore::recoverTake(dir.path / "junk.caf", dir.path / "junk.peaks").error(), AudioError::io);

  auto p = AudioCore::Peaks::open(peaks);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->blocks, 3);
  float pair[2];
  p->read(0, 3, 1, pair);
  EXPECT_FLOAT_EQ(pair[1], 1.0f);
  EXPECT_EQ(AudioCore::Peaks::open(dir.path / "missing.peaks").error(), AudioError::io);

  auto sources = std::make_shared<AudioCore::Sources>();
  // Slot 4096 is out of range, which is checked apart from the file: the take itself is good.
  EXPECT_EQ(sources->open(4096, take).error(), AudioError::argument);
  EXPECT_EQ(sources->open(0, dir.path / "none.caf").error(), AudioError::io);
  ASSERT_TRUE(sources->open(0, take).has_value());
  // A slot in use is not replaced; the first source stays open, as the next two checks show.
  EXPECT_EQ(sources->open(0, take).error(), AudioError::state);
  EXPECT_EQ(sources->frames(0), 600);
  EXPECT_EQ(sources->channels(0), 1u);

  cv_segment s{};
  s.source = 0;
  s.start = 10;
  s.length = 100;
  s.gain = 0.5f;
  AudioCore::Arrangement a{{s}, {}, 200};
  auto b = a;
  EXPECT_EQ(a, b);
  b.segments[0].duck_count = 1;
  EXPECT_NE(a, b);
  b = a;
  b.points.push_back({0, 1.0f});
  EXPECT_NE(a, b);

  AudioCore::Renderer renderer(sources, a);
  sources.reset();  // the renderer keeps the set alive
  std::vector<float> out(2 * 20);
  EXPECT_EQ(renderer.render(0, 20, out.data()), 0);
  // The output is interleaved stereo and the segment starts at frame 10, so frame 9 is silent.
  // From frame 10 the mono 1.0 times the gain 0.5 gives 0.5, in the right channel too, as index 39
  // shows.
  EXPECT_EQ(out[2 * 9], 0.0f);
  EXPECT_EQ(out[2 * 10], 0.5f);
  EXPECT_EQ(out[2 * 19 + 1], 0.5f);
  EXPECT_DEATH(renderer.render(0, 4'294'967'296LL, out.data()), "unsigned 32-bit");
}

}  // namespace
