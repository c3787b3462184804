/*
 * Finds the store of the speech models and keeps one measured speed per model id in the settings.
 * recordSpeed and measuredSpeed share speedKey, so a value written by one is found by the other,
 * and both check it.
 */
#include "SpeechModels.hpp"

#include "Launch.hpp"
#include "StudioSettings.hpp"

#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane::SpeechModels {

namespace {

QString speedKey(const QString& id) { return u"transcription/speed/"_s + id; }

}  // namespace

StudioAudio::Models::Store store() {
  std::optional<std::filesystem::path> dataHome;
  if (const auto folder = Launch::current().dataHome()) dataHome = folder->toStdString();
  return StudioAudio::Models::Store::at(dataHome);
}

void recordSpeed(const QString& id, double audioSeconds, double wallSeconds) {
  if (id.isEmpty() || !std::isfinite(audioSeconds) || !std::isfinite(wallSeconds) || audioSeconds <= 0 ||
      wallSeconds <= 0)
    return;
  // 600 seconds of audio heard in 60 gives 10.
  const double speed = audioSeconds / wallSeconds;
  // Two finite numbers can still overflow when divided, such as 1e300 over 1e-300.
  if (!std::isfinite(speed)) return;
  StudioSettings().setValue(speedKey(id), speed);
}

std::optional<double> measuredSpeed(const QString& id) {
  bool ok = false;
  const double speed = StudioSettings().value(speedKey(id)).toDouble(&ok);
  // A missing or non-numeric setting leaves ok false, so it reads as not measured.
  if (!ok || !std::isfinite(speed) || speed <= 0) return std::nullopt;
  return speed;
}

}  // namespace Corvane::SpeechModels
