#include "AudioCore/Meter.hpp"

namespace AudioCore {

Meter::Meter(std::int64_t channels) : raw_(required(cv_meter_create(toU32(channels)))) {}

void Meter::add(const float* samples, std::int64_t frames) { cv_meter_add(raw(), samples, toU32(frames)); }

Loudness Meter::result() const {
  cv_loudness r{};
  cv_meter_result(raw(), &r);
  return Loudness::from(r);
}

}  // namespace AudioCore
