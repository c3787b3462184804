/*
 * Works out who is speaking on a track from its main source, the one whose transcript has the most
 * words. The constructor first picks that source for each track, then lists its words by episode
 * time with their speakers. speaker() uses this list to name the speaker of a take cut from
 * another source.
 */
#include <algorithm>
#include <map>

#include "VezuveVor/words/Spoken.hpp"

namespace VezuveVor {

People::People(const Episode& episode, const Transcripts& transcripts) {
  // Words of kind word per source on every track, each pair of track and source counted once.
  std::unordered_map<EntityID, std::map<EntityID, std::size_t>> counts;
  for (const Take& take : episode.takes) {
    auto& sources = counts[take.track];
    // The count covers the source's whole transcript, so a source cut into many takes must not be
    // added again.
    if (sources.contains(take.source)) continue;
    std::size_t words = 0;
    if (auto found = transcripts.find(take.source); found != transcripts.end())
      words =
          std::size_t(std::ranges::count(found->second.words, Transcript::Word::Kind::word, &Transcript::Word::kind));
    sources.emplace(take.source, words);
  }
  for (const auto& [track, sources] : counts) {
    // The map is ordered by identifier, so the first of equally many words is the smallest.
    auto best = sources.begin();
    for (auto it = sources.begin(); it != sources.end(); ++it)
      if (it->second > best->second) best = it;
    main.emplace(track, Main{best->first, {}});
  }
  for (const Take& take : episode.takes) {
    Main& voice = main.at(take.track);
    if (voice.source != take.source) continue;
    auto found = transcripts.find(take.source);
    if (found == transcripts.end()) continue;
    if (voice.words.empty()) voice.words.reserve(found->second.words.size());
    for (const Transcript::Word& word : found->second.words) {
      // from and to are source times, and adding take.start turns them into episode times. The end
      // is exclusive, so a word starting right at a cut belongs to the later part only.
      if (word.kind == Transcript::Word::Kind::word && take.from <= word.start && word.start < take.to)
        voice.words.emplace_back(take.start + word.start, word.speaker);
    }
  }
  // speaker() searches by bisection and needs the words in time order, which the order of takes
  // need not give.
  for (auto& [track, voice] : main)
    std::ranges::stable_sort(voice.words, {}, [](const auto& pair) { return pair.first; });
}

std::optional<std::int64_t> People::speaker(const Take& take) const {
  auto found = main.find(take.track);
  if (found == main.end()) return std::nullopt;
  const Main& voice = found->second;
  // No value for a take of the main source itself: its words keep their own speakers.
  if (voice.source == take.source || voice.words.empty()) return std::nullopt;
  std::int64_t p = take.start + take.from;
  auto at = std::ranges::partition_point(voice.words, [&](const auto& pair) { return pair.first < p; });
  // Past the last word its speaker still holds; otherwise the first word at or after the take's
  // beginning decides.
  if (at == voice.words.end()) return voice.words.back().second;
  return at->second;
}

}  // namespace VezuveVor
