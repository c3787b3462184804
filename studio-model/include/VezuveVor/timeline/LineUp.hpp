#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace VezuveVor::LineUp {

// How the frames of two recordings relate: a point at frame x of `first` is at frame
// offset + speed * x of `second`, supported by `agreed` matched points.
struct Pair {
  std::int64_t first = 0;
  std::int64_t second = 0;
  double offset = 0;
  double speed = 1;
  std::int64_t agreed = 0;
  bool operator==(const Pair&) const = default;
};

// Where one recording lies on the common time line.
struct Placed {
  std::int64_t start = 0;  // frame of the common time line at which its frame 0 lies
  double speed = 1;        // its frames per frame of the reference recording
  bool linedUp = false;    // placed relative to the others
  bool operator==(const Placed&) const = default;
};

// One placement per recording, in recording order, grown as a tree of the strongest links from
// the best-supported recording. Pairs naming unknown or equal recordings are ignored, and so are
// pairs whose offset or speed is not a finite number or whose speed is not positive.
std::vector<Placed> place(std::int64_t count, std::span<const Pair> pairs);

}  // namespace VezuveVor::LineUp
