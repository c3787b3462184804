/*
 * Collects loudness over successive add calls and reports it through result; the peak choice is
 * fixed at construction, where it selects which kind of meter is created.
 */
#include "AudioCore/Meter.hpp"

namespace AudioCore {

Meter::Meter(std::int64_t channels, Peak peak)
    : raw_(required(peak == Peak::truePeak ? cv_meter_create(toU32(channels))
                                           : cv_meter_create_without_true_peak(toU32(channels)))) {}

void Meter::add(const float* samples, std::int64_t frames) { cv_meter_add(raw(), samples, toU32(frames)); }

Loudness Meter::result() const {
  cv_loudness r{};
  cv_meter_result(raw(), &r);
  return Loudness::from(r);
}

}  // namespace AudioCore
