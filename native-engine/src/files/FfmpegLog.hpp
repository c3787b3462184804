#pragma once

namespace cv {
// Keeps FFmpeg's own messages below errors off the process's standard error; the
// engine reports failures as statuses.
void quiet_ffmpeg();
}  // namespace cv
