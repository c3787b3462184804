#pragma once

namespace StudioAudio {

// Room for sums and products of 64-bit frame counts from outside input, which must not overflow.
__extension__ using Wide = __int128;

}  // namespace StudioAudio
