#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace StudioAudio {

// The pronunciations the built-in recogniser is loaded with: those of its dictionary's words that
// its language model knows. The decoder never hears a word the model lacks, yet it keeps every
// entry it is given: Debian's English model has 135,000 entries for 72,500 known words, and the
// 55,000 unknown ones held about 14 MB of every loaded decoder.
class HeardDictionary {
 public:
  // The dictionary `dictionary` less the words `languageModel` lacks, or none where either cannot
  // be read (the decoder is then given the whole dictionary).
  static std::optional<HeardDictionary> make(const std::filesystem::path& dictionary,
                                             const std::filesystem::path& languageModel);
  ~HeardDictionary();
  HeardDictionary(HeardDictionary&& other) noexcept;
  HeardDictionary& operator=(HeardDictionary&&) = delete;
  HeardDictionary(const HeardDictionary&) = delete;

  // Where the decoder reads it, for as long as this lives: it is kept in memory, never on disk.
  std::string path() const;
  std::size_t entries() const { return entries_; }

  // The words of a language model in sphinxbase's binary trie format ("Trie Language Model", the
  // order, each order's count, the trie, then the unigrams' words, each ended by a zero byte,
  // after their length in bytes, to the end of the file); none for a file not of that form.
  static std::optional<std::unordered_set<std::string>> modelWords(const std::filesystem::path& languageModel);
  // The lines of a dictionary (a word, or "word(2)" for its second pronunciation, then its
  // phones) whose word is in `known`, and how many there are.
  static std::pair<std::string, std::size_t> keptLines(std::string_view dictionary,
                                                       const std::unordered_set<std::string>& known);

 private:
  HeardDictionary(int fd, std::size_t entries) : fd_(fd), entries_(entries) {}
  int fd_ = -1;
  std::size_t entries_ = 0;
};

}  // namespace StudioAudio
