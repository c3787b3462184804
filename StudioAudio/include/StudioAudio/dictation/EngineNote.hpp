#pragma once
// The stretch of a recording the speech engine is hearing now, so that the process can say which
// part it was when the engine ends it: whisper.cpp aborts on some of its assertions rather than
// failing, which no caller can catch. Kept in atomics, read by a signal handler.
#include <cstdint>
#include <optional>
#include <string_view>

namespace StudioAudio::EngineNote {

struct Stretch {
  std::int64_t from = 0, to = 0;  // 48 kHz frames of the recording
};

// Dictation notes each piece before the engine hears it, and none once it is done.
void hearing(Stretch stretch);
void done();
std::optional<Stretch> now();

// From now on an abort while a stretch is noted first writes `before` + its start + `between` + its end
// + `after` to stderr (times as m:ss, or h:mm:ss), then ends the process as the abort would. The texts
// are copied (each at most 200 bytes). For programs (cvtool); the window keeps its own handling.
void sayOnAbort(std::string_view before, std::string_view between, std::string_view after);

}  // namespace StudioAudio::EngineNote
