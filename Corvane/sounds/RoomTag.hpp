#pragma once

#include <QString>

namespace Corvane {

// The small tag that says how noisy a room is from its level in dB: "Room −45 dB, some noise".
// At or below −50 dB the room is quiet (success tone), above −40 dB noisy (warning tone),
// between them it has some noise (neutral tone); the number is rounded, the tone is not.
struct RoomTag {
  struct Look {
    QString label;
    QString tone;  // a Tone's raw value
    bool operator==(const Look&) const = default;
  };
  static Look look(double decibels);
  static constexpr const char* icon = "sf:waveform";
};

}  // namespace Corvane
