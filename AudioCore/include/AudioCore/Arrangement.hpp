#pragma once
// What the engine plays or renders, as a value.
#include <cstdint>
#include <vector>

#include "cv_render.h"

namespace AudioCore {

struct Arrangement {
  std::vector<cv_segment> segments;
  std::vector<cv_point> points;
  std::int64_t length = 0;

  // Every field of every segment and point compared.
  friend bool operator==(const Arrangement& a, const Arrangement& b);
  // A view for the flat interface; valid while this value lives unchanged. Counts
  // past 4,294,967,295 stop the program.
  cv_arrangement flat() const;
};

bool sameSegment(const cv_segment& a, const cv_segment& b);

}  // namespace AudioCore
