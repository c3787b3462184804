#include "VezuveVor/words/Spoken.hpp"

#include <algorithm>

namespace VezuveVor {
namespace {

constexpr std::int64_t runGap = 48000;         // a second of silence closes a run and a paragraph
constexpr std::size_t sentencesAfter = 45;     // a paragraph ends at a sentence end from this many words
constexpr std::size_t paragraphLongest = 140;  // a paragraph without sentence ends ends at this many words

std::vector<Spoken::Paragraph> paragraphsOf(const std::vector<SpokenWord>& words) {
  std::vector<Spoken::Paragraph> out;
  if (words.empty()) return out;
  std::size_t begin = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const SpokenWord& previous = words[i - 1];
    const SpokenWord& next = words[i];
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

}  // namespace

Spoken::Spoken(const Episode& episode, const Transcripts& transcripts) {
  std::unordered_map<EntityID, std::size_t> trackNumber;
  for (std::size_t i = 0; i < episode.tracks.size(); ++i) trackNumber.emplace(episode.tracks[i].id, i);
  People people(episode, transcripts);

  // Runs are first found as stretches of each take's transcript words (closed by a pause, a new
  // speaker or a sentence's end), and the spoken words are then made once, in their final order.
  struct Run {
    const Take* take;
    const std::vector<Transcript::Word>* list;
    std::optional<std::int64_t> speaker;  // the take's speaker, over the words' own
    std::size_t begin;                    // transcript word indices
    std::size_t end;
    std::size_t track;
    std::int64_t start;
  };
  auto inside = [](const Take& take, const Transcript::Word& word) {
    return take.from <= word.start && word.start < take.to;
  };
  std::vector<Run> runs;
  std::size_t count = 0;
  for (const Take& take : episode.takes) {
    auto number = trackNumber.find(take.track);
    if (number == trackNumber.end() || episode.tracks[number->second].kind != Track::Kind::voice) continue;
    auto transcript = transcripts.find(take.source);
    if (transcript == transcripts.end()) continue;
    const std::vector<Transcript::Word>& list = transcript->second.words;
    Run run{&take, &list, people.speaker(take), 0, 0, number->second, 0};
    bool open = false;
    std::int64_t lastEnd = 0, lastSpeaker = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Transcript::Word& word = list[i];
      if (!inside(take, word)) continue;
      std::int64_t speaker = run.speaker.value_or(word.speaker);
      std::int64_t start = take.start + word.start;
      if (open && (start - lastEnd >= runGap || speaker != lastSpeaker)) {
        run.end = i;
        runs.push_back(run);
        open = false;
      }
      if (!open) {
        open = true;
        run.begin = i;
        run.start = start;
      }
      ++count;
      lastEnd = take.start + std::min(take.to, word.end);
      lastSpeaker = speaker;
      // A sentence closes its run too, so that where tracks overlap in time another voice's
      // sentence said meanwhile is listed between this one and the next.
      if (SpokenWord::endsSentence(word.text)) {
        run.end = i + 1;
        runs.push_back(run);
        open = false;
      }
    }
    if (open) {
      run.end = list.size();
      runs.push_back(run);
    }
  }
  std::ranges::stable_sort(runs, [](const Run& a, const Run& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.track < b.track;
  });

  std::vector<SpokenWord> made;
  made.reserve(count);
  for (const Run& run : runs) {
    const Take& take = *run.take;
    for (std::size_t i = run.begin; i < run.end; ++i) {
      const Transcript::Word& word = (*run.list)[i];
      if (!inside(take, word)) continue;
      made.push_back(SpokenWord{take.id, take.track, word.text, word.kind, run.speaker.value_or(word.speaker),
                                take.start + word.start, take.start + std::min(take.to, word.end), word.start});
    }
  }
  words = SharedList<SpokenWord>(std::move(made));
  paragraphs = paragraphsOf(words.list());
  timeline = SpokenTimeline(words);
}

std::optional<std::size_t> Spoken::word(std::int64_t atOrAfter) const {
  const auto& order = timeline.order;
  auto found = std::ranges::partition_point(order, [&](std::size_t i) { return words[i].start < atOrAfter; });
  if (found == order.end()) return std::nullopt;
  return *found;
}

std::optional<Cut> Spoken::cut(std::span<const std::size_t> indices) const {
  if (indices.empty()) return std::nullopt;
  std::size_t lowest = timeline.position[indices.front()], highest = lowest;
  for (std::size_t i : indices) {
    lowest = std::min(lowest, timeline.position[i]);
    highest = std::max(highest, timeline.position[i]);
  }
  return timeline.cutSpanning({lowest, highest});
}

}  // namespace VezuveVor
