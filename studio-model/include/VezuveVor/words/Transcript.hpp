#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace VezuveVor {

struct Respelling;

// The timed words of one source as the speech-to-text service heard them. Times are frames of
// the source file (frame 0 is its first sample), at 48,000 per second.
struct Transcript {
  struct Word {
    enum class Kind { word, sound };

    std::string text;  // with its punctuation attached; for a sound, the sound's name
    std::int64_t start = 0;
    std::int64_t end = 0;
    Kind kind = Kind::word;
    std::int64_t speaker = 0;  // 0 and up, numbered within this transcript

    bool operator==(const Word&) const = default;
  };

  static constexpr std::int64_t currentFormat = 1;

  std::int64_t format = currentFormat;
  std::string language;  // may be empty
  std::vector<Word> words;

  Transcript() = default;
  Transcript(std::string language, std::vector<Word> words) : language(std::move(language)), words(std::move(words)) {}

  // Every rule the transcript breaks, in a fixed order; empty when it is valid.
  std::vector<std::string> problems() const;
  // A copy with the respelling rules applied.
  Transcript respelled(std::span<const Respelling> rules) const;

  bool operator==(const Transcript&) const = default;
};

const char* name(Transcript::Word::Kind kind);

}  // namespace VezuveVor
