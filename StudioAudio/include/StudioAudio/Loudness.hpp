#pragma once
// The engine's loudness reading (integrated, true peak, sample peak, range, floor, echo, frames).
#include "AudioCore/Loudness.hpp"

namespace StudioAudio {

// A loudness or peak that does not exist is minus infinity; callers test for finiteness.
using Loudness = AudioCore::Loudness;

}  // namespace StudioAudio
