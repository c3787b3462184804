#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "VezuveVor/document/Fade.hpp"
#include "VezuveVor/time/FrameRange.hpp"

namespace VezuveVor {

// The fixed timings of the mix, in frames.
struct Timing {
  static constexpr std::int64_t cutHalf = 240;        // most overlap each side of a cut's join
  static constexpr std::int64_t edgeFade = 240;       // linear fade at a take's outer edges
  static constexpr std::int64_t duckAttack = 9600;    // ducking starts this long before a voice
  static constexpr std::int64_t duckRelease = 24000;  // and comes back up over this long after
  static constexpr std::int64_t duckBridge = 72000;   // voice regions closer than this are joined
};

// The flat, render-ready form of an episode: segments on the edited time line and the gain
// points of clip levels and ducking.
struct Plan {
  // A take or a clip, by its index in the episode's list.
  struct Owner {
    enum class Kind { take, clip };
    Kind kind;
    std::int64_t index;
    bool operator==(const Owner&) const = default;
  };

  // A stretch [lower, upper) of `points`.
  struct Range {
    std::int64_t lower;
    std::int64_t upper;
    bool operator==(const Range&) const = default;
  };

  struct Segment {
    Owner owner;
    std::int64_t source;  // index into the episode's sources
    std::int64_t track;   // index into the episode's tracks
    std::int64_t start;
    std::int64_t length;
    std::int64_t sourceStart;
    std::int64_t loopLength;
    std::int64_t loopPhase;
    std::int64_t fadeIn;
    std::int64_t fadeOut;
    Curve fadeInCurve;
    Curve fadeOutCurve;
    std::int64_t fadeInBefore;
    std::int64_t fadeInWhole;
    std::int64_t fadeOutAfter;
    std::int64_t fadeOutWhole;
    float gain;
    Range levels;
    Range duck;

    std::int64_t end() const { return start + length; }
    bool operator==(const Segment&) const = default;
  };

  // A gain at a frame measured from the start of the segment that refers to it.
  struct Point {
    std::int64_t frame;
    float gain;
    bool operator==(const Point&) const = default;
  };

  std::vector<Segment> segments;  // takes first, then clips
  std::vector<Point> points;
  std::int64_t length = 0;
  std::int64_t voiceEnd = 0;

  // The plan as text, one line per segment and point, each ending in a line feed.
  std::string description() const;

  bool operator==(const Plan&) const = default;
};

}  // namespace VezuveVor
