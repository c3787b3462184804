#pragma once

#include "StudioAudio/models/Store.hpp"

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QSettings;

// The studio's Whisper models: where they are kept and how fast each has heard on this computer.
// Main thread or any other; the speeds are kept in the studio's settings.
namespace Corvane::SpeechModels {

// The models folder of this run: under the data folder of --home (where the launch keeps its
// application data), else the user's ($XDG_DATA_HOME).
StudioAudio::Models::Store store();

// Adds a finished transcription with the model to its measure here: the audio seconds heard
// and the wall-clock seconds the whole job took, summed over every finished job as
// "transcription/speed/<id>/audio" and ".../wall" in the studio's settings. Values that are not
// positive and finite are not kept.
void recordSpeed(const QString& id, double audioSeconds, double wallSeconds);
// The speed measured with the model (times real time: all audio heard over all the time it
// took), or none before its first finished job.
std::optional<double> measuredSpeed(const QString& id);

// Whether a recording brought into an episode is heard at once, in the background
// ("transcription/hearOnImport", on unless turned off).
bool hearOnImport();
bool hearOnImport(const QSettings& settings);
void setHearOnImport(bool on);

// Whether the person chose the rough built-in recogniser where no Whisper model hears the language
// ("transcription/builtIn", off until chosen): without that choice nothing is heard with it.
bool builtInChosen();
bool builtInChosen(const QSettings& settings);
void chooseBuiltIn(QSettings& settings);

// A Whisper model offered for a language where none here hears it: its id, name and sizes.
struct Offer {
  QString id;
  QString name;   // "Whisper Base English"
  QString sizes;  // "291 MB download · 81.8 MB on disk"
};
// How a model's download goes, told on the main thread: how far (none while not measured in
// bytes) with its text, and at its end whether it is installed and else why not.
struct Fetched {
  std::optional<double> fraction;
  QString text;
  bool ended = false;
  bool installed = false;
  QString problem;
};
// The studio's downloads of Whisper models (the settings' models card runs them, one for the whole
// run), for the areas that offer a model in place; the application gives them at start, and
// without them nothing is offered.
struct Downloads {
  std::function<std::optional<Offer>(const std::string& language)> offer;
  std::function<void(const QString& id, std::function<void(const Fetched&)> told)> fetch;
  std::function<void(const QString& id)> cancel;
};
const Downloads& downloads();
void useDownloads(Downloads downloads);

}  // namespace Corvane::SpeechModels
