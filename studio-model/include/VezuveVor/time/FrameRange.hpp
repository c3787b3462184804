#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// A stretch [start, end) of frames.
struct FrameRange {
  std::int64_t start;
  std::int64_t end;
  bool operator==(const FrameRange&) const = default;
};

// Where somebody speaks in each source, in that source's own frames.
using VoiceActivity = std::unordered_map<EntityID, std::vector<FrameRange>>;

}  // namespace VezuveVor
