/*
 * Sorts the release times, measures the gaps between neighbours and names a rhythm from the median
 * gap, which a single odd gap barely moves.
 */
#include "ReleaseCadence.hpp"

#include "LibraryTexts.hpp"

#include <algorithm>
#include <vector>

namespace Corvane {

std::optional<ReleaseCadence> releaseCadence(std::span<const std::int64_t> releases) {
  if (releases.size() < 3) return std::nullopt;
  std::vector<std::int64_t> times(releases.begin(), releases.end());
  std::ranges::sort(times);
  std::vector<std::int64_t> gaps;
  // Division drops part days, so a gap a second short of 5 days counts as 4.
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back((times[i] - times[i - 1]) / 86'400);
  std::ranges::sort(gaps);
  // With an even count this is the upper middle gap: 7 and 10 give 10, which is no rhythm.
  const std::int64_t median = gaps[gaps.size() / 2];
  if (median >= 5 && median <= 9) return ReleaseCadence::weekly;
  if (median >= 12 && median <= 17) return ReleaseCadence::everyTwoWeeks;
  if (median >= 26 && median <= 35) return ReleaseCadence::monthly;
  return std::nullopt;
}

QString title(ReleaseCadence cadence) {
  switch (cadence) {
    case ReleaseCadence::weekly:
      return LibraryTexts::weekly;
    case ReleaseCadence::everyTwoWeeks:
      return LibraryTexts::everyTwoWeeks;
    case ReleaseCadence::monthly:
      return LibraryTexts::monthly;
  }
  return {};
}

}  // namespace Corvane
