// Flat functions of the decoder and the import.
#include <new>

#include "cv_files.h"
#include "files/Decoder.hpp"
#include "files/Import.hpp"

// The handle given out by cv_decoder_open. It owns the decoder, so closing the handle destroys the
// decoder too.
struct cv_decoder {
  std::unique_ptr<cv::Decoder> decoder;
  std::vector<float> scratch;
};

// Holds the decoder, the take writer and the transfer buffer from cv_import_begin until
// cv_import_end deletes it.
struct cv_import {
  cv::Import import;
};

namespace {
// Lets callers pass null when they do not want the status.
void set_status(cv_status* out, cv_status value) {
  if (out != nullptr) *out = value;
}
}  // namespace

extern "C" {

cv_decoder* cv_decoder_open(const char* path, double speed, uint32_t* out_channels, uint64_t* out_frames,
                            cv_status* out_status) {
  // No exception may cross the C boundary, so a failed allocation, for one, comes back as null
  // with CV_ERR_IO.
  try {
    cv_status status = CV_OK;
    auto decoder = cv::Decoder::open(path, speed, status);
    if (!decoder) {
      set_status(out_status, status);
      return nullptr;
    }
    // These values are read before the decoder moves into the handle, which leaves the local
    // pointer null.
    if (out_channels != nullptr) *out_channels = decoder->channels();
    if (out_frames != nullptr) *out_frames = decoder->estimatedFrames();
    set_status(out_status, CV_OK);
    return new cv_decoder{std::move(decoder), {}};
  } catch (...) {
    set_status(out_status, CV_ERR_IO);
    return nullptr;
  }
}

int64_t cv_decoder_read(cv_decoder* decoder, float* samples, uint32_t frames) {
  try {
    // A null buffer is accepted only with a request for 0 frames.
    if (decoder == nullptr || (samples == nullptr && frames > 0)) return -1;
    return decoder->decoder->read(samples, frames);
  } catch (...) {
    return -1;
  }
}

void cv_decoder_close(cv_decoder* decoder) { delete decoder; }

uint64_t cv_decoder_replaced(const cv_decoder* decoder) {
  return decoder == nullptr ? 0 : decoder->decoder->replacedSamples();
}

uint64_t cv_import_replaced(const cv_import* import) {
  return import == nullptr ? 0 : import->import.decoder->replacedSamples();
}

cv_import* cv_import_begin(const char* source_path, const char* audio_path, const char* peaks_path, double speed,
                           uint32_t* out_channels, int64_t* out_estimated_frames, cv_status* out_status) {
  try {
    cv_status status = CV_OK;
    auto decoder = cv::Decoder::open(source_path, speed, status);
    if (!decoder) {
      set_status(out_status, status);
      return nullptr;
    }
    // The estimate is stored before the writer opens, so it can be set even when the call then
    // returns null; `out_channels` is set only on success.
    if (out_estimated_frames != nullptr) *out_estimated_frames = static_cast<int64_t>(decoder->estimatedFrames());
    auto* import = new cv_import{};
    import->import.decoder = std::move(decoder);
    if (audio_path == nullptr ||
        !import->import.writer.open(audio_path, peaks_path, import->import.decoder->channels())) {
      delete import;
      set_status(out_status, CV_ERR_IO);
      return nullptr;
    }
    if (out_channels != nullptr) *out_channels = import->import.decoder->channels();
    set_status(out_status, CV_OK);
    return import;
  } catch (...) {
    set_status(out_status, CV_ERR_IO);
    return nullptr;
  }
}

// Moves one block from the decoder to the writer. The caller repeats it while it returns CV_MORE;
// CV_OK means the source has ended.
cv_status cv_import_step(cv_import* import, uint32_t frames, int64_t* out_done) {
  try {
    if (import == nullptr) return CV_ERR_ARGUMENT;
    cv::Import& im = import->import;
    const std::uint32_t channels = im.decoder->channels();
    // The buffer only grows: steps of 4,800 stereo frames allocate 9,600 floats once and then
    // reuse them.
    if (im.scratch.size() < static_cast<std::size_t>(frames) * channels)
      im.scratch.resize(static_cast<std::size_t>(frames) * channels);
    const std::int64_t got = im.decoder->read(im.scratch.data(), frames);
    if (got < 0) return CV_ERR_FORMAT;
    if (got > 0 && !im.writer.append(im.scratch.data(), static_cast<std::uint32_t>(got))) return CV_ERR_IO;
    if (out_done != nullptr) *out_done = im.writer.frameCount();
    // A short block still returns CV_MORE. The end shows only when a read gives 0 frames, one call
    // after the last samples.
    return got > 0 ? CV_MORE : CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

// The frame count is taken before the writer finishes and the handle is deleted. The handle is
// gone even when finishing fails, and that failure is reported only if the file was to be kept.
cv_status cv_import_end(cv_import* import, bool keep, int64_t* out_frames) {
  try {
    if (import == nullptr) return CV_ERR_ARGUMENT;
    if (out_frames != nullptr) *out_frames = import->import.writer.frameCount();
    const bool finished = import->import.writer.finish(!keep);
    delete import;
    return keep && !finished ? CV_ERR_IO : CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}
}
