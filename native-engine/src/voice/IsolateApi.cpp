// Flat functions of voice isolation, over the engine's own spectral isolator.
#include "cv_isolate.h"
#include "voice/IsolateJob.hpp"

struct cv_isolate {
  std::unique_ptr<cv::IsolateJob> job;
};

extern "C" {

// On success the caller holds a handle to pass to cv_isolate_step until it returns CV_OK, then to
// cv_isolate_end. Both out pointers may be null.
cv_isolate* cv_isolate_begin(const char* take_path, const char* output_path, int64_t* out_frames,
                             cv_status* out_status) {
  try {
    cv_status status = CV_OK;
    auto job =
        cv::IsolateJob::begin(take_path, output_path, cv::make_spectral_isolator(), cv::IsolateClock::system(), status);
    // The job reports its own reason for failing through status, which counts only when no job
    // came back.
    if (out_status != nullptr) *out_status = job ? CV_OK : status;
    if (!job) return nullptr;
    if (out_frames != nullptr) *out_frames = job->frames();
    return new cv_isolate{std::move(job)};
  } catch (...) {
    if (out_status != nullptr) *out_status = CV_ERR_IO;
    return nullptr;
  }
}

cv_status cv_isolate_step(cv_isolate* job, uint32_t frames, int64_t* out_done) {
  try {
    if (job == nullptr) return CV_ERR_ARGUMENT;
    return job->job->step(frames, out_done);
  } catch (...) {
    return CV_ERR_IO;
  }
}

cv_status cv_isolate_end(cv_isolate* job, bool keep) {
  try {
    if (job == nullptr) return CV_ERR_ARGUMENT;
    const cv_status status = job->job->end(keep);
    // The handle goes even when the status is an error, such as CV_ERR_STATE for keeping an
    // unfinished job, so the caller must not retry with it.
    delete job;
    return status;
  } catch (...) {
    return CV_ERR_IO;
  }
}
}
