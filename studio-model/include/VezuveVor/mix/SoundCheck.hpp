#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/document/StudioSound.hpp"

namespace VezuveVor {

// The result of checking a microphone: a stretch of room quiet, then some speech. Kept by the
// show setup as JSON; never part of an episode.
struct SoundCheck {
  enum class Room { quiet, some, noisy };
  enum class Voice { good, quiet, clipping, none };
  enum class Echo { dry, some, lots, unknown };
  // The one thing to fix first.
  enum class Advice { none, silent, clipping, quiet, hum, noisy, echo };

  static constexpr double quietRoom = -50.0;  // dB
  static constexpr double noisyRoom = -40.0;  // dB

  std::string mic;              // identifier of the checked input device
  std::string micName;          // its name as shown
  std::optional<double> noise;  // noise floor of the room in dB
  std::int64_t hum;             // mains hum in Hz (50 or 60); 0 when none
  std::optional<double> voice;  // loudness of the speech in dB
  std::optional<double> peak;   // peak of the speech in dB full scale
  double spoken;                // seconds of speech heard
  double echo;                  // echo estimate; 0 or less: none measured

  Room room() const;
  Voice heard() const;
  Echo ringing() const;
  Advice advice() const;
  // The standard studio sound tuned to this room.
  StudioSound sound() const;

  nlohmann::json toJson() const;
  static std::expected<SoundCheck, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const SoundCheck&) const = default;
};

}  // namespace VezuveVor
