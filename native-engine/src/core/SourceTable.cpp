/*
 * Keeps the set of open source files behind the C interface. Opening parses the file's header and
 * publishes its layout in a slot; the queries answer from that slot, and closing gives back the
 * descriptor. Exceptions are caught in the C functions, because they must not pass into C callers.
 */
#include "core/SourceTable.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <new>

#include "takes/CafInfo.hpp"

extern "C" cv_sources* cv_sources_create(void) {
  try {
    return new cv_sources();
  } catch (...) {
    return nullptr;  // memory ran out
  }
}

extern "C" void cv_sources_destroy(cv_sources* sources) {
  try {
    if (sources == nullptr) return;
    // The descriptors are closed here because Slot has no destructor that would do it; slots
    // already closed are passed over.
    for (std::uint32_t i = 0; i < cv::kSlots; ++i) cv::sources_close(sources, i);
    delete sources;
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" cv_status cv_sources_open(cv_sources* sources, uint32_t slot, const char* path) {
  try {
    if (sources == nullptr || path == nullptr || slot >= cv::kSlots) return CV_ERR_ARGUMENT;
    auto& s = sources->slots[slot];
    // An open slot is refused rather than replaced, as consumers may still be reading through its
    // descriptor.
    if (s.state.load(std::memory_order_acquire) != 0) return CV_ERR_STATE;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CV_ERR_IO;
    cv::CafInfo info;
    // On failure the slot has not been touched, so it stays closed and can be opened again.
    if (!cv::caf_read_info(fd, info)) {
      ::close(fd);
      return CV_ERR_FORMAT;
    }
    // Reads go in large sequential chunks: ask for generous read-ahead.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    s.fd = fd;
    s.channels = info.channels;
    s.data_start = info.data_offset;
    s.frames = info.frames;
    s.state.store(1, std::memory_order_release);
    return CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

extern "C" int64_t cv_sources_frames(const cv_sources* sources, uint32_t slot) {
  try {
    if (sources == nullptr || slot >= cv::kSlots) return 0;
    const auto& s = sources->slots[slot];
    // Zero means a closed slot as well as a file without frames.
    return s.state.load(std::memory_order_acquire) == 1 ? s.frames : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" uint32_t cv_sources_channels(const cv_sources* sources, uint32_t slot) {
  try {
    if (sources == nullptr || slot >= cv::kSlots) return 0;
    const auto& s = sources->slots[slot];
    return s.state.load(std::memory_order_acquire) == 1 ? s.channels : 0;
  } catch (...) {
    return 0;
  }
}

namespace cv {

void sources_close(cv_sources* sources, std::uint32_t slot) {
  if (sources == nullptr || slot >= kSlots) return;
  auto& s = sources->slots[slot];
  // The exchange lets just one caller see the open state, so a repeated close can't close a
  // descriptor number the system has since given to another file.
  if (s.state.exchange(0, std::memory_order_acq_rel) == 1) {
    ::close(s.fd);
    s.fd = -1;
  }
}

}  // namespace cv
