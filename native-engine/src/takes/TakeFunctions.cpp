// The flat functions over take files.
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "takes/CafInfo.hpp"
#include "cv_caf.h"

// frames is written only on success and may be null. Exceptions become CV_ERR_IO, as they must not
// pass into a C caller.
extern "C" cv_status cv_take_recover(const char* path, const char* peaks_path, int64_t* frames) {
  try {
    if (path == nullptr) return CV_ERR_IO;
    std::int64_t kept = 0;
    if (!cv::caf_recover(path, peaks_path, kept)) return CV_ERR_IO;
    if (frames != nullptr) *frames = kept;
    return CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

// The status tells the cases apart: a null path is an argument error, a file that cannot be opened
// an I/O error, and content that is not a readable take a format error. The outputs are left
// untouched on failure, and each may be null.
extern "C" cv_status cv_take_info(const char* path, uint32_t* channels, int64_t* frames, int* size_known) {
  try {
    if (path == nullptr) return CV_ERR_ARGUMENT;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CV_ERR_IO;
    cv::CafInfo info;
    // The result is held until the descriptor is closed, so both outcomes release it.
    const bool ok = cv::caf_read_info(fd, info);
    ::close(fd);
    if (!ok) return CV_ERR_FORMAT;
    if (channels != nullptr) *channels = info.channels;
    if (frames != nullptr) *frames = info.frames;
    if (size_known != nullptr) *size_known = info.size_known ? 1 : 0;
    return CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

#include "takes/CafWriter.hpp"

struct cv_take_writer {
  cv::CafWriter writer;
};

// The caller owns the returned handle until cv_take_writer_close. peaks_path may be null for a
// take without peaks.
extern "C" cv_take_writer* cv_take_writer_open(const char* path, const char* peaks_path, uint32_t channels,
                                               cv_status* status) {
  auto fail = [&](cv_status s) -> cv_take_writer* {
    if (status != nullptr) *status = s;
    return nullptr;
  };
  try {
    if (path == nullptr || channels == 0) return fail(CV_ERR_ARGUMENT);
    auto w = std::make_unique<cv_take_writer>();
    if (!w->writer.open(path, peaks_path, channels)) return fail(CV_ERR_IO);
    if (status != nullptr) *status = CV_OK;
    return w.release();
  } catch (...) {
    return fail(CV_ERR_IO);
  }
}

extern "C" cv_status cv_take_writer_append(cv_take_writer* w, const float* samples, uint32_t frames) {
  try {
    // Null samples are accepted with zero frames.
    if (w == nullptr || (samples == nullptr && frames > 0)) return CV_ERR_ARGUMENT;
    return w->writer.append(samples, frames) ? CV_OK : CV_ERR_IO;
  } catch (...) {
    return CV_ERR_IO;
  }
}

extern "C" cv_status cv_take_writer_close(cv_take_writer* w) {
  if (w == nullptr) return CV_ERR_ARGUMENT;
  // Ownership is taken before finishing, so the handle is freed whatever the result and must not
  // be used again, even after CV_ERR_IO.
  std::unique_ptr<cv_take_writer> owned(w);
  try {
    return w->writer.finish(false) ? CV_OK : CV_ERR_IO;
  } catch (...) {
    return CV_ERR_IO;
  }
}
