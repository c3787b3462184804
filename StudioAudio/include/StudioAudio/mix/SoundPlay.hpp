#pragma once
#include <unordered_map>

#include "StudioAudio/mix/MadeSound.hpp"
#include "VezuveVor/base/EntityID.hpp"

namespace StudioAudio {

// Which processed files there are, and whether they are heard instead of the recordings.
struct SoundPlay {
  std::unordered_map<VezuveVor::EntityID, MadeSound> made;
  bool after = true;

  // Nothing made; the recordings play.
  static SoundPlay none() { return {}; }
  bool operator==(const SoundPlay&) const = default;
};

}  // namespace StudioAudio
