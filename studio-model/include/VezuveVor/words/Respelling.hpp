#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace VezuveVor {

// A user's rule: heard words (as the speech-to-text service writes them) and what to write in
// their place. Matching ignores case, diacritics, width and the punctuation around each word.
struct Respelling {
  // The three consecutive slices of one word's text.
  struct Parts {
    std::string_view lead;   // before the first letter or number
    std::string_view core;   // from the first through the last letter or number
    std::string_view trail;  // after the last letter or number
  };

  std::string heard;
  std::string written;

  static Parts core(std::string_view text);
  // The comparison form of a word.
  static std::string fold(std::string_view text);
  // The comparison forms of the words of `heard`.
  std::vector<std::string> words() const;

  bool operator==(const Respelling&) const = default;
};

}  // namespace VezuveVor

template <>
struct std::hash<VezuveVor::Respelling> {
  std::size_t operator()(const VezuveVor::Respelling& rule) const noexcept {
    std::size_t h = std::hash<std::string>{}(rule.heard);
    return h ^ (std::hash<std::string>{}(rule.written) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
