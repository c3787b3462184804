/*
 * Keeps an arrangement's segments and gain points in vectors of its own, and works out a segment's
 * gain at a frame counted from the segment's start. Fades, level curve and duck curve multiply
 * together. The curve lookup does no bounds checks, so it relies on the ranges having been checked
 * during the copy.
 */
#include "output/Arrangement.hpp"

#include <cmath>
#include <numbers>

namespace cv {

std::unique_ptr<Arrangement> Arrangement::copy(const cv_arrangement* from) {
  auto a = std::make_unique<Arrangement>();
  if (from == nullptr) return a;
  if (from->segments != nullptr) a->segments.assign(from->segments, from->segments + from->segment_count);
  if (from->points != nullptr) a->points.assign(from->points, from->points + from->point_count);
  a->length = from->length;
  // A curve that names points past the array would read outside it: it is dropped.
  const auto n = static_cast<std::uint64_t>(a->points.size());
  for (auto& seg : a->segments) {
    // Summed in 64 bits, so a huge first index cannot wrap round and pass.
    if (std::uint64_t{seg.level_first} + seg.level_count > n) seg.level_count = 0;
    if (std::uint64_t{seg.duck_first} + seg.duck_count > n) seg.duck_count = 0;
  }
  return a;
}

bool Arrangement::uses(std::uint32_t slot) const {
  for (const auto& s : segments)
    if (s.source == slot) return true;
  return false;
}

// Needs at least one point, in frame order. Before the first and after the last point the end
// gains hold; between them the search keeps p[lo].frame <= t < p[hi].frame and interpolates
// linearly.
double curve_value(const cv_point* p, std::uint32_t n, std::int64_t t) {
  if (t <= p[0].frame) return p[0].gain;
  if (t >= p[n - 1].frame) return p[n - 1].gain;
  std::uint32_t lo = 0;
  std::uint32_t hi = n - 1;
  while (lo + 1 < hi) {
    const std::uint32_t mid = (lo + hi) / 2;
    if (p[mid].frame > t)
      hi = mid;
    else
      lo = mid;
  }
  if (p[lo].frame == p[hi].frame) return p[hi].gain;
  return static_cast<double>(t - p[lo].frame) / static_cast<double>(p[hi].frame - p[lo].frame) *
             (static_cast<double>(p[hi].gain) - p[lo].gain) +
         p[lo].gain;
}

// True when no curve or fade touches the n frames from t, so one gain serves them all. With length
// 1000 and fade_out 100, t = 800 passes for n = 100 but not for 101.
bool steady_gain(const cv_segment& s, const cv_point* points, std::int64_t t, std::uint32_t n) {
  if (points != nullptr && (s.level_count > 0 || s.duck_count > 0)) return false;
  if (t < s.fade_in) return false;
  return s.length - (t + std::int64_t{n} - 1) > s.fade_out;
}

float segment_gain(const cv_segment& s, const cv_point* points, std::int64_t t) {
  double g = s.gain;
  if (t < s.fade_in) {
    const double w = static_cast<double>(s.fade_in_whole > 0 ? s.fade_in_whole : s.fade_in);
    // Sampled at frame centres: a 4-frame linear fade gives 0.125, 0.375, 0.625, 0.875. A nonzero
    // fade_in_before starts partway through the whole fade.
    double x = (static_cast<double>(t + s.fade_in_before) + 0.5) / w;
    if (s.fade_in_curve == 1) x = std::sin(x * std::numbers::pi / 2);
    g *= x;
  }
  if (s.length - t <= s.fade_out) {
    const double w = static_cast<double>(s.fade_out_whole > 0 ? s.fade_out_whole : s.fade_out);
    // Mirrors the fade-in, so the last of 4 frames gets 0.125.
    double y = (static_cast<double>(s.length + s.fade_out_after - t) - 0.5) / w;
    if (s.fade_out_curve == 1) y = std::sin(y * std::numbers::pi / 2);
    g *= y;
  }
  if (s.level_count > 0 && points != nullptr) g *= curve_value(points + s.level_first, s.level_count, t);
  if (s.duck_count > 0 && points != nullptr) g *= curve_value(points + s.duck_first, s.duck_count, t);
  return static_cast<float>(g);
}

}  // namespace cv
