#pragma once
// The engine's loudness reading (integrated, true peak, sample peak, range, floor, echo, frames).
#include "cv_loudness.h"

namespace StudioAudio {

// A loudness or peak that does not exist is minus infinity; callers test for finiteness.
using Loudness = cv_loudness;

}  // namespace StudioAudio
