/*
 * Measures a room from two kinds of samples, quiet and voice, gathered in one handle that result
 * reads out.
 */
#include "AudioCore/RoomMeter.hpp"

namespace AudioCore {

RoomMeter::RoomMeter() : raw_(required(cv_room_create())) {}

void RoomMeter::quiet(const float* samples, std::int64_t frames) { cv_room_quiet(raw(), samples, toU32(frames)); }
void RoomMeter::voice(const float* samples, std::int64_t frames) { cv_room_voice(raw(), samples, toU32(frames)); }

RoomReading RoomMeter::result() const {
  cv_room_reading r{};
  cv_room_result(raw(), &r);
  // Filled by position, so this order must match the fields of RoomReading.
  return {r.noise, r.hum, r.hum_level, r.voice, r.voice_peak, r.spoken, r.echo};
}

}  // namespace AudioCore
