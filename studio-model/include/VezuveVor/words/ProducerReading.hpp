#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/document/Moment.hpp"
#include "VezuveVor/words/Spoken.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace VezuveVor {

// The episode as the Producer reads it: what it is told is in edited time, what it asks to cut
// is stated on the raw time line.
struct ProducerReading {
  // One cleanup mark as the Producer sees it.
  struct Marked {
    std::int64_t at = 0;      // edited position of the start
    std::int64_t length = 0;  // raw length
    std::string words;        // the mark's words joined by spaces
    bool operator==(const Marked&) const = default;
  };
  struct Page {
    std::string text;
    std::optional<std::int64_t> next;  // edited start of the following page; none when finished
    bool operator==(const Page&) const = default;
  };
  struct Found {
    std::int64_t at = 0;  // edited start of the first matching word
    std::string words;    // the match with some context
    bool operator==(const Found&) const = default;
  };
  struct Removal {
    Cleanup::Kind kind;
    Cut cut;
    bool operator==(const Removal&) const = default;
  };
  struct Span {
    Cut cut;
    std::size_t words = 0;
    bool operator==(const Span&) const = default;
  };
  using Namer = std::function<std::string(const SpokenWord& firstHeard)>;

  Spoken spoken;
  Cleanup cleanup;
  TimeMap map;

  ProducerReading(Spoken spoken, Cleanup cleanup, std::vector<Cut> cuts);

  // True when the word's middle frame lies in a cut: it is no longer heard.
  bool isCut(const SpokenWord& word) const;
  // A page of paragraphs from an edited position, at most about `words` heard words.
  Page text(std::int64_t from, std::optional<std::int64_t> to, std::int64_t words, const Namer& name) const;
  // Where a phrase is said, ignoring case and punctuation; matches do not overlap.
  std::vector<Found> find(std::string_view phrase, std::size_t limit) const;
  // The marks of a kind still present in the edit.
  std::vector<Marked> marks(Cleanup::Kind kind) const;
  // The cuts that take out the marks of these kinds, except near the edited frames to keep.
  std::vector<Removal> cuts(const std::set<Cleanup::Kind>& removing, std::span<const std::int64_t> keep,
                            std::int64_t near) const;
  // The cut removing the words heard wholly between two edited frames, and how many they are.
  std::optional<Span> cut(std::int64_t from, std::int64_t to) const;
  // Lower case with only letters and decimal digits kept.
  static std::string bare(std::string_view text);

  // The raw (start, end) of every heard word of kind word, by start.
  std::vector<std::pair<std::int64_t, std::int64_t>> wordBounds() const;
  // A new moment over the whole words heard between two edited positions.
  std::optional<Moment> moment(std::int64_t from, std::int64_t to, std::string title, std::optional<int> score) const;
  // The moment with its edges moved by whole words; none when nothing moves or the words run out.
  std::optional<Moment> trimmed(const Moment& moment, std::int64_t start, std::int64_t end) const;
};

}  // namespace VezuveVor
