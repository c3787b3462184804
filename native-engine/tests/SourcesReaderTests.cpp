/*
 * Checks how takes are opened into numbered slots and how cv::Reader serves samples from them.
 * Each test writes CAF files into a temporary directory, opens them in a cv_sources set and, for
 * the reader tests, reads through a Reader built on that set. Two tests then change the file on
 * disk behind the open slot, which shows whether data came from the cache or from the file. The
 * directory is declared first, then the set, then the reader, so destruction runs in the opposite
 * order and nothing outlives what it uses.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "takes/CafWriter.hpp"
#include "core/Reader.hpp"
#include "cv_sources.h"

namespace {

using cvtest::TempDir;

// A take whose sample k (interleaved) is k.
std::string counting_take(const TempDir& dir, const std::string& name, std::uint32_t frames, std::uint32_t channels) {
  const std::string path = dir / name;
  cv::CafWriter w;
  // Aborts because gtest's ASSERT macros need a function returning void.
  if (!w.open(path.c_str(), nullptr, channels)) std::abort();
  std::vector<float> s(std::size_t{frames} * channels);
  // Floats hold these whole numbers exactly, so a value read back tells precisely which sample it
  // was.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i);
  w.append(s.data(), frames);
  w.finish(false);
  return path;
}

// Lets the smart pointer destroy the set even when a failed ASSERT leaves the test early.
struct SourcesDeleter {
  void operator()(cv_sources* s) const { cv_sources_destroy(s); }
};
using SourcesPtr = std::unique_ptr<cv_sources, SourcesDeleter>;

TEST(Sources, OpenChecksSlotStateAndFormat) {
  TempDir dir;
  SourcesPtr set(cv_sources_create());
  const auto take = counting_take(dir, "a.caf", 100, 2);
  cvtest::write_bytes(dir / "w.wav", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'});
  cvtest::write_bytes(dir / "44k.caf", cvtest::caf_file({.rate = 44100.0}, 10));
  cvtest::write_bytes(dir / "16.caf", cvtest::caf_file({.flags = 2, .bits = 16}, 10));
  cvtest::write_bytes(dir / "3ch.caf", cvtest::caf_file({.channels = 3}, 10));

  ASSERT_EQ(cv_sources_open(set.get(), 7, take.c_str()), CV_OK);
  EXPECT_EQ(cv_sources_frames(set.get(), 7), 100);
  EXPECT_EQ(cv_sources_channels(set.get(), 7), 2u);
  struct Case {
    std::uint32_t slot;
    std::string path;
    cv_status status;
  };
  // Slot 4096 is one past the last valid slot, and slot 7 is already occupied. The other rows use
  // free slots, so their errors come from the file itself.
  const Case cases[] = {
      {4096, take, CV_ERR_ARGUMENT},        {7, take, CV_ERR_STATE},
      {8, dir / "none.caf", CV_ERR_IO},     {9, dir / "w.wav", CV_ERR_FORMAT},
      {10, dir / "44k.caf", CV_ERR_FORMAT}, {11, dir / "16.caf", CV_ERR_FORMAT},
      {12, dir / "3ch.caf", CV_ERR_FORMAT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cv_sources_open(set.get(), c.slot, c.path.c_str()), c.status) << c.path;
    // A failed open must leave its slot empty. Slot 7 is skipped because it still holds the first
    // take.
    if (c.slot != 7) {
      EXPECT_EQ(cv_sources_channels(set.get(), c.slot), 0u);
      EXPECT_EQ(cv_sources_frames(set.get(), c.slot), 0);
    }
  }
  ASSERT_EQ(cv_sources_open(set.get(), 4095, take.c_str()), CV_OK);
  cv::sources_close(set.get(), 7);
  EXPECT_EQ(cv_sources_channels(set.get(), 7), 0u);
  EXPECT_EQ(cv_sources_open(set.get(), 7, take.c_str()), CV_OK);
}

TEST(Reader, OutsideTheFileReadsAsZeros) {
  TempDir dir;
  SourcesPtr set(cv_sources_create());
  ASSERT_EQ(cv_sources_open(set.get(), 1, counting_take(dir, "m.caf", 100, 1).c_str()), CV_OK);
  ASSERT_EQ(cv_sources_open(set.get(), 2, counting_take(dir, "s.caf", 100, 2).c_str()), CV_OK);
  cv::Reader reader(set.get());
  struct Case {
    std::uint32_t slot;
    std::int64_t frame;
    std::uint32_t frames;
    std::vector<float> expected;
  };
  // Frames are per channel but expected values are interleaved: frame 98 of the stereo take starts
  // at sample 196. Frames before 0 and past 99 come back as zeros.
  const Case cases[] = {
      {1, -3, 6, {0, 0, 0, 0, 1, 2}},
      {1, 97, 5, {97, 98, 99, 0, 0}},
      {1, 100, 2, {0, 0}},
      {1, -10, 2, {0, 0}},
      {2, 98, 3, {196, 197, 198, 199, 0, 0}},
      {2, -1, 2, {0, 0, 0, 1}},
      {3, 0, 3, {0, 0, 0}},  // closed slot: `frames` zero samples
      {4096, 0, 2, {0, 0}},  // no such slot
  };
  for (const auto& c : cases) {
    // Filled with -9 so that a zero the reader wrote differs from a sample it never touched.
    std::vector<float> out(c.expected.size(), -9.0f);
    EXPECT_TRUE(reader.read(c.slot, c.frame, c.frames, out.data()));
    EXPECT_EQ(out, c.expected) << "slot " << c.slot << " frame " << c.frame;
  }
  EXPECT_EQ(reader.readErrors(), 0u);
}

TEST(Reader, AShrunkFileCountsReadErrors) {
  TempDir dir;
  SourcesPtr set(cv_sources_create());
  const auto path = counting_take(dir, "m.caf", 100'000, 1);
  ASSERT_EQ(cv_sources_open(set.get(), 0, path.c_str()), CV_OK);
  // The samples start at byte 68, so this keeps exactly 1,000 mono frames while the slot was
  // opened with 100,000.
  ASSERT_EQ(::truncate(path.c_str(), 68 + 1000 * 4), 0);
  cv::Reader reader(set.get());
  std::vector<float> out(4);
  // Chunk 0 is loaded whole: the bytes still there arrive, the load of the rest fails.
  EXPECT_FALSE(reader.read(0, 996, 4, out.data()));
  // All four requested frames survive, yet the read reports failure because the load of their
  // chunk fell short.
  EXPECT_EQ(out, (std::vector<float>{996, 997, 998, 999}));
  EXPECT_EQ(reader.readErrors(), 1u);
  // Past the new end within the same chunk: missing frames read as zeros.
  EXPECT_FALSE(reader.read(0, 999, 3, out.data()));
  EXPECT_EQ(out[0], 999.0f);
  EXPECT_EQ(out[1], 0.0f);
  // The same chunk counts an error again on the second read.
  EXPECT_EQ(reader.readErrors(), 2u);
  // Chunk 1 (frames 65,536 onwards) lies wholly past the new end.
  EXPECT_FALSE(reader.read(0, 70'000, 4, out.data()));
  EXPECT_EQ(out, (std::vector<float>(4, 0.0f)));
  EXPECT_EQ(reader.readErrors(), 3u);
}

TEST(Reader, LeastRecentlyUsedChunkIsEvictedAndForgetReloads) {
  TempDir dir;
  // A sparse stereo take of 130 chunks (32,768 frames each); only its first samples are set.
  const std::string path = dir / "big.caf";
  {
    auto head = cvtest::caf_file({.channels = 2}, 1);
    // Sets the data chunk's 64-bit size to -1, which in CAF means the data runs to the end of the
    // file, so the truncate below decides the length.
    for (int i = 56; i < 64; ++i) head[static_cast<std::size_t>(i)] = 0xFF;
    cvtest::write_bytes(path, head);
    // One chunk is 32,768 frames × 2 channels × 4 bytes = 262,144 bytes.
    ASSERT_EQ(::truncate(path.c_str(), 68 + 130LL * 262'144), 0);
  }
  SourcesPtr set(cv_sources_create());
  ASSERT_EQ(cv_sources_open(set.get(), 5, path.c_str()), CV_OK);
  cv::Reader reader(set.get());
  float frame[2];
  ASSERT_TRUE(reader.read(5, 0, 1, frame));
  EXPECT_EQ(frame[1], 0.001f);

  // Overwrites the first frame directly in the file, so the next read shows whether the reader
  // went back to disk.
  const int fd = ::open(path.c_str(), O_WRONLY);
  const float changed[2] = {5.0f, 6.0f};
  ASSERT_EQ(::pwrite(fd, changed, sizeof changed, 68), static_cast<ssize_t>(sizeof changed));
  ::close(fd);
  ASSERT_TRUE(reader.read(5, 0, 1, frame));
  EXPECT_EQ(frame[0], 0.0f) << "chunk 0 comes from the cache";

  reader.forget(5);
  ASSERT_TRUE(reader.read(5, 0, 1, frame));
  EXPECT_EQ(frame[0], 5.0f) << "after forget the chunk is read again";

  // The file now holds 7 while the cache holds 5, so the value read for chunk 0 reveals an
  // eviction.
  const int fd2 = ::open(path.c_str(), O_WRONLY);
  const float again[2] = {7.0f, 8.0f};
  ASSERT_EQ(::pwrite(fd2, again, sizeof again, 68), static_cast<ssize_t>(sizeof again));
  ::close(fd2);
  // 127 other chunks fit beside chunk 0; the 128th other one evicts it.
  for (std::int64_t k = 1; k <= 127; ++k) ASSERT_TRUE(reader.read(5, k * 32'768, 1, frame));
  ASSERT_TRUE(reader.read(5, 0, 1, frame));
  EXPECT_EQ(frame[0], 5.0f) << "still cached with 128 chunks in use";
  // The read of chunk 0 just above made it the newest. Touching chunks 1 to 127 again leaves it
  // the oldest, so loading chunk 128 pushes it out.
  for (std::int64_t k = 1; k <= 128; ++k) ASSERT_TRUE(reader.read(5, k * 32'768, 1, frame));
  ASSERT_TRUE(reader.read(5, 0, 1, frame));
  EXPECT_EQ(frame[0], 7.0f) << "the 129th distinct chunk evicted chunk 0";
}

}  // namespace
