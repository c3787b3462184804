// Flat functions of the loudness meter.
#include "LoudnessMeter.hpp"
#include "cv_loudness.h"

struct cv_meter {
  cv::LoudnessMeter meter;
};

namespace {

cv_meter* made(uint32_t channels, bool truePeak) {
  try {
    return new cv_meter{cv::LoudnessMeter(channels, truePeak)};
  } catch (...) {
    return nullptr;  // memory ran out
  }
}

}  // namespace

extern "C" {

cv_meter* cv_meter_create(uint32_t channels) { return made(channels, true); }

cv_meter* cv_meter_create_without_true_peak(uint32_t channels) { return made(channels, false); }

void cv_meter_add(cv_meter* meter, const float* samples, uint32_t frames) {
  try {
    if (meter == nullptr || samples == nullptr || frames == 0) return;
    meter->meter.add(samples, frames);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

void cv_meter_result(const cv_meter* meter, cv_loudness* out) {
  try {
    if (meter == nullptr || out == nullptr) return;
    *out = meter->meter.result();
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

void cv_meter_destroy(cv_meter* meter) { delete meter; }
}
