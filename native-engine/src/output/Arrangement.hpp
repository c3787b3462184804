#pragma once
// The engine's own copy of an arrangement.
#include <cstdint>
#include <memory>
#include <vector>

#include "cv_render.h"

namespace cv {

struct Arrangement {
  std::vector<cv_segment> segments;
  std::vector<cv_point> points;
  std::int64_t length = 0;

  // A heap copy of the caller's arrays; null gives an empty arrangement.
  static std::unique_ptr<Arrangement> copy(const cv_arrangement* from);
  // Whether any segment reads the slot.
  bool uses(std::uint32_t slot) const;
};

// The gain of a segment at frame t counted from its start: gain, fades, level and duck curves.
float segment_gain(const cv_segment& segment, const cv_point* points, std::int64_t t);
// Whether the gain of a segment is its plain gain at every frame t ... t + n - 1 (no fade or
// curve reaches them), so that segment_gain would give s.gain for each of them.
bool steady_gain(const cv_segment& segment, const cv_point* points, std::int64_t t, std::uint32_t n);
// The value at t of a sorted curve of n points.
double curve_value(const cv_point* points, std::uint32_t n, std::int64_t t);

}  // namespace cv
