#pragma once

#include "StudioAudio/models/Store.hpp"

#include <QString>
#include <optional>

// The studio's Whisper models: where they are kept and how fast each has heard on this computer.
// Main thread or any other; the speeds are kept in the studio's settings.
namespace Corvane::SpeechModels {

// The models folder of this run: under the data folder of --home (where the launch keeps its
// application data), else the user's ($XDG_DATA_HOME).
StudioAudio::Models::Store store();

// Keeps the speed of the transcription just done with the model: audio seconds heard over the
// wall-clock seconds it took, as "transcription/speed/<id>" in the studio's settings; the last
// one counts. Values that are not positive and finite are not kept.
void recordSpeed(const QString& id, double audioSeconds, double wallSeconds);
// The last speed kept for the model (times real time), or none before the first.
std::optional<double> measuredSpeed(const QString& id);

}  // namespace Corvane::SpeechModels
