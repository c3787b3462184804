/*
 * Builds the list of spoken words from takes and transcripts, then answers position and cut
 * queries on it. The constructor chooses words take by take, groups them into runs, sorts the runs
 * and writes the words out in that order. Paragraphs and the timeline hold indices into this list,
 * so they are made last and the words must not be reordered afterwards.
 */
#include "VezuveVor/Spoken.hpp"

#include <algorithm>

namespace VezuveVor {
namespace {

constexpr std::int64_t runGap = 48000;           // a second of silence closes a run and a paragraph
constexpr std::size_t sentencesAfter = 45;       // a paragraph ends at a sentence end from this many words
constexpr std::size_t paragraphLongest = 140;    // a paragraph without sentence ends ends at this many words

std::vector<Spoken::Paragraph> paragraphsOf(const std::vector<SpokenWord>& words) {
  std::vector<Spoken::Paragraph> out;
  if (words.empty()) return out;
  std::size_t begin = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const SpokenWord& previous = words[i - 1];
    const SpokenWord& next = words[i];
    // The count covers begin up to and including previous; next would open the new paragraph.
    std::size_t n = i - begin;
    bool ends;
    if (previous.track != next.track || previous.speaker != next.speaker)
      ends = true;
    else if (previous.endsSentence())
      ends = next.start - previous.end >= runGap || n >= sentencesAfter;
    else
      ends = n >= paragraphLongest;
    if (ends) {
      out.push_back({{begin, i}, previous.track, previous.speaker});
      begin = i;
    }
  }
  out.push_back({{begin, words.size()}, words.back().track, words.back().speaker});
  return out;
}

} // namespace

Spoken::Spoken(const Episode& episode, const Transcripts& transcripts) {
  std::unordered_map<EntityID, std::size_t> trackNumber;
  for (std::size_t i = 0; i < episode.tracks.size(); ++i) trackNumber.emplace(episode.tracks[i].id, i);
  People people(episode, transcripts);

  // Runs are first found as stretches of a flat list of chosen transcript words, and the spoken
  // words are made once, in their final order.
  struct Chosen {
    // These pointers lead into the constructor's arguments and are used before it returns.
    const Transcript::Word* word;
    const Take* take;
    std::int64_t speaker;
    std::int64_t start;
    std::int64_t end;
  };
  struct Run {
    std::size_t begin;
    std::size_t end;
    std::size_t track;
    std::int64_t start;
  };
  std::vector<Chosen> chosen;
  std::vector<Run> runs;
  for (const Take& take : episode.takes) {
    auto number = trackNumber.find(take.track);
    if (number == trackNumber.end() || episode.tracks[number->second].kind != Track::Kind::voice) continue;
    auto transcript = transcripts.find(take.source);
    if (transcript == transcripts.end()) continue;
    std::optional<std::int64_t> takeSpeaker = people.speaker(take);

    std::size_t runBegin = chosen.size();
    auto close = [&] {
      if (chosen.size() > runBegin) runs.push_back({runBegin, chosen.size(), number->second, chosen[runBegin].start});
      runBegin = chosen.size();
    };
    for (const Transcript::Word& word : transcript->second.words) {
      // A word belongs to the take that holds its start, with the upper bound excluded, so two
      // takes meeting at a frame never both list it.
      if (word.start < take.from || word.start >= take.to) continue;
      std::int64_t speaker = takeSpeaker.value_or(word.speaker);
      std::int64_t start = take.start + word.start;
      // A word running past the take is shortened: with start 1000 and to 500, a word from 450 to
      // 520 lands at 1450 to 1500.
      std::int64_t end = take.start + std::min(take.to, word.end);
      // The size check makes sure that back() is a word of the current run and not of an earlier
      // take.
      if (chosen.size() > runBegin && (start - chosen.back().end >= runGap || speaker != chosen.back().speaker))
        close();
      chosen.push_back({&word, &take, speaker, start, end});
    }
    close();
  }
  // Runs with equal start and track keep the order of their takes, which makes the result
  // repeatable.
  std::ranges::stable_sort(runs, [](const Run& a, const Run& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.track < b.track;
  });

  words.reserve(chosen.size());
  for (const Run& run : runs) {
    for (std::size_t i = run.begin; i < run.end; ++i) {
      const Chosen& c = chosen[i];
      words.push_back(SpokenWord{c.take->id, c.take->track, c.word->text, c.word->kind, c.speaker, c.start, c.end,
                                 c.word->start});
    }
  }
  paragraphs = paragraphsOf(words);
  timeline = SpokenTimeline(words);
}

std::optional<std::size_t> Spoken::word(std::int64_t atOrAfter) const {
  const auto& order = timeline.order;
  // The binary search relies on order being sorted by start; words itself is not in time order
  // where tracks overlap.
  auto found = std::ranges::partition_point(order, [&](std::size_t i) { return words[i].start < atOrAfter; });
  if (found == order.end()) return std::nullopt;
  return *found;
}

std::optional<Cut> Spoken::cut(std::span<const std::size_t> indices) const {
  if (indices.empty()) return std::nullopt;
  // The indices may come unsorted or repeated, but each must exist. Order positions 7, 3 and 5
  // give the range 3 to 7, which takes in 4 and 6 as well.
  std::size_t lowest = timeline.position[indices.front()], highest = lowest;
  for (std::size_t i : indices) {
    lowest = std::min(lowest, timeline.position[i]);
    highest = std::max(highest, timeline.position[i]);
  }
  return timeline.cutSpanning({lowest, highest});
}

} // namespace VezuveVor
