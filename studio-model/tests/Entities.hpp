#pragma once
// Ids and tracks for the tests that lay out timelines by hand.
#include "VezuveVor/document/Episode.hpp"

#include <limits>

namespace VezuveVor::handmade {

inline constexpr double infinite = std::numeric_limits<double>::infinity();
inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

inline EntityID id(const char* text) { return EntityID{text}; }

// An unnamed track at gain and pan 0.
inline Track track(const char* trackId, Track::Kind kind, bool muted = false) {
  return Track{id(trackId), kind, "", 0, 0, muted, false};
}

}  // namespace VezuveVor::handmade
