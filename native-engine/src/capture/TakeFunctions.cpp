// The flat functions over take files.
#include <fcntl.h>
#include <unistd.h>

#include "capture/CafInfo.hpp"
#include "cv_caf.h"

// Results go out through `frames` only on success, and a caller that doesn't want the count passes
// null.
extern "C" cv_status cv_take_recover(const char* path, const char* peaks_path, int64_t* frames) {
  if (path == nullptr) return CV_ERR_IO;
  std::int64_t kept = 0;
  if (!cv::caf_recover(path, peaks_path, kept)) return CV_ERR_IO;
  if (frames != nullptr) *frames = kept;
  return CV_OK;
}

extern "C" cv_status cv_take_info(const char* path, uint32_t* channels, int64_t* frames, int* size_known) {
  if (path == nullptr) return CV_ERR_ARGUMENT;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CV_ERR_IO;
  cv::CafInfo info;
  const bool ok = cv::caf_read_info(fd, info);
  ::close(fd);
  // Tested after the close, so that a file that can't be parsed doesn't leak its descriptor. The
  // outputs are untouched on every failure, and each may be null.
  if (!ok) return CV_ERR_FORMAT;
  if (channels != nullptr) *channels = info.channels;
  if (frames != nullptr) *frames = info.frames;
  if (size_known != nullptr) *size_known = info.size_known ? 1 : 0;
  return CV_OK;
}
