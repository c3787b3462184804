/*
 * Writes takes with the CAF writer and checks the resulting files byte by byte, then damages or
 * interrupts such files and checks what recovery makes of them. Audio starts at byte 68 as 32-bit
 * floats, and the header's data size stays "unknown" until the writer finishes, which is what lets
 * a reader count the frames of a growing file and lets recovery repair one cut short. The optional
 * peaks file has 16 bytes of header and then one minimum and maximum for every 256 frames. Most
 * tests work in a temporary directory of their own and go through open, append and finish in that
 * order. The last test has ffprobe and sox read the finished files.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "takes/CafInfo.hpp"
#include "takes/CafWriter.hpp"
#include "takes/PeakCode.hpp"
#include "cv_caf.h"

namespace {

using cvtest::TempDir;

// The returned info means something only when the read succeeded. Callers that expect a refusal
// must pass `ok`, since a failure otherwise shows only as a default CafInfo.
cv::CafInfo info_of(const std::string& path, bool* ok = nullptr) {
  cv::CafInfo info;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool read = fd >= 0 && cv::caf_read_info(fd, info);
  if (fd >= 0) ::close(fd);
  if (ok != nullptr) *ok = read;
  return info;
}

// A sine of amplitude 0.9 and about 628 samples a period, so nothing clips and neighbouring peak
// blocks differ. The phase runs over the interleaved index, so the two channels of a stereo frame
// differ as well and a swap would show.
std::vector<float> ramp(std::uint32_t frames, std::uint32_t channels) {
  std::vector<float> s(std::size_t{frames} * channels);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.9f;
  return s;
}

TEST(CafWriter, FreshTakeIsAValidGrowingFile) {
  TempDir dir;
  cv::CafWriter w;
  ASSERT_TRUE(w.open((dir / "a.caf").c_str(), nullptr, 2));
  const auto b = cvtest::bytes(dir / "a.caf");
  ASSERT_EQ(b.size(), 68u);
  // The 68 bytes are 8 of file header, 12 + 32 of the desc chunk, 12 of the data chunk's header
  // and 4 of edit count. Numbers are big-endian. Flags 3 mean little-endian float samples, and 8
  // bytes a packet is one stereo frame. The data size of eight 0xFF bytes is −1, which in CAF
  // means that the data runs to the end of the file.
  const unsigned char expected[68] = {
      'c',  'a',  'f',  'f', 0,   1,   0,   0,   'd',  'e',  's',  'c',  0,    0,    0,    0,    0, 0, 0, 32,
      0x40, 0xE7, 0x70, 0,   0,   0,   0,   0,  // 48000.0
      'l',  'p',  'c',  'm', 0,   0,   0,   3,   0,    0,    0,    8,    0,    0,    0,    1,    0, 0, 0, 2,
      0,    0,    0,    32,  'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.end()), std::vector<unsigned char>(expected, expected + 68));
  bool ok = false;
  const auto info = info_of(dir / "a.caf", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.frames, 0);
  EXPECT_FALSE(info.size_known);
  EXPECT_EQ(info.channels, 2u);
  EXPECT_EQ(info.data_offset, 68);

  // While it grows, readers see every whole frame written so far.
  const auto s = ramp(300, 2);
  ASSERT_TRUE(w.append(s.data(), 300));
  EXPECT_EQ(info_of(dir / "a.caf").frames, 300);
  EXPECT_TRUE(w.barrier());
  EXPECT_TRUE(w.finish(false));
  EXPECT_FALSE(w.isOpen());
  // Once finished, the writer refuses further appends and a second finish instead of touching the
  // file.
  EXPECT_FALSE(w.append(s.data(), 1));
  EXPECT_FALSE(w.finish(false));
}

TEST(CafWriter, FinishedTakeAndPeaksHaveExactSizes) {
  TempDir dir;
  cv::CafWriter w;
  ASSERT_TRUE(w.open((dir / "t.caf").c_str(), (dir / "t.peaks").c_str(), 1));
  const auto s = ramp(1000, 1);
  // Appends of odd sizes: peak blocks continue across calls.
  ASSERT_TRUE(w.append(s.data(), 100));
  ASSERT_TRUE(w.append(s.data() + 100, 500));
  ASSERT_TRUE(w.append(s.data() + 600, 400));
  ASSERT_TRUE(w.finish(false));

  const auto b = cvtest::bytes(dir / "t.caf");
  ASSERT_EQ(b.size(), 4068u);
  std::uint64_t size = 0;
  // The data chunk's size is the big-endian number in bytes 56 to 63. It counts the 4 bytes of
  // edit count too: 1,000 × 4 + 4 = 4,004.
  for (int i = 56; i < 64; ++i) size = (size << 8) | b[static_cast<std::size_t>(i)];
  EXPECT_EQ(size, 4004u);
  EXPECT_EQ(std::memcmp(b.data() + 68, s.data(), 4000), 0);

  const auto p = cvtest::bytes(dir / "t.peaks");
  // 1,000 frames make four blocks of 4 bytes; the last one covers only frames 768 to 999 and is
  // written by finish.
  ASSERT_EQ(p.size(), 16u + 4 * 4);
  // The length is given because the header holds zero bytes, at which a string comparison would
  // stop.
  EXPECT_EQ(std::memcmp(p.data(), "CVPK\1\0\0\0\0\1\0\0\0\0\0\0", 16), 0);
  for (int k = 0; k < 4; ++k) {
    const int from = k * 256;
    const int to = std::min(1000, from + 256);
    const float lo = *std::min_element(s.begin() + from, s.begin() + to);
    const float hi = *std::max_element(s.begin() + from, s.begin() + to);
    const auto at = static_cast<std::size_t>(16 + 4 * k);
    // Peaks are little-endian 16-bit numbers. The cast to int16_t brings back the sign of the
    // minimum, which the two unsigned bytes have lost.
    EXPECT_EQ(static_cast<std::int16_t>(p[at] | (p[at + 1] << 8)), std::lrint(lo * 32767.0)) << k;
    EXPECT_EQ(static_cast<std::int16_t>(p[at + 2] | (p[at + 3] << 8)), std::lrint(hi * 32767.0)) << k;
  }
  bool ok = false;
  const auto info = info_of(dir / "t.caf", &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(info.size_known);
  EXPECT_EQ(info.frames, 1000);
}

// Whole peak blocks in one append against the same frames one at a time, in stereo, with a NaN
// first in a block (kept as the block's peaks) and another inside a block (passed over).
TEST(CafWriter, PeaksOfWholeBlocksMatchFrameByFrame) {
  TempDir dir;
  // 1,573 frames: six whole blocks and a partial one of 37, so seven peak entries.
  auto s = ramp(256 * 6 + 37, 2);
  // Sample 1,024 is the left channel of frame 512, the very first value of block 2.
  s[256 * 2 * 2] = std::nanf("");
  // Sample 2,349 is the right channel of frame 1,174, which is 150 frames into block 4.
  s[256 * 4 * 2 + 301] = std::nanf("");
  // Beyond full scale, in block 5: its scaled value does not fit in 16 bits, and all ways of
  // appending must treat it alike.
  s[256 * 5 * 2 + 3] = -1.5f;
  auto peaks = [&](const char* name, std::uint32_t step) {
    cv::CafWriter w;
    const auto path = dir / (std::string(name) + ".peaks");
    EXPECT_TRUE(w.open((dir / (std::string(name) + ".caf")).c_str(), path.c_str(), 2));
    const auto frames = static_cast<std::uint32_t>(s.size() / 2);
    for (std::uint32_t at = 0; at < frames; at += step)
      EXPECT_TRUE(w.append(s.data() + at * 2, std::min(step, frames - at)));
    EXPECT_TRUE(w.finish(false));
    return cvtest::bytes(path);
  };
  const auto one = peaks("one", 1);
  // Seven entries for a stereo take: both channels share one minimum and maximum per block.
  ASSERT_EQ(one.size(), 16u + 4 * 7);
  EXPECT_EQ(one, peaks("whole", 100000));
  // Steps of 300 start and end inside blocks, which mixes partial blocks with whole ones in a
  // single append.
  EXPECT_EQ(one, peaks("odd", 300));
}

TEST(CafWriter, FinishWithRemoveDeletesBothFiles) {
  TempDir dir;
  cv::CafWriter w;
  ASSERT_TRUE(w.open((dir / "r.caf").c_str(), (dir / "r.peaks").c_str(), 1));
  const auto s = ramp(10, 1);
  ASSERT_TRUE(w.append(s.data(), 10));
  EXPECT_TRUE(w.finish(true));
  EXPECT_EQ(cvtest::file_size(dir / "r.caf"), -1);
  EXPECT_EQ(cvtest::file_size(dir / "r.peaks"), -1);
}

TEST(CafWriter, FailedOpenLeavesNothingBehindAndNeverReplacesAFile) {
  TempDir dir;
  cv::CafWriter w;
  // The audio path is fine and only the peaks path cannot be made, so the failed open must take
  // its own new audio file away again.
  EXPECT_FALSE(w.open((dir / "a.caf").c_str(), (dir / "missing/a.peaks").c_str(), 1));
  EXPECT_EQ(cvtest::file_size(dir / "a.caf"), -1);

  cvtest::write_bytes(dir / "old.caf", {1, 2, 3});
  EXPECT_FALSE(w.open((dir / "old.caf").c_str(), nullptr, 1));
  EXPECT_EQ(cvtest::bytes(dir / "old.caf"), (std::vector<unsigned char>{1, 2, 3}));

  cvtest::write_bytes(dir / "old.peaks", {4, 5});
  // The cleanup has to tell the files apart: new.caf was made by this call and goes, while
  // old.peaks was there before and keeps its bytes.
  EXPECT_FALSE(w.open((dir / "new.caf").c_str(), (dir / "old.peaks").c_str(), 1));
  EXPECT_EQ(cvtest::file_size(dir / "new.caf"), -1);
  EXPECT_EQ(cvtest::bytes(dir / "old.peaks"), (std::vector<unsigned char>{4, 5}));
  EXPECT_FALSE(w.isOpen());
}

TEST(CafWriter, KeepMovesTheKeptFramesToTheStart) {
  TempDir dir;
  const auto s = ramp(2000, 1);
  {
    cv::CafWriter w;
    ASSERT_TRUE(w.open((dir / "p.caf").c_str(), (dir / "p.peaks").c_str(), 1));
    ASSERT_TRUE(w.append(s.data(), 2000));
    EXPECT_FALSE(w.keep(0, 10));  // not with a peaks file
    w.finish(true);
  }
  cv::CafWriter w;
  ASSERT_TRUE(w.open((dir / "k.caf").c_str(), nullptr, 1));
  ASSERT_TRUE(w.append(s.data(), 2000));
  struct Refused {
    std::int64_t first, count;
  };
  // The range must lie within the 2,000 frames written: 1990 + 11 ends at 2,001, and a start of
  // 2,001 is refused even for a count of zero. A refusal leaves the take as it was.
  for (auto r : {Refused{-1, 5}, Refused{0, -1}, Refused{1990, 11}, Refused{2001, 0}})
    EXPECT_FALSE(w.keep(r.first, r.count)) << r.first << " " << r.count;
  EXPECT_EQ(w.frameCount(), 2000);
  // Frames 500 to 1,699 become frames 0 to 1,199 and the rest is cut off. The next append
  // continues right behind them, giving 1,203 frames.
  ASSERT_TRUE(w.keep(500, 1200));
  ASSERT_TRUE(w.append(s.data(), 3));
  ASSERT_TRUE(w.finish(false));
  const auto b = cvtest::bytes(dir / "k.caf");
  ASSERT_EQ(b.size(), 68u + 1203 * 4);
  EXPECT_EQ(std::memcmp(b.data() + 68, s.data() + 500, 1200 * 4), 0);
  EXPECT_EQ(std::memcmp(b.data() + 68 + 1200 * 4, s.data(), 12), 0);

  cv::CafWriter z;
  ASSERT_TRUE(z.open((dir / "z.caf").c_str(), nullptr, 1));
  ASSERT_TRUE(z.append(s.data(), 50));
  // Keeping nothing is allowed and empties the take; the two frames appended next are then its
  // whole audio.
  ASSERT_TRUE(z.keep(0, 0));
  ASSERT_TRUE(z.append(s.data() + 7, 2));
  ASSERT_TRUE(z.finish(false));
  EXPECT_EQ(cvtest::file_size(dir / "z.caf"), 68 + 8);
}

TEST(CafReadInfo, AcceptsOnlyTheEnginesTakeFormat) {
  struct Case {
    const char* name;
    cvtest::CafShape shape;
    bool accepted;
  };
  // Fields not named in a case keep the defaults of CafShape, which the "mono" case shows to be
  // accepted, so each refusal comes from the named change. Flag 1 is float and flag 2 is
  // little-endian; both are required, and a further bit such as 8 does no harm.
  const Case cases[] = {
      {"mono", {}, true},
      {"stereo", {.channels = 2}, true},
      {"extra flag bits", {.flags = 3 | 8}, true},
      {"44.1 kHz", {.rate = 44100.0}, false},
      {"16-bit", {.flags = 2, .bits = 16}, false},
      {"three channels", {.channels = 3}, false},
      {"integer samples", {.flags = 2}, false},
      {"big-endian samples", {.flags = 1}, false},
      {"not lpcm", {.format = "aac "}, false},
      {"data before desc", {.dataFirst = true}, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    cvtest::write_bytes(dir / "x.caf", cvtest::caf_file(c.shape, 10));
    bool ok = false;
    const auto info = info_of(dir / "x.caf", &ok);
    EXPECT_EQ(ok, c.accepted) << c.name;
    if (ok) {
      EXPECT_EQ(info.frames, 10) << c.name;
      EXPECT_EQ(info.channels, c.shape.channels) << c.name;
    }
  }
  cvtest::write_bytes(dir / "w.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  // Starts as true, so the false expected below must have come from the read.
  bool ok = true;
  info_of(dir / "w.wav", &ok);
  EXPECT_FALSE(ok);
}

TEST(TakeRecover, EmptyDamagedAndFinishedTakes) {
  TempDir dir;
  std::int64_t frames = -1;
  // A take whose file was never made counts as recovered with zero frames, not as an error.
  EXPECT_EQ(cv_take_recover((dir / "none.caf").c_str(), nullptr, &frames), CV_OK);
  EXPECT_EQ(frames, 0);

  auto head = cvtest::caf_file({}, 0);
  // Cut inside the desc chunk, before any audio could exist, so this is an empty take as well.
  head.resize(40);
  cvtest::write_bytes(dir / "short.caf", head);
  frames = -1;
  EXPECT_EQ(cv_take_recover((dir / "short.caf").c_str(), nullptr, &frames), CV_OK);
  EXPECT_EQ(frames, 0);

  auto bad = cvtest::caf_file({}, 30);
  // A full-length file with a wrong signature is not a take: recovery fails and leaves the
  // caller's frame count at 77.
  bad[0] = 'C';
  cvtest::write_bytes(dir / "bad.caf", bad);
  frames = 77;
  EXPECT_EQ(cv_take_recover((dir / "bad.caf").c_str(), nullptr, &frames), CV_ERR_IO);
  EXPECT_EQ(frames, 77);

  // A finished take keeps its audio and gets its peaks rebuilt.
  cvtest::write_bytes(dir / "done.caf", cvtest::caf_file({.channels = 2}, 300));
  const auto before = cvtest::bytes(dir / "done.caf");
  EXPECT_EQ(cv_take_recover((dir / "done.caf").c_str(), (dir / "done.peaks").c_str(), &frames), CV_OK);
  EXPECT_EQ(frames, 300);
  EXPECT_EQ(cvtest::bytes(dir / "done.caf"), before);
  EXPECT_EQ(cvtest::file_size(dir / "done.peaks"), 16 + 2 * 4);
}

TEST(TakeRecover, PartlyWrittenFrameIsDroppedAndPeaksRebuilt) {
  TempDir dir;
  const auto s = ramp(700, 2);
  {
    cv::CafWriter w;
    ASSERT_TRUE(w.open((dir / "c.caf").c_str(), (dir / "c-ref.peaks").c_str(), 2));
    ASSERT_TRUE(w.append(s.data(), 700));
    ASSERT_TRUE(w.finish(false));
  }
  // The same take as the writer leaves it when the program stops mid-frame.
  auto grown = cvtest::bytes(dir / "c.caf");
  // Puts the size back to −1, as it stands in the header before finish.
  for (int i = 56; i < 64; ++i) grown[static_cast<std::size_t>(i)] = 0xFF;
  // Five bytes are one float and a quarter of the next, less than the 8 bytes of a stereo frame,
  // so recovery must cut them off.
  grown.push_back(0x11);
  grown.push_back(0x22);
  grown.push_back(0x33);
  grown.push_back(0x44);
  grown.push_back(0x55);
  cvtest::write_bytes(dir / "c.caf", grown);
  // A damaged peaks file is already in the way. Recovery replaces it, whereas the writer's open
  // would refuse an existing file.
  cvtest::write_bytes(dir / "c.peaks", {'C', 'V', 'P', 'K'});

  std::int64_t frames = 0;
  ASSERT_EQ(cv_take_recover((dir / "c.caf").c_str(), (dir / "c.peaks").c_str(), &frames), CV_OK);
  EXPECT_EQ(frames, 700);
  const auto b = cvtest::bytes(dir / "c.caf");
  ASSERT_EQ(b.size(), 68u + 700 * 8);
  std::uint64_t size = 0;
  for (int i = 56; i < 64; ++i) size = (size << 8) | b[static_cast<std::size_t>(i)];
  EXPECT_EQ(size, b.size() - 68 + 4);
  // The rebuilt peaks must equal, byte for byte, those the writer made while recording.
  EXPECT_EQ(cvtest::bytes(dir / "c.peaks"), cvtest::bytes(dir / "c-ref.peaks"));
}

// A recording process killed outright: every whole frame that reached the file is kept.
TEST(TakeRecover, TakeOfAKilledProcessKeepsEveryWholeFrame) {
  TempDir dir;
  const std::string path = dir / "killed.caf";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child never returns from this block. It writes until killed and leaves a failed open
  // through _exit, because returning would run the test's cleanup a second time and delete the
  // directory under the parent.
  if (child == 0) {
    cv::CafWriter w;
    if (!w.open(path.c_str(), nullptr, 2)) ::_exit(3);
    std::vector<float> buf(2 * 333);
    std::int64_t n = 0;
    bool told = false;
    for (;;) {
      // Each sample's value is its own index in the take, so the parent can check any position
      // without a copy of the data.
      for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<float>(n * 2 + static_cast<std::int64_t>(i));
      w.append(buf.data(), 333);
      n += 333;
      // First true after 61 appends, at 20,313 frames; the byte tells the parent that enough audio
      // has been written.
      if (!told && n > 20000) {
        told = ::write(ready[1], "x", 1) == 1;
      }
    }
  }
  ::close(ready[1]);
  // The parent has closed its own write end by now. If the child dies early, the read then returns
  // 0 and the test fails, where it would otherwise wait forever.
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  // Measured after waitpid, when nothing can write any more, and before recovery, which may
  // shorten the file.
  const std::int64_t onDisk = cvtest::file_size(path);
  std::int64_t frames = 0;
  ASSERT_EQ(cv_take_recover(path.c_str(), nullptr, &frames), CV_OK);
  // Integer division drops a frame that was only partly written when the kill arrived.
  EXPECT_EQ(frames, (onDisk - 68) / 8);
  EXPECT_GT(frames, 20000);
  const auto b = cvtest::bytes(path);
  ASSERT_EQ(static_cast<std::int64_t>(b.size()), 68 + frames * 8);
  const auto* samples = reinterpret_cast<const float*>(b.data() + 68);
  // The odd stride lands on both channels in turn. Both sides go through the same cast to float,
  // so indices too large for a float to hold exactly still compare equal. The last sample is
  // checked on its own below because the stride may step over it.
  for (std::int64_t i = 0; i < frames * 2; i += 997) ASSERT_EQ(samples[i], static_cast<float>(i)) << i;
  EXPECT_EQ(samples[frames * 2 - 1], static_cast<float>(frames * 2 - 1));
}

TEST(CafWriter, PeersReadFinishedTakes) {
  if (!cvtest::have_program("ffprobe") || !cvtest::have_program("sox"))
    GTEST_SKIP() << "ffprobe or sox is not installed";
  TempDir dir;
  for (std::uint32_t channels : {1u, 2u}) {
    const std::string path = dir / ("peer" + std::to_string(channels) + ".caf");
    cv::CafWriter w;
    ASSERT_TRUE(w.open(path.c_str(), nullptr, channels));
    const auto s = ramp(12345, channels);
    ASSERT_TRUE(w.append(s.data(), 12345));
    ASSERT_TRUE(w.finish(false));

    const auto probe = cvtest::run(
        "ffprobe -v error -count_packets -show_entries stream=codec_name,sample_rate,channels,nb_read_packets,duration_ts "
        "-of default=noprint_wrappers=1 '" +
        path + "'");
    EXPECT_NE(probe.find("codec_name=pcm_f32le"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=" + std::to_string(channels)), std::string::npos) << probe;
    // Both programs must report frames, not samples: a stereo take of 12,345 frames has the same
    // length as the mono one.
    EXPECT_NE(probe.find("duration_ts=12345"), std::string::npos) << probe;

    const auto info = cvtest::run("sox --i '" + path + "'");
    EXPECT_NE(info.find("Sample Rate    : 48000"), std::string::npos) << info;
    EXPECT_NE(info.find("Channels       : " + std::to_string(channels)), std::string::npos) << info;
    EXPECT_NE(info.find("= 12345 samples"), std::string::npos) << info;
    EXPECT_NE(info.find("32-bit Floating Point PCM"), std::string::npos) << info;
  }
}

}  // namespace
