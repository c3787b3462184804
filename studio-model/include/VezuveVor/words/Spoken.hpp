#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/words/SpokenTimeline.hpp"
#include "VezuveVor/words/SpokenWord.hpp"
#include "VezuveVor/words/Transcript.hpp"

namespace VezuveVor {

// The transcripts of an episode, by source identifier.
using Transcripts = std::unordered_map<EntityID, Transcript>;

// A half-open range of indices.
struct IndexRange {
  std::size_t lower = 0;
  std::size_t upper = 0;
  std::size_t size() const { return upper - lower; }
  bool operator==(const IndexRange&) const = default;
};

// The episode's speech as one list of words on the raw time line: every voice take contributes
// the words of its source's transcript inside the frames it uses. Words are listed run by run,
// runs by their start (a run is a stretch of one take without a pause of a second or a change of
// speaker, and at most one sentence), so that where tracks overlap in time the voices take turns
// sentence by sentence and each one's words stay together; the timeline puts every word in time
// order.
struct Spoken {
  struct Paragraph {
    IndexRange words;
    EntityID track;
    std::int64_t speaker = 0;
    bool operator==(const Paragraph&) const = default;
  };

  SharedList<SpokenWord> words;  // shared with the timeline
  std::vector<Paragraph> paragraphs;
  SpokenTimeline timeline;

  Spoken() = default;
  Spoken(const Episode& episode, const Transcripts& transcripts);

  // The earliest word in time order that starts at or after the raw position.
  std::optional<std::size_t> word(std::int64_t atOrAfter) const;
  // The cut removing every word in time between the earliest and the latest of these indices.
  std::optional<Cut> cut(std::span<const std::size_t> indices) const;

  bool operator==(const Spoken&) const = default;
};

// The main voice of every track: the source with the most words, whose speaker numbers other
// sources on the track (re-recorded phrases) take over.
struct People {
  struct Main {
    EntityID source;
    std::vector<std::pair<std::int64_t, std::int64_t>> words;  // raw start and speaker, by start
    bool operator==(const Main&) const = default;
  };

  std::unordered_map<EntityID, Main> main;  // by track identifier

  People() = default;
  People(const Episode& episode, const Transcripts& transcripts);

  // The speaker a take shows, or none when its own transcript's numbering applies.
  std::optional<std::int64_t> speaker(const Take& take) const;

  bool operator==(const People&) const = default;
};

}  // namespace VezuveVor
