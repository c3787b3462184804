#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VezuveVor/document/Moment.hpp"
#include "VezuveVor/words/ProducerReading.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "VezuveVor/words/Spoken.hpp"
#include "VezuveVor/document/Take.hpp"

namespace VezuveVor {

// The words a clip, a scene video or an episode video shows as captions: timed on the edited
// time line from `editedStart`, cut into caption pages, with the raw span of audio to play.
struct MomentWords {
  struct Word {
    std::string text;
    std::int64_t start = 0;  // relative to editedStart
    std::int64_t end = 0;
    bool endsSentence = false;
    std::size_t turn = 0;  // counts the changes of speaker before it; a page holds one speaker's words
    bool operator==(const Word&) const = default;
  };
  struct Page {
    IndexRange words;
    std::int64_t from = 0;   // first shown, relative to editedStart
    std::int64_t until = 0;  // gives way to the next page; the length for the last
    bool operator==(const Page&) const = default;
  };
  struct Shown {
    std::size_t page = 0;
    std::size_t said = 0;  // words of that page begun
    bool operator==(const Shown&) const = default;
  };

  static constexpr std::int64_t lead = 7200;   // the most audio played before the first word
  static constexpr std::int64_t tail = 19200;  // the most audio played after the last word
  static constexpr std::size_t pageWords = 7;
  static constexpr std::size_t pageSize = 33;  // characters plus one per word, after which a page closes

  std::int64_t editedStart = 0;
  std::int64_t length = 0;
  RawRange raw{0, 0};
  std::vector<Word> words;
  std::vector<Page> pages;

  // The heard words inside a moment; none when no whole heard word lies inside it.
  static std::optional<MomentWords> of(const Moment& moment, const ProducerReading& reading);
  // Every heard word of the episode; none when there is none.
  static std::optional<MomentWords> heardIn(const ProducerReading& reading);
  // The timed words of a recording of the given length (not negative), in their order.
  MomentWords(std::span<const TimedWord> heard, std::int64_t length);

  // The page shown at a position relative to editedStart, and how many of its words are begun.
  std::optional<Shown> shown(std::int64_t at) const;
  // The opening words up to the end of the first sentence, at most 14.
  std::string hook() const;
  // The last six words.
  std::string last() const;
  // The caption pages as SubRip text.
  std::string subRip() const;
  // A position in SubRip form, hh:mm:ss,mmm, never rounded up.
  static std::string stamp(std::int64_t frames);
  // Pages over the words: at most 7 words of one turn, closing after a sentence end or past 33
  // characters; a page is shown from its first word, or once the page before has begun its last.
  static std::vector<Page> pagesOf(const std::vector<Word>& words, std::int64_t length);

  bool operator==(const MomentWords&) const = default;

 private:
  MomentWords() = default;
};

}  // namespace VezuveVor
