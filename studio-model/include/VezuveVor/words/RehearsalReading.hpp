#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VezuveVor {

// A rehearsal summed up: its length, the words said, the pace and the crutch phrase leaned on most.
struct RehearsalReading {
  static constexpr std::int64_t habit = 2;  // uses before a phrase counts as a crutch

  std::int64_t length = 0;  // frames of the recording
  std::int64_t words = 0;
  std::optional<std::string> crutch;
  std::int64_t crutchCount = 0;

  RehearsalReading() = default;
  RehearsalReading(std::string_view said, std::int64_t length);

  // Words per minute, when at least 10 words were said over at least 10 seconds.
  std::optional<std::int64_t> wordsPerMinute() const;
  // The words of a text as counted here: letters and apostrophes only, lower case.
  static std::vector<std::string> wordsOf(std::string_view text);
  // The crutch phrases in the order that breaks ties.
  static const std::vector<std::string_view>& crutches();

  bool operator==(const RehearsalReading&) const = default;
};

}  // namespace VezuveVor
