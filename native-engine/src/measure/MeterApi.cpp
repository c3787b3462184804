// Flat functions of the loudness meter.
#include "LoudnessMeter.hpp"
#include "cv_loudness.h"

struct cv_meter {
  cv::LoudnessMeter meter;
};

extern "C" {

cv_meter* cv_meter_create(uint32_t channels) { return new cv_meter{cv::LoudnessMeter(channels)}; }

void cv_meter_add(cv_meter* meter, const float* samples, uint32_t frames) {
  if (meter == nullptr || samples == nullptr || frames == 0) return;
  meter->meter.add(samples, frames);
}

void cv_meter_result(const cv_meter* meter, cv_loudness* out) {
  if (meter == nullptr || out == nullptr) return;
  *out = meter->meter.result();
}

void cv_meter_destroy(cv_meter* meter) { delete meter; }
}
