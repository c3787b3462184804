#pragma once
// Makes (or finds) the processed studio-sound file of one voice source for the export and the
// mix reading, such as `SoundMaking::make` (sound/SoundMaking.hpp) over the episode's package;
// without one the recordings play unprocessed.
#include <expected>
#include <functional>
#include <stop_token>

#include "StudioAudio/ExportError.hpp"
#include "StudioAudio/MadeSound.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/document/StudioSound.hpp"

namespace StudioAudio {

using SoundMaker = std::function<std::expected<MadeSound, ExportError>(
    const VezuveVor::Source& source, const VezuveVor::StudioSound::Amounts& amounts,
    const std::function<void(double)>& progress, std::stop_token stop)>;

}  // namespace StudioAudio
