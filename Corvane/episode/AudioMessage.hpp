#pragma once

#include "AudioCore/AudioCore.hpp"

#include <QString>

namespace Corvane {

// The sentence a user reads for a failed sound operation (reading, writing, the microphone),
// wherever it failed: an export, bringing recordings in, starting an episode.
QString audioMessage(AudioCore::AudioError error);

}  // namespace Corvane
