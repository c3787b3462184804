// Delivery-file writers: byte layouts of WAV and RF64, and WAV, RF64, M4A and MP3 read
// back by ffprobe and mediainfo.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ProbeSupport.hpp"
#include "SignalSupport.hpp"
#include "TestSupport.hpp"
#include "cv_files.h"

namespace {

// Reads four bytes, lowest first. The last byte is widened to unsigned before its shift, because a
// value of 0x80 or more shifted by 24 would not fit a signed int. There is no range check, so the
// caller must know that at + 3 lies inside the vector.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}
// The low word comes first. The high word is widened before the shift, since shifting a 32-bit
// value by 32 is undefined.
std::uint64_t le64(const std::vector<unsigned char>& b, std::size_t at) {
  return le32(b, at) | std::uint64_t{le32(b, at + 4)} << 32;
}
// Joins three bytes and extends the sign by hand: 0x7FFFFF stays 8388607, 0x800000 becomes
// -8388608 and 0xFFFFFF becomes -1.
std::int32_t sample24(const std::vector<unsigned char>& b, std::size_t at) {
  std::int32_t v = b[at] | b[at + 1] << 8 | b[at + 2] << 16;
  return v >= 0x800000 ? v - 0x1000000 : v;
}

// Runs a whole signal through open, write and close and returns the first status that is not
// CV_OK, or else the status of close. The channels argument is only what the writer is asked for;
// the step through the samples follows the signal's own channel count, so the two may differ, as
// they do in the clamping test.
cv_status write_file(const std::string& path, int kind, std::uint32_t channels, std::uint32_t bitRate,
                     const cvsig::Signal& s, std::uint32_t chunk = 10000) {
  cv_status status = 99;
  cv_writer* w = cv_writer_open(path.c_str(), kind, channels, bitRate, &status);
  if (w == nullptr) return status;
  EXPECT_EQ(status, CV_OK);
  const std::uint32_t ch = s.channels;
  // Both the position and the chunk count frames, so the sample offset is the position times the
  // channels. One second of 48,000 frames goes out as four chunks of 10,000 and a last one of
  // 8,000.
  for (std::int64_t at = 0; at < s.frames(); at += chunk) {
    auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(chunk, s.frames() - at));
    cv_status st = cv_writer_write(w, s.samples.data() + at * ch, n);
    // The writer is closed after a failed write too, but the caller gets the status of the write,
    // which is the more telling one.
    if (st != CV_OK) {
      cv_writer_close(w);
      return st;
    }
  }
  return cv_writer_close(w);
}

}  // namespace

TEST(FileWriter, WavAndRf64Layouts) {
  cvtest::TempDir dir;
  const auto s = cvsig::sine(1.0, 440, 0.5, 2);
  ASSERT_EQ(write_file(dir / "a.wav", CV_WRITER_WAV, 2, 0, s), CV_OK);
  ASSERT_EQ(write_file(dir / "a.rf64", CV_WRITER_RF64, 2, 0, s), CV_OK);
  const auto wav = cvtest::bytes(dir / "a.wav");
  const auto rf = cvtest::bytes(dir / "a.rf64");
  // 48,000 frames of two channels at three bytes each make 288,000 bytes. RF64 has 36 bytes more
  // of header: the ds64 chunk, with 8 bytes of name and size and a body of 28.
  ASSERT_EQ(wav.size(), 44u + 288000u);
  ASSERT_EQ(rf.size(), 80u + 288000u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first eight bytes: 288,044 - 8 = 288,036.
  EXPECT_EQ(le32(wav, 4), 288036u);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(wav, 16), 16u);
  // Two 16-bit fields are read as one word here: format tag 1 (PCM) in the low half and the
  // channel count in the high half. Offset 32 likewise pairs the 6 bytes of a frame with the 24
  // bits of a sample.
  EXPECT_EQ(le32(wav, 20) & 0xFFFF, 1u);
  EXPECT_EQ(le32(wav, 20) >> 16, 2u);
  EXPECT_EQ(le32(wav, 24), 48000u);
  EXPECT_EQ(le32(wav, 28), 288000u);
  EXPECT_EQ(le32(wav, 32), 6u | 24u << 16);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(le32(wav, 40), 288000u);

  EXPECT_EQ(std::string(rf.begin(), rf.begin() + 4), "RF64");
  // In RF64 the 32-bit size fields hold all ones, which sends the reader to the 64-bit values in
  // ds64. The data size at offset 76 does the same.
  EXPECT_EQ(le32(rf, 4), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(rf.begin() + 8, rf.begin() + 16), "WAVEds64");
  EXPECT_EQ(le32(rf, 16), 28u);
  // The 64-bit fields follow in a fixed order: RIFF size (288,080 - 8), data size, then the sample
  // count, which counts frames and not single samples. The zero at offset 44 says that no table of
  // further chunk sizes follows.
  EXPECT_EQ(le64(rf, 20), 288072u);
  EXPECT_EQ(le64(rf, 28), 288000u);
  EXPECT_EQ(le64(rf, 36), 48000u);
  EXPECT_EQ(le32(rf, 44), 0u);
  EXPECT_EQ(std::string(rf.begin() + 48, rf.begin() + 52), "fmt ");
  EXPECT_EQ(std::string(rf.begin() + 72, rf.begin() + 76), "data");
  EXPECT_EQ(le32(rf, 76), 0xFFFFFFFFu);
  // The same samples under either header.
  EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), rf.begin() + 80));
}

// The samples must be in the file as soon as a write returns, while the 44 bytes of header stay
// zero until close fills them in. A file whose writer was never closed is therefore not a readable
// WAV.
TEST(FileWriter, OpenWavHasZeroHeaderUntilClosed) {
  cvtest::TempDir dir;
  cv_status st = 1;
  cv_writer* w = cv_writer_open((dir / "open.wav").c_str(), CV_WRITER_WAV, 1, 0, &st);
  ASSERT_NE(w, nullptr);
  const float one[3] = {0.1f, 0.2f, 0.3f};
  EXPECT_EQ(cv_writer_write(w, one, 3), CV_OK);
  // Writing zero frames is allowed and adds nothing: the size below is still 44 + 3 samples of 3
  // bytes.
  EXPECT_EQ(cv_writer_write(w, one, 0), CV_OK);
  auto b = cvtest::bytes(dir / "open.wav");
  ASSERT_EQ(b.size(), 44u + 9u);
  EXPECT_TRUE(std::all_of(b.begin(), b.begin() + 44, [](unsigned char c) { return c == 0; }));
  EXPECT_EQ(cv_writer_close(w), CV_OK);
  b = cvtest::bytes(dir / "open.wav");
  EXPECT_EQ(b.size(), 53u);  // odd data, no pad byte
  EXPECT_EQ(le32(b, 40), 9u);
}

TEST(FileWriter, ChannelCountsAreClamped) {
  cvtest::TempDir dir;
  struct Case {
    std::uint32_t asked, written;
  };
  // Zero channels become one and six become two. The signal is made with the clamped count,
  // because that is how many samples per frame the writer takes from the buffer.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{6, 2}}) {
    const auto s = cvsig::sine(0.1, 440, 0.5, c.written);
    const std::string path = dir / ("c" + std::to_string(c.asked) + ".wav");
    ASSERT_EQ(write_file(path, CV_WRITER_WAV, c.asked, 0, s), CV_OK);
    const auto b = cvtest::bytes(path);
    EXPECT_EQ(le32(b, 20) >> 16, c.written) << c.asked;
  }
}

// Sample n of this mono file starts at byte 44 + 3n. Values inside the range may be off by one
// step because of the dither; those beyond it must hit the limits exactly, and the limits are not
// symmetric: 8388607 above, -8388608 below. NaN must come out as exactly 0.
TEST(FileWriter, DitheredSamplesAndClamping) {
  cvtest::TempDir dir;
  cvsig::Signal s{1, {1.0f, -1.0f, 1.5f, -1.5f, 0.0f, 0.5f, std::nanf("")}};
  ASSERT_EQ(write_file(dir / "d.wav", CV_WRITER_WAV, 1, 0, s), CV_OK);
  const auto b = cvtest::bytes(dir / "d.wav");
  EXPECT_NEAR(sample24(b, 44), 8388607, 1);
  EXPECT_NEAR(sample24(b, 47), -8388607, 1);
  EXPECT_EQ(sample24(b, 50), 8388607);
  EXPECT_EQ(sample24(b, 53), -8388608);
  EXPECT_NEAR(sample24(b, 56), 0, 1);
  EXPECT_NEAR(sample24(b, 59), 4194304, 1);
  EXPECT_EQ(sample24(b, 62), 0);

  // The dither restarts from its seed: two writers give the same bytes.
  const auto noise = cvsig::pink(0.5, -30, 2);
  // The chunk sizes differ on purpose: the dither must run on across write calls, so that the
  // bytes depend on the samples alone and not on how they were cut up.
  ASSERT_EQ(write_file(dir / "x.wav", CV_WRITER_WAV, 2, 0, noise, 777), CV_OK);
  ASSERT_EQ(write_file(dir / "y.wav", CV_WRITER_WAV, 2, 0, noise, 4096), CV_OK);
  EXPECT_EQ(cvtest::bytes(dir / "x.wav"), cvtest::bytes(dir / "y.wav"));
}

// The limit is set by the RIFF size, not the data size: 4,294,967,262 bytes of data still fit in
// 32 bits, but with the 36 header bytes the field would need 4,294,967,298, which is over
// 4,294,967,295. One frame fewer would fit.
TEST(FileWriter, WavRefusesToPassFourGibibytes) {
  cvtest::TempDir dir;
  cv_status st = 1;
  cv_writer* w = cv_writer_open((dir / "big.wav").c_str(), CV_WRITER_WAV, 2, 0, &st);
  ASSERT_NE(w, nullptr);
  // The buffer holds a single frame, so the large write below has to be refused before any sample
  // is read. The refusal must also leave the frame already written intact and the writer fit to
  // close.
  const float frame[2] = {0.5f, 0.5f};
  ASSERT_EQ(cv_writer_write(w, frame, 1), CV_OK);
  // 715,827,876 more stereo frames would bring the data to 4,294,967,262 bytes.
  EXPECT_EQ(cv_writer_write(w, frame, 715827876u), CV_ERR_ARGUMENT);
  EXPECT_EQ(cvtest::file_size(dir / "big.wav"), 44 + 6);
  EXPECT_EQ(cv_writer_close(w), CV_OK);
  EXPECT_EQ(cvtest::file_size(dir / "big.wav"), 44 + 6);
}

namespace {

// The status of opening a writer, as a user without write access to the folder would get it:
// run by the nobody user in a child when this test runs as root (for whom no folder is
// read-only); nullopt when the child cannot drop its privileges.
std::optional<cv_status> open_as_peer(const std::string& path, int kind) {
  const auto attempt = [&] {
    cv_status st = 99;
    cv_writer* w = cv_writer_open(path.c_str(), kind, 2, 128000, &st);
    if (w != nullptr) cv_writer_close(w);
    return st;
  };
  // An ordinary user is already bound by the folder's permissions, so no child is needed.
  if (::geteuid() != 0) return attempt();
  // Root is given up in a child because a process that has done so cannot take it back, and the
  // remaining tests would then run as nobody.
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The order matters: dropping the groups and changing the group id both need root, so setuid
    // comes last. The exit code carries the answer in eight bits: 1 means the drop failed, and any
    // status is shifted by 100 so that negative ones fit. _exit keeps the child from flushing
    // output buffers copied from the parent.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped ? 100 + attempt() : 1);
  }
  int wait_status = 0;
  // A child ended by a signal has no exit code to decode and also gives nullopt.
  if (::waitpid(child, &wait_status, 0) != child || !WIFEXITED(wait_status) || WEXITSTATUS(wait_status) == 1)
    return std::nullopt;
  return WEXITSTATUS(wait_status) - 100;
}

}  // namespace

TEST(FileWriter, OpenFailures) {
  cvtest::TempDir dir;
  struct Case {
    int kind;
    std::string path;
    cv_status status;
  };
  const Case cases[] = {
      {CV_WRITER_RF64, dir.path.string(), CV_ERR_IO},
      {CV_WRITER_M4A, dir.path.string(), CV_ERR_IO},
      {7, dir / "x.wav", CV_ERR_ARGUMENT},
  };
  for (const auto& c : cases) {
    // The start value 99 is none of the expected codes, so a status that was never set shows up as
    // a failure.
    cv_status st = 99;
    EXPECT_EQ(cv_writer_open(c.path.c_str(), c.kind, 2, 128000, &st), nullptr) << c.path;
    EXPECT_EQ(st, c.status) << c.path;
  }
  EXPECT_EQ(cv_writer_close(nullptr), CV_ERR_ARGUMENT);
}

// Every kind reports a place it cannot create its file in as an input/output failure, not as a
// format it refuses: a missing folder, a path under a regular file, a folder the user cannot write.
TEST(FileWriter, AFileThatCannotBeCreatedIsAnInputOutputFailure) {
  cvtest::TempDir dir;
  // A regular file in the place of a folder: creating "file/o.wav" has to fail because its parent
  // is no directory.
  cvtest::write_bytes(dir / "file", {1});
  std::filesystem::create_directory(dir.path / "ro");
  // The outer folder must be open to other users. Otherwise the peer would be stopped there, and
  // the test would say nothing about "ro", which can be entered and listed but not written.
  std::filesystem::permissions(dir.path, std::filesystem::perms(0755));
  std::filesystem::permissions(dir.path / "ro", std::filesystem::perms(0555));
  const struct {
    int kind;
    const char* name;
  } kinds[] = {{CV_WRITER_WAV, "o.wav"}, {CV_WRITER_RF64, "o.rf64"}, {CV_WRITER_M4A, "o.m4a"}, {CV_WRITER_MP3, "o.mp3"}};
  for (const auto& k : kinds) {
    for (const char* folder : {"missing", "file"}) {
      const std::string path = dir / (std::string(folder) + "/" + k.name);
      cv_status st = 99;
      EXPECT_EQ(cv_writer_open(path.c_str(), k.kind, 2, 128000, &st), nullptr) << path;
      EXPECT_EQ(st, CV_ERR_IO) << path;
    }
  }
  // Opening a writer must not create the folders that are missing on its path.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
  for (const auto& k : kinds) {
    const auto peer = open_as_peer(dir / (std::string("ro/") + k.name), k.kind);
    if (!peer) GTEST_SKIP() << "cannot act as a user without write access here (no privileges to drop)";
    EXPECT_EQ(*peer, CV_ERR_IO) << "ro/" << k.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path / "ro"));
}

// One writer setup and what ffprobe should say about its file. The name serves both as the test's
// suffix and as the file's extension, so "out.wav_mono" has to be recognised by its content. A bit
// rate of 0 marks the uncompressed kinds and turns the rate check off.
struct PeerCase {
  const char* name;
  int kind;
  std::uint32_t channels;
  std::uint32_t bitRate;
  const char* codec;
  const char* rate;
  const char* format;
};

// googletest finds this by overload and prints the name instead of the raw bytes of the struct.
void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }

class WrittenFiles : public ::testing::TestWithParam<PeerCase> {};

TEST_P(WrittenFiles, FfprobeReadsThem) {
  if (!cvtest::have_program("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  const auto& c = GetParam();
  cvtest::TempDir dir;
  const double seconds = 3.5;
  auto s = cvsig::pink(seconds, -20, c.channels, 5);
  const std::string path = dir / (std::string("out.") + c.name);
  // 12,345 frames are no multiple of the 1,024 samples of an AAC frame or the 1,152 of an MP3
  // frame, so the encoders must carry a remainder from one write to the next.
  ASSERT_EQ(write_file(path, c.kind, c.channels, c.bitRate, s, 12345), CV_OK);
  auto p = cvprobe::ffprobe(path);
  EXPECT_EQ(p["codec_name"], c.codec);
  EXPECT_EQ(p["sample_rate"], c.rate);
  EXPECT_EQ(p["channels"], std::to_string(c.channels));
  EXPECT_NE(p["format.format_name"].find(c.format), std::string::npos) << p["format.format_name"];
  // Where the stream itself gives no duration, that of the container is used; std::stod throws on
  // an empty string.
  const double duration = std::stod(p["duration"].empty() ? p["format.duration"] : p["duration"]);
  if (c.kind == CV_WRITER_WAV || c.kind == CV_WRITER_RF64) {
    EXPECT_EQ(p["duration_ts"], std::to_string(s.frames()));  // to the frame
  } else {
    // Compressed audio comes in whole frames, hence the tolerance. It is still tight enough to
    // prove a real rate conversion for MP3: 168,000 frames merely relabelled as 44,100 Hz would
    // last 3.81 s instead of 3.5 s.
    EXPECT_NEAR(duration, seconds, 0.06);
  }
  if (c.bitRate > 0) {
    const double rate = std::stod(p["format.bit_rate"]);
    // This is the rate of the whole file, container included. MP3 at 128,000 may lie between
    // 124,160 and 131,840; AAC gets a wider margin.
    EXPECT_NEAR(rate / c.bitRate, 1.0, c.kind == CV_WRITER_MP3 ? 0.03 : 0.15) << rate;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenFiles,
                         ::testing::Values(PeerCase{"wav", CV_WRITER_WAV, 2, 0, "pcm_s24le", "48000", "wav"},
                                           PeerCase{"wav_mono", CV_WRITER_WAV, 1, 0, "pcm_s24le", "48000", "wav"},
                                           PeerCase{"rf64", CV_WRITER_RF64, 2, 0, "pcm_s24le", "48000", "wav"},
                                           PeerCase{"m4a", CV_WRITER_M4A, 2, 192000, "aac", "48000", "mp4"},
                                           PeerCase{"m4a_mono", CV_WRITER_M4A, 1, 64000, "aac", "48000", "mp4"},
                                           PeerCase{"mp3", CV_WRITER_MP3, 2, 128000, "mp3", "44100", "mp3"},
                                           PeerCase{"mp3_mono", CV_WRITER_MP3, 1, 128000, "mp3", "44100", "mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Equal bytes alone would not prove zero times: MP4 times count whole seconds, so two files
// written in the same second could match with real ones. The boxes are therefore looked at
// directly.
TEST(FileWriter, M4aIsTheSameBytesTwiceWithZeroTimes) {
  cvtest::TempDir dir;
  const auto s = cvsig::pink(1.5, -20, 2, 3);
  ASSERT_EQ(write_file(dir / "a.m4a", CV_WRITER_M4A, 2, 192000, s), CV_OK);
  ASSERT_EQ(write_file(dir / "b.m4a", CV_WRITER_M4A, 2, 192000, s, 999), CV_OK);
  const auto a = cvtest::bytes(dir / "a.m4a");
  EXPECT_EQ(a, cvtest::bytes(dir / "b.m4a"));
  // Each of mvhd, tkhd and mdhd has zero times after its version and flags.
  for (const char* box : {"mvhd", "tkhd", "mdhd"}) {
    auto it = std::search(a.begin(), a.end(), box, box + 4);
    ASSERT_NE(it, a.end()) << box;
    // The search stops at the box's type; four bytes on is the version byte. Version 1 stores
    // creation and modification time in 8 bytes each, version 0 in 4 each. The further 4 in the
    // range below skip the version and flags.
    const auto at = static_cast<std::size_t>(it - a.begin()) + 4;
    const std::size_t n = a[at] == 1 ? 16 : 8;
    EXPECT_TRUE(std::all_of(a.begin() + static_cast<long>(at) + 4, a.begin() + static_cast<long>(at + 4 + n),
                            [](unsigned char c) { return c == 0; }))
        << box;
  }
}

TEST(FileWriter, Mp3CarriesTheLameTagAndItsMode) {
  cvtest::TempDir dir;
  const auto mono = cvsig::pink(2, -20, 1, 3);
  const auto stereo = cvsig::pink(2, -20, 2, 3);
  ASSERT_EQ(write_file(dir / "m.mp3", CV_WRITER_MP3, 1, 128000, mono), CV_OK);
  ASSERT_EQ(write_file(dir / "s.mp3", CV_WRITER_MP3, 2, 128000, stereo), CV_OK);
  const auto m = cvtest::bytes(dir / "m.mp3");
  // The first frame is LAME's information frame ("Info" for constant bit rate), no ID3 tag.
  ASSERT_GT(m.size(), 200u);
  // Frame sync begins with 0xFF, whereas a leading ID3v2 tag would begin with the letter I.
  EXPECT_EQ(m[0], 0xFF);
  EXPECT_NE(std::search(m.begin(), m.begin() + 200, "Info", "Info" + 4), m.begin() + 200);
  EXPECT_NE(std::search(m.begin(), m.begin() + 400, "LAME", "LAME" + 4), m.begin() + 400);
  // Channel mode bits of the first frame header: 11 mono, 01 joint stereo.
  EXPECT_EQ(m[3] >> 6, 3);
  EXPECT_EQ(cvtest::bytes(dir / "s.mp3")[3] >> 6, 1);
  // The skip comes after the byte checks, so those still count on a machine without mediainfo.
  if (!cvtest::have_program("mediainfo")) GTEST_SKIP() << "mediainfo is not installed";
  const std::string info = cvtest::run("mediainfo '" + (dir / "m.mp3") + "'");
  EXPECT_NE(info.find("LAME"), std::string::npos) << info;
  EXPECT_NE(info.find("Constant"), std::string::npos) << info;
  EXPECT_NE(info.find("128 kb/s"), std::string::npos) << info;
}
