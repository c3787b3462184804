#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "StudioAudio/dictation/WordGuard.hpp"
#include "Wide.hpp"

namespace StudioAudio {

// The original's weight at frames taken in rising order: only the spots whose fades reach the
// frame are looked at, so a long splice costs the same whatever the number of spots.
class SpotWeights {
 public:
  // Spots sorted by start; a crossfade below 1 counts as 1.
  SpotWeights(std::span<const WordGuard::Spot> sorted, std::int64_t crossfade);
  // The weight at `at`, which is never below the frame asked before.
  double at(std::int64_t at);

 private:
  struct Range {
    Wide start, end;
  };
  std::vector<Range> ranges_;
  std::vector<Range> active_;
  std::size_t next_ = 0;
  Wide fade_;
};

}  // namespace StudioAudio
