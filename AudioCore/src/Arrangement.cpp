/*
 * Compares arrangements by value and lends them to the engine as pointers with counts.
 */
#include "AudioCore/Arrangement.hpp"

#include <algorithm>

#include "AudioCore/AudioCore.hpp"

namespace AudioCore {

// A field added to cv_segment must be added here too, or arrangements differing only in it compare
// equal.
bool sameSegment(const cv_segment& a, const cv_segment& b) {
  return a.source == b.source && a.track == b.track && a.start == b.start && a.length == b.length &&
         a.source_start == b.source_start && a.loop_length == b.loop_length && a.loop_phase == b.loop_phase &&
         a.fade_in == b.fade_in && a.fade_out == b.fade_out && a.fade_in_before == b.fade_in_before &&
         a.fade_in_whole == b.fade_in_whole && a.fade_out_after == b.fade_out_after &&
         a.fade_out_whole == b.fade_out_whole && a.fade_in_curve == b.fade_in_curve &&
         a.fade_out_curve == b.fade_out_curve && a.gain == b.gain && a.level_first == b.level_first &&
         a.level_count == b.level_count && a.duck_first == b.duck_first && a.duck_count == b.duck_count;
}

bool operator==(const Arrangement& a, const Arrangement& b) {
  // Order counts: segments A, B against B, A are unequal, even if they would play alike.
  return a.length == b.length && std::ranges::equal(a.segments, b.segments, sameSegment) &&
         std::ranges::equal(a.points, b.points, [](const cv_point& x, const cv_point& y) {
           return x.frame == y.frame && x.gain == y.gain;
         });
}

// Copies no segment or point: the pointers lead into the vectors' own storage, so growing either
// one can leave the view dangling.
cv_arrangement Arrangement::flat() const {
  return cv_arrangement{segments.data(), toU32(static_cast<std::int64_t>(segments.size())), points.data(),
                        toU32(static_cast<std::int64_t>(points.size())), length};
}

}  // namespace AudioCore
