#pragma once
// The slot table behind cv_sources, shared without locks by every consumer of one set:
// a slot's fields are written before its state is stored open (release) and read only
// after the state was seen open (acquire).
#include <atomic>
#include <cstdint>

#include "cv_sources.h"

struct cv_sources {
  struct Slot {
    std::atomic<std::uint8_t> state{0};  // 0 closed, 1 open
    std::int32_t fd = -1;
    std::uint32_t channels = 0;
    std::int64_t data_start = 0;
    std::int64_t frames = 0;
  };
  Slot slots[CV_SOURCE_SLOTS];
};

namespace cv {

inline constexpr std::uint32_t kSlots = CV_SOURCE_SLOTS;

// Closes one slot; only the owner that knows no reader uses it any more may call it.
void sources_close(cv_sources* sources, std::uint32_t slot);

}  // namespace cv
