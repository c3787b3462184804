/*
 * Sets FFmpeg's process-wide log level once, whichever thread calls first.
 */
#include "files/FfmpegLog.hpp"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace cv {

void quiet_ffmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace cv
