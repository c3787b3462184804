/*
 * Checks the ID3v2.3 tag writer byte by byte, then against stored tags, and last by letting real
 * readers open a tagged MP3. The helpers turn a tag into bytes, walk its frames to find one by its
 * ID and cut out the part to compare. The stored tags and the reader script are found by relative
 * paths, so the tests must run from the folder that holds id3. The last test is skipped where its
 * outside tools are missing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "VezuveVor/show/ID3Tag.hpp"

namespace id3_tag_tests {

using namespace VezuveVor;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A refused tag records a failure and comes back empty, so the calling test goes on. The error is
// read only when the check fails.
Bytes tagOf(const ID3Tag& tag) {
  auto bytes = tag.bytes();
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? *bytes : Bytes{};
}

// The caller must keep from + count within the bytes, as nothing here checks it.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + count));
}

// Where a frame's body begins, after its 10-byte header; the first frame with the ID.
std::size_t bodyOf(const Bytes& tag, std::string_view id, std::size_t* size = nullptr) {
  // Starts after the 10-byte tag header and steps over whole frames. A missing ID records a
  // failure and returns 0.
  for (std::size_t at = 10; at + 10 <= tag.size();) {
    // Frame sizes in version 2.3 are plain 32-bit numbers, high byte first, unlike the size in the
    // tag header, which uses seven bits of each byte.
    std::size_t length =
        std::size_t(tag[at + 4]) << 24 | std::size_t(tag[at + 5]) << 16 | std::size_t(tag[at + 6]) << 8 | tag[at + 7];
    if (std::string_view(reinterpret_cast<const char*>(&tag[at]), 4) == id) {
      if (size) *size = length;
      return at + 10;
    }
    at += 10 + length;
  }
  ADD_FAILURE() << "no frame " << id;
  return 0;
}

// The genre frame: a 10-byte header and a body of 17, made of one encoding byte, two of byte order
// mark and seven letters of two bytes. That is 27 bytes in all, a number the sizes below build on.
const Bytes tcon{'T', 'C', 'O', 'N', 0, 0,   0, 17,  0, 0,   1, 0xFF, 0xFE, 'P',
                 0,   'o', 0,   'd', 0, 'c', 0, 'a', 0, 's', 0, 't',  0};

// A file that cannot be opened reads as empty, so a missing stored tag shows up as a mismatch.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A tag with every frame: title, show, number, a PNG cover and two chapters.
ID3Tag everything() {
  Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};
  return ID3Tag{"Episode 7: Café", "The Show", 7, png, {{"Intro", 0, 61000}, {"Ünïcode 🎙", 61000, 122500}}};
}

}  // namespace

TEST(ID3Tag, WritesTheSmallestTags) {
  Bytes empty = tagOf(ID3Tag{});
  // The size 0x1B is 27, the genre frame alone: the tag's own 10-byte header is not counted, and
  // the genre is written even when nothing else is set.
  Bytes header{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0x1B};
  Bytes expected = header;
  expected.insert(expected.end(), tcon.begin(), tcon.end());
  EXPECT_EQ(empty, expected);

  Bytes titled = tagOf(ID3Tag{"A", "", std::nullopt, std::nullopt, {}});
  // 10 of header, 15 of title frame and 27 of genre make 52; the header states 15 + 27 = 42, or
  // 0x2A.
  ASSERT_EQ(titled.size(), 52u);
  EXPECT_EQ(slice(titled, 0, 10), (Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0x2A}));
  EXPECT_EQ(slice(titled, 10, 15), (Bytes{'T', 'I', 'T', '2', 0, 0, 0, 5, 0, 0, 1, 0xFF, 0xFE, 0x41, 0}));
  EXPECT_EQ(slice(titled, 25, 27), tcon);
}

TEST(ID3Tag, WritesTextFramesAsUtf16) {
  // The show goes into two frames, TPE1 and TALB. The number 0 is still a number and gets its
  // frame; only an absent one does not.
  Bytes tag = tagOf(ID3Tag{"", "Ü", 0, std::nullopt, {}});
  std::size_t size = 0;
  EXPECT_EQ(slice(tag, bodyOf(tag, "TPE1", &size), 5), (Bytes{1, 0xFF, 0xFE, 0xDC, 0}));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(slice(tag, bodyOf(tag, "TALB"), 5), (Bytes{1, 0xFF, 0xFE, 0xDC, 0}));
  EXPECT_EQ(slice(tag, bodyOf(tag, "TRCK", &size), 5), (Bytes{1, 0xFF, 0xFE, '0', 0}));
  Bytes negative = tagOf(ID3Tag{"🎙", "", -3, std::nullopt, {}});
  std::size_t body = bodyOf(negative, "TRCK", &size);
  EXPECT_EQ(slice(negative, body, size), (Bytes{1, 0xFF, 0xFE, '-', 0, '3', 0}));
  // A character outside the basic plane as its two surrogates.
  body = bodyOf(negative, "TIT2", &size);
  // U+1F399 less 0x10000 is 0xF399. Its upper bits, 0x3C, give 0xD83C and its lower ten, 0x399,
  // give 0xDF99, each written low byte first.
  EXPECT_EQ(slice(negative, body, size), (Bytes{1, 0xFF, 0xFE, 0x3C, 0xD8, 0x99, 0xDF}));
  Bytes none = tagOf(ID3Tag{});
  EXPECT_EQ(std::string(none.begin(), none.end()).find("TRCK"), std::string::npos)
      << "an absent number writes no frame";
}

TEST(ID3Tag, WritesTheCoverWithItsRealType) {
  struct Case {
    const char* name;
    Bytes cover;
    std::string mime;
  };
  // Whatever does not start as a PNG is called a JPEG. A cover that is present but has no bytes
  // still gets its frame.
  const Case cases[] = {
      {"200 bytes of anything", Bytes(200, 0xAB), "image/jpeg"},
      {"a JPEG", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 1, 2}, "image/jpeg"},
      {"a PNG", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 9}, "image/png"},
      {"no bytes", Bytes{}, "image/jpeg"},
  };
  for (const Case& c : cases) {
    Bytes tag = tagOf(ID3Tag{"", "", std::nullopt, c.cover, {}});
    std::size_t size = 0;
    std::size_t body = bodyOf(tag, "APIC", &size);
    Bytes expected(c.mime.begin(), c.mime.end());
    expected.insert(expected.begin(), 0);
    // The zero ends the type name, 3 is the front cover and the last zero ends an empty
    // description.
    expected.insert(expected.end(), {0, 3, 0});
    expected.insert(expected.end(), c.cover.begin(), c.cover.end());
    EXPECT_EQ(slice(tag, body, size), expected) << c.name;
    EXPECT_EQ(size, expected.size()) << c.name;
  }
  Bytes two = tagOf(ID3Tag{"", "", std::nullopt, Bytes(200, 0xAB), {}});
  // The picture frame takes 10 + 14 + 200 = 224 bytes and the genre 27. In groups of seven bits
  // 251 is 1 * 128 + 123, hence 1 and 0x7B.
  EXPECT_EQ(slice(two, 6, 4), (Bytes{0, 0, 1, 0x7B}));  // frames of 251 bytes
}

TEST(ID3Tag, WritesTheChapterTable) {
  Bytes tag = tagOf(ID3Tag{"", "", std::nullopt, std::nullopt, {{"Intro", 0, 61000}}});
  std::size_t size = 0;
  std::size_t toc = bodyOf(tag, "CTOC", &size);
  // After the name come the flags, 3 for top level and ordered, then the count of chapters and
  // their names, each ended by a zero.
  EXPECT_EQ(slice(tag, toc, size), (Bytes{'t', 'o', 'c', 0, 3, 1, 'c', 'h', 'p', '0', 0}));
  std::size_t chap = bodyOf(tag, "CHAP", &size);
  ASSERT_EQ(size, 44u);
  // The name is followed by start 0 and end 61000, or 0xEE48, in milliseconds. The eight 0xFF
  // bytes are the two byte offsets, marked as unused so that readers go by the times.
  EXPECT_EQ(slice(tag, chap, 21), (Bytes{'c',  'h',  'p',  '0',  0,    0,    0,    0,    0,    0,   0,
                                         0xEE, 0x48, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(slice(tag, chap + 21, 23),
            (Bytes{'T', 'I', 'T', '2', 0, 0, 0, 13, 0, 0, 1, 0xFF, 0xFE, 'I', 0, 'n', 0, 't', 0, 'r', 0, 'o', 0}));
}

TEST(ID3Tag, CarriesAtMost255Chapters) {
  std::vector<ID3Tag::Chapter> many;
  for (std::uint32_t i = 0; i < 300; ++i) many.push_back({"", i * 1000, i * 1000 + 1000});
  Bytes tag = tagOf(ID3Tag{"", "", std::nullopt, std::nullopt, many});
  std::size_t toc = bodyOf(tag, "CTOC");
  // The count follows the four bytes of "toc" with its zero and one byte of flags. It is a single
  // byte, which is why 255 is the most.
  EXPECT_EQ(tag[toc + 5], 0xFF);
  std::string text(tag.begin(), tag.end());
  // The length of 7 takes in the closing zero, so only the whole name matches.
  EXPECT_NE(text.find(std::string("chp254\0", 7)), std::string::npos);
  EXPECT_EQ(text.find(std::string("chp255\0", 7)), std::string::npos);
}

TEST(ID3Tag, RefusesFramesLongerThanTheSizeFieldStates) {
  // TCON (27 bytes) and an APIC of 10 + 14 + 100 bytes: 151 bytes of frames.
  ID3Tag covered{"", "", std::nullopt, Bytes(100, 0), {}};
  // The bound itself is allowed, and one byte less than needed is refused.
  EXPECT_TRUE(covered.bytes(151));
  auto refused = covered.bytes(150);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("ID3v2.3"), std::string::npos);
  EXPECT_FALSE(covered.bytes(99)) << "a cover longer than the bound is refused before it is copied";
  // Four bytes of seven bits each hold 28 bits, and this is the largest such number.
  EXPECT_EQ(ID3Tag::largestFrames, 0x0FFFFFFFu);
}

TEST(ID3Tag, MatchesTheGoldenTag) {
  EXPECT_EQ(tagOf(everything()), readFile("id3/everything.id3"));
  EXPECT_EQ(tagOf(ID3Tag{}), readFile("id3/empty.id3"));
}

TEST(ID3Tag, RealReadersReadTheTag) {
  namespace fs = std::filesystem;
  if (std::system("/usr/bin/python3 -c 'import mutagen, eyed3' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "mutagen and eyeD3 (python3-mutagen, python3-eyed3) are not installed";
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";

  // The process number keeps runs at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("id3-test-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path frames = folder / "frames.mp3", file = folder / "tagged.mp3", out = folder / "read.txt";
  // The options keep ffmpeg from writing a tag or a Xing header, so only plain audio frames follow
  // the tag under test.
  std::string make =
      "ffmpeg -v error -y -f lavfi -i anullsrc=r=48000:cl=mono -t 0.5 -c:a libmp3lame -b:a 64k "
      "-id3v2_version 0 -write_xing 0 -f mp3 '" +
      frames.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  Bytes tagged = tagOf(everything());
  Bytes audio = readFile(frames);
  ASSERT_GT(audio.size(), 100u);
  ASSERT_NE(audio[0], 'I') << "the frames must carry no tag of their own";
  tagged.insert(tagged.end(), audio.begin(), audio.end());
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // reader opens it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(tagged.data()), std::streamsize(tagged.size()));

  std::string read = "/usr/bin/python3 id3/read_tag.py '" + file.string() + "' > '" + out.string() + "' 2>&1";
  int status = std::system(read.c_str());
  std::ifstream in(out);
  // The extra parentheses keep this from being read as the declaration of a function.
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cleared before the checks, because a failing ASSERT leaves the test at once; the output has
  // been read by then.
  fs::remove_all(folder);
  ASSERT_EQ(status, 0) << printed;
  EXPECT_EQ(printed,
            "mutagen version 2.3\n"
            "mutagen title Episode 7: Café\n"
            "mutagen show The Show album The Show\n"
            "mutagen number 7 genre Podcast\n"
            "mutagen cover image/png type 3 bytes 16\n"
            "mutagen toc toc flags 3 children chp0,chp1\n"
            "mutagen chapter chp0 0-61000 Intro\n"
            "mutagen chapter chp1 61000-122500 Ünïcode 🎙\n"
            "eyed3 version 2.3.0\n"
            "eyed3 title Episode 7: Café\n"
            "eyed3 show The Show album The Show\n"
            "eyed3 number 7 genre Podcast\n"
            "eyed3 cover image/png type 3 bytes 16\n"
            "eyed3 toc toc top True ordered True children chp0,chp1\n"
            "eyed3 chapter chp0 0-61000 Intro\n"
            "eyed3 chapter chp1 61000-122500 Ünïcode 🎙\n");
}

}  // namespace id3_tag_tests
