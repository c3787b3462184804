/*
 * Checks the voice regions of a source and the cache file that stores them. The helpers build
 * cache bytes by hand, so the format is tested apart from encode. A cache that decodes is returned
 * without touching the audio; one that does not is worked out again from the audio and rewritten,
 * or gives an error if the audio is gone. all gathers the regions for the sources that takes use
 * and leaves out those that fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../StudioPackage.hpp"
#include "StudioAudio/sound/VoiceActivity.hpp"

using namespace StudioAudio;
namespace fs = std::filesystem;

namespace {

// Writes the four-byte head, then each value as eight bytes, lowest first, so {0} gives 12 bytes.
// Shifting the unsigned value keeps negatives well defined: -1 becomes eight 0xFF bytes.
std::string bytesOf(std::initializer_list<std::int64_t> values, std::string head = "CVVA") {
  std::string out = std::move(head);
  for (auto v : values)
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
  return out;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeAll(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(VoiceActivity, DecodesOnlyWholeSaneFiles) {
  const VoiceActivity::Regions two{{0, 480}, {960, 4800}};
  EXPECT_EQ(VoiceActivity::decode(VoiceActivity::encode(two)), two);
  EXPECT_EQ(VoiceActivity::decode(bytesOf({0})), VoiceActivity::Regions{});
  EXPECT_EQ(VoiceActivity::encode({}), bytesOf({0}));
  EXPECT_EQ(VoiceActivity::encode(two), bytesOf({2, 0, 480, 960, 4800}));

  // A region takes 16 bytes after the 12 of head and count. {2, 0, 480} has 28 bytes where two
  // regions need 44, so a decoder that trusted the count would read past the end.
  const std::string bad[] = {
      "",
      bytesOf({0}).substr(0, 11),
      bytesOf({0}) + "x",             // 13 bytes
      bytesOf({2, 0, 480}),           // n does not match the length
      bytesOf({-1}),                  // negative n
      bytesOf({1, -5, 480}),          // negative start
      bytesOf({1, 960, 480}),         // end before start
      bytesOf({1, 0, 480}, "CVVB"),   // other magic
      bytesOf({0x0FFFFFFFFFFFFFFF}),  // a count whose length overflows
  };
  for (const auto& bytes : bad) EXPECT_FALSE(VoiceActivity::decode(bytes).has_value()) << bytes.size();
}

TEST(VoiceActivity, ACacheThatDecodesIsUsedEvenWithoutItsAudio) {
  StudioTest::Studio studio;
  auto used = studio.add("voice", StudioTest::tone(48000, 220, 0.3), 0);
  const fs::path cache = studio.package.url / *VoiceActivity::cacheFile(used.id);
  writeAll(cache, bytesOf({1, 100, 200}));
  // With the audio gone, the regions {100, 200} can only have come from the cache.
  fs::remove(studio.package.url / used.file);
  const VoiceActivity::Regions cached{{100, 200}};
  EXPECT_EQ(VoiceActivity::regions(used, studio.package), cached);
  EXPECT_EQ(VoiceActivity::all(studio.episode, studio.package).at(used.id), cached);

  // Damaged and without audio: an error, and no entry.
  writeAll(cache, bytesOf({1, 100}));
  EXPECT_FALSE(VoiceActivity::regions(used, studio.package).has_value());
  EXPECT_TRUE(VoiceActivity::all(studio.episode, studio.package).empty());
}

TEST(VoiceActivity, OnlySourcesOfTakesAreLookedAtAndDamagedCachesAreRewritten) {
  StudioTest::Studio studio;
  auto used = studio.add("voice", std::vector<float>(48000 * 2, 0.0f), 0);
  VezuveVor::Source unused = used;
  unused.id = VezuveVor::EntityID::make('s');
  studio.episode.sources.push_back(unused);
  // The unused source gets a valid cache, so looking at it would add a second entry. The single
  // entry found below shows that it was passed over.
  writeAll(studio.package.url / *VoiceActivity::cacheFile(unused.id), bytesOf({0}));
  const fs::path cache = studio.package.url / *VoiceActivity::cacheFile(used.id);
  // The region ends at 480, before its start at 960, so the cache is refused and the silent audio
  // is analysed instead.
  writeAll(cache, bytesOf({1, 960, 480}));

  auto found = VoiceActivity::all(studio.episode, studio.package);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found.at(used.id).empty());  // silence
  EXPECT_EQ(readAll(cache), bytesOf({0}));
}

TEST(VoiceActivity, IdentifiersThatAreNoFileNameReachNoFile) {
  StudioTest::Studio studio;
  auto source = studio.add("voice", StudioTest::tone(4800, 220, 0.3), 0);
  // The source's audio is present, so the argument error comes from the identifier alone.
  for (const char* id : {"../x", "", ".hidden", "a/b"}) {
    source.id.value = id;
    EXPECT_EQ(VoiceActivity::regions(source, studio.package), std::unexpected(AudioCore::AudioError::argument)) << id;
  }
}

}  // namespace
