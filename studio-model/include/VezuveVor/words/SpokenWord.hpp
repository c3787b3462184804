#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/words/Transcript.hpp"

namespace VezuveVor {

// One transcript word placed on the episode's raw time line by the take that uses it.
struct SpokenWord {
  EntityID take;
  EntityID track;
  std::string text;
  Transcript::Word::Kind kind = Transcript::Word::Kind::word;
  std::int64_t speaker = 0;
  std::int64_t start = 0;  // raw position
  std::int64_t end = 0;    // raw position
  std::int64_t frame = 0;  // the start as a frame of the source

  // True when the text, without closing quotes and brackets at either end, ends in . ? ! or …
  bool endsSentence() const { return endsSentence(text); }
  static bool endsSentence(std::string_view text);

  bool operator==(const SpokenWord&) const = default;
};

}  // namespace VezuveVor
