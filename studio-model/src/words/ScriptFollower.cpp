#include "VezuveVor/words/ScriptFollower.hpp"

#include <algorithm>

namespace VezuveVor {
namespace {

constexpr std::size_t searched = 12;    // script words ahead of the next expected one that a heard word is sought in
constexpr std::size_t takenAtOnce = 3;  // a match this close is taken at once; farther ones wait for confirmation
constexpr std::size_t confirming = 3;   // script words after a far match that the next word may confirm

}  // namespace

ScriptFollower::ScriptFollower(std::span<const std::string> lines, std::size_t line, std::string language)
    : lines_(lines.size()), language_(std::move(language)), line_(line) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::string& word : SpeechMatch::words(lines[i], language_))
      if (SpeechMatch::isTelling(word)) words_.push_back({std::move(word), i});
  at_ = firstAtOrAfter(line);
}

std::size_t ScriptFollower::firstAtOrAfter(std::size_t line) const {
  auto found = std::ranges::find_if(words_, [&](const Entry& entry) { return entry.line >= line; });
  return std::size_t(found - words_.begin());
}

void ScriptFollower::move(std::size_t to) {
  line_ = to;
  at_ = firstAtOrAfter(to);
  jump_.reset();
}

void ScriptFollower::take(const std::string& word) {
  if (word == last_) return;
  last_ = word;
  if (jump_) {
    std::size_t j = *jump_;
    jump_.reset();
    for (std::size_t k = j + 1; k <= j + confirming && k < words_.size(); ++k) {
      if (SpeechMatch::same(words_[k].word, word)) {
        at_ = k + 1;
        return;
      }
    }
  }
  for (std::size_t k = at_; k < at_ + searched && k < words_.size(); ++k) {
    if (!SpeechMatch::same(words_[k].word, word)) continue;
    if (k - at_ < takenAtOnce)
      at_ = k + 1;
    else
      jump_ = k;
    return;
  }
}

std::size_t ScriptFollower::hear(std::span<const HeardWord> heard) {
  std::size_t before = at_;
  for (const std::string& word : SpeechMatch::tellingWords(heard, language_)) take(word);
  if (at_ > before) {
    std::size_t candidate;
    if (at_ < words_.size()) {
      candidate = words_[at_].line;
    } else {
      std::size_t lastLine = lines_ > 0 ? lines_ - 1 : 0;
      candidate = std::min(words_.back().line + 1, lastLine);
    }
    line_ = std::max(line_, candidate);
  }
  return line_;
}

}  // namespace VezuveVor
