/*
 * Builds small language model files byte by byte, intact and damaged, and reads their word lists
 * back; then filters dictionary lines by such a list. The last test joins both steps on the
 * installed PocketSphinx model and is skipped where that model is absent.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DictationFiles.hpp"
#include "StudioAudio/dictation/HeardDictionary.hpp"
#include "StudioAudio/dictation/PocketSphinxSpeech.hpp"

using namespace StudioAudio;

namespace {

std::string le32(std::uint32_t value) {
  std::string out;
  // The low byte goes first whatever the machine's own order: 7 becomes the bytes 7, 0, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(char(value >> (8 * i)));
  return out;
}

// A language model file of the trie form: header, order, the count of words (and of one more
// order), a trie of the given bytes, then the words' block after its length.
std::string trieModel(const std::vector<std::string>& words, const std::string& trie, std::optional<std::uint32_t> count = {},
                      std::optional<std::uint32_t> length = {}) {
  std::string block;
  for (const auto& word : words) block += word + '\0';
  std::string out = "Trie Language Model";
  out += char(2);
  // The order written above is 2, so two counts follow: the words, then 7 for the second order. A
  // given count or length replaces the true one, which lets a test make a file that contradicts
  // itself.
  out += le32(count.value_or(std::uint32_t(words.size()))) + le32(7);
  out += trie;
  out += le32(length.value_or(std::uint32_t(block.size())));
  return out + block;
}

void write(const std::filesystem::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes can be read back as soon
  // as this returns.
  std::ofstream(file, std::ios::binary) << bytes;
}

using Words = std::unordered_set<std::string>;

}  // namespace

TEST(HeardDictionary, TheModelsWordsAreReadFromTheEndOfItsFile) {
  DictationTest::Folder folder;
  const auto file = folder.path / "model.lm.bin";
  // The trie's last bytes look like word characters and hold zeros: only the length tells where
  // the words begin.
  write(file, trieModel({"<s>", "</s>", "kitchen", "table"}, std::string("\0\0\1\2abc", 7)));
  EXPECT_EQ(HeardDictionary::modelWords(file), (Words{"<s>", "</s>", "kitchen", "table"}));

  // The words "a" and "b" take 4 bytes with their zeros, so a count of 3 or a length of 9 cannot
  // fit them. An added "c" breaks both the final zero and the match between length and end of
  // file.
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"another header", "Tree Language Model" + trieModel({"a"}, "xy").substr(19)},
      {"more words counted than written", trieModel({"a", "b"}, "xy", 3)},
      {"a length that does not reach the end", trieModel({"a", "b"}, "xy", {}, 9)},
      {"no zero byte at the end", trieModel({"a", "b"}, "xy") + "c"},
      {"no words", trieModel({}, "xy")},
      {"only a header", "Trie Language Model"},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : damaged) {
    write(file, bytes);
    EXPECT_EQ(HeardDictionary::modelWords(file), std::nullopt) << what;
  }
  EXPECT_EQ(HeardDictionary::modelWords(folder.path / "missing.lm.bin"), std::nullopt);
}

TEST(HeardDictionary, OnlyThePronunciationsOfKnownWordsAreKept) {
  // "table(2)" is looked up as "table", but the bracket that opens "(paren" belongs to the word.
  // The last line has no newline here and gains one in the result.
  const auto [kept, entries] = HeardDictionary::keptLines(
      "table T EY B AH L\ntable(2) T EY B L\nzyzzyva Z IH Z IY V AH\n(paren P ER EH N\nkitchen K IH CH AH N",
      Words{"table", "kitchen", "(paren", "paren"});
  EXPECT_EQ(kept, "table T EY B AH L\ntable(2) T EY B L\n(paren P ER EH N\nkitchen K IH CH AH N\n");
  EXPECT_EQ(entries, 4u);
}

TEST(HeardDictionary, TheInstalledModelIsGivenItsKnownWordsOnly) {
  const std::filesystem::path model = PocketSphinxSpeech::installedModel;
  if (!PocketSphinxSpeech().installed("en-US")) GTEST_SKIP() << "no pocketsphinx-en-us";
  const auto words = HeardDictionary::modelWords(model / "en-us.lm.bin");
  ASSERT_TRUE(words);
  for (const char* word : {"the", "kitchen", "microphone", "<s>"}) EXPECT_TRUE(words->contains(word)) << word;
  const auto heard = HeardDictionary::make(model / "cmudict-en-us.dict", model / "en-us.lm.bin");
  ASSERT_TRUE(heard);
  std::ifstream whole(model / "cmudict-en-us.dict");
  const auto lines = std::count(std::istreambuf_iterator<char>(whole), {}, '\n');
  // Entries count pronunciations, second ones included, so they are only compared roughly with the
  // number of words.
  EXPECT_GT(heard->entries(), words->size() * 9 / 10);
  EXPECT_LT(heard->entries(), std::size_t(lines) * 2 / 3);
  // What the decoder reads is the kept lines, and nothing is left on disk.
  std::ifstream read(heard->path());
  std::string first;
  ASSERT_TRUE(std::getline(read, first));
  EXPECT_TRUE(words->contains(first.substr(0, first.find(' ')))) << first;
  EXPECT_EQ(HeardDictionary::make(model / "missing.dict", model / "en-us.lm.bin"), std::nullopt);
}
