// Flat functions of the delivery-file writers.
#include "cv_files.h"
#include "files/FileWriter.hpp"

struct cv_writer {
  std::unique_ptr<cv::FileWriter> writer;
};

extern "C" {

// No exception may cross into a C caller, so anything thrown becomes CV_ERR_IO and a null handle.
cv_writer* cv_writer_open(const char* path, int32_t kind, uint32_t channels, uint32_t bit_rate, cv_status* out_status) {
  try {
    cv_status status = CV_OK;
    auto writer = cv::FileWriter::open(path, kind, channels, bit_rate, status);
    if (out_status != nullptr) *out_status = writer ? CV_OK : status;
    if (!writer) return nullptr;
    return new cv_writer{std::move(writer)};
  } catch (...) {
    if (out_status != nullptr) *out_status = CV_ERR_IO;
    return nullptr;
  }
}

cv_status cv_writer_write(cv_writer* writer, const float* samples, uint32_t frames) {
  try {
    if (writer == nullptr) return CV_ERR_ARGUMENT;
    return writer->writer->write(samples, frames);
  } catch (...) {
    return CV_ERR_IO;
  }
}

// The pointer leads into the writer's own storage and must not be used after the writer is closed.
// The count is in samples, not frames: 480 frames of 2 channels give 960, and a null writer or no
// frames gives null and 0.
const float* cv_writer_written(const cv_writer* writer, uint64_t* out_count) {
  const bool pcm = writer != nullptr && writer->writer->lastFrames > 0;
  if (out_count != nullptr) *out_count = pcm ? std::uint64_t{writer->writer->lastFrames} * writer->writer->channels : 0;
  return pcm ? writer->writer->last.data() : nullptr;
}

cv_status cv_writer_close(cv_writer* writer) {
  try {
    if (writer == nullptr) return CV_ERR_ARGUMENT;
    const cv_status status = writer->writer->close();
    // The handle is gone whatever status close() returned, so a failed close can't be tried again.
    delete writer;
    return status;
  } catch (...) {
    return CV_ERR_IO;
  }
}
}
