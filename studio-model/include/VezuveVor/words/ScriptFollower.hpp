#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VezuveVor/words/SpeechMatch.hpp"

namespace VezuveVor {

// Follows a host reading a script aloud: fed the words heard live, it answers with the current
// line. It only moves forward by itself, and never leaps ahead on a single word.
class ScriptFollower {
 public:
  ScriptFollower(std::span<const std::string> lines, std::size_t line, std::string language);

  // Puts the follower at the start of the line.
  void move(std::size_t to);
  // Takes the newly heard words and answers the current line.
  std::size_t hear(std::span<const HeardWord> heard);
  std::size_t line() const { return line_; }

 private:
  struct Entry {
    std::string word;
    std::size_t line;
  };

  std::size_t firstAtOrAfter(std::size_t line) const;
  void take(const std::string& word);

  std::vector<Entry> words_;
  std::size_t lines_ = 0;
  std::string language_;
  std::size_t at_ = 0;
  std::optional<std::size_t> jump_;
  std::string last_;
  std::size_t line_ = 0;
};

}  // namespace VezuveVor
