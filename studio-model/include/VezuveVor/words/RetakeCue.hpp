#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VezuveVor/words/SpeechMatch.hpp"

namespace VezuveVor {

// The spoken phrases with which a host announces a retake, as match words.
namespace RetakeCue {

const std::vector<std::vector<std::string>>& phrases();
// The greatest number of words in a phrase.
std::size_t longest();
// The number of words of the longest phrase the run of match words begins with; 0 for none.
std::size_t length(std::span<const std::string> run);
std::size_t length(std::span<const std::string_view> run);

}  // namespace RetakeCue

// Listens to the words heard live and reports where a cue phrase began.
struct RetakeListener {
  struct Recent {
    std::string word;
    std::int64_t at = 0;
    bool operator==(const Recent&) const = default;
  };

  std::string language;
  std::vector<Recent> recent;  // the newest match words, at most RetakeCue::longest()

  explicit RetakeListener(std::string language = {}) : language(std::move(language)) {}

  // The frame at which the last cue phrase completed in these words began, or none.
  std::optional<std::int64_t> hear(std::span<const HeardWord> heard);
};

}  // namespace VezuveVor
