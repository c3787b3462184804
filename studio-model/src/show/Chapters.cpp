/*
 * Lists an episode's chapters in edited time, from the packaging if it names any, otherwise from
 * the earliest take of each part; parts without takes give none.
 */
#include <algorithm>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace VezuveVor {

std::vector<Chapter> Episode::chapters() const {
  TimeMap map(cuts);
  std::vector<Chapter> found;
  if (!packaging.chapters.empty()) {
    for (const Chapter& chapter : packaging.chapters) found.push_back(Chapter{map.edited(chapter.at), chapter.title});
  } else {
    for (const Part& part : rundown.parts) {
      std::optional<std::int64_t> earliest;
      for (const Take& take : takes)
        if (take.part == part.id)
          earliest = std::min(earliest.value_or(take.start + take.from), take.start + take.from);
      if (earliest) found.push_back(Chapter{map.edited(*earliest), part.title});
    }
  }
  // Stable, so of chapters that cuts bring to the same time, the loop below keeps the one listed
  // first: times 5, 5, 90 leave two.
  std::ranges::stable_sort(found, {}, &Chapter::at);
  std::vector<Chapter> kept;
  for (Chapter& chapter : found)
    if (kept.empty() || kept.back().at != chapter.at) kept.push_back(std::move(chapter));
  // The first chapter always opens the episode, wherever it was placed.
  if (!kept.empty()) kept.front().at = 0;
  return kept;
}

}  // namespace VezuveVor
