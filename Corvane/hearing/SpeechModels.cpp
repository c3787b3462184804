/*
 * Keeps the speech model choices and measured speeds in the studio settings, and holds the
 * process-wide Downloads. Speeds are stored per model as two running sums, audio seconds and wall
 * seconds, which recordSpeed adds to and measuredSpeed divides.
 */
#include "SpeechModels.hpp"

#include "Launch.hpp"
#include "StudioSettings.hpp"

#include <QFileInfo>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane::SpeechModels {

namespace {

QString speedKey(const QString& id, QStringView part) { return u"transcription/speed/"_s + id + u"/"_s + part.toString(); }
constexpr auto hearOnImportKey = u"transcription/hearOnImport";
constexpr auto builtInKey = u"transcription/builtIn";

// Gives 0 for a missing, unreadable, infinite or non-positive value, so a damaged sum starts over
// instead of spoiling later ones.
double kept(const StudioSettings& settings, const QString& key) {
  bool ok = false;
  const double value = settings.value(key).toDouble(&ok);
  return ok && std::isfinite(value) && value > 0 ? value : 0;
}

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
  StudioSettings settings;
  // Summing weights long runs more: 60 s heard in 20 s, then 30 s in 20 s, gives 90 / 40 = 2.25.
  const double audio = kept(settings, speedKey(id, u"audio")) + audioSeconds;
  const double wall = kept(settings, speedKey(id, u"wall")) + wallSeconds;
  if (!std::isfinite(audio) || !std::isfinite(wall)) return;
  settings.setValue(speedKey(id, u"audio"), audio);
  settings.setValue(speedKey(id, u"wall"), wall);
}

std::optional<double> measuredSpeed(const QString& id) {
  StudioSettings settings;
  const double audio = kept(settings, speedKey(id, u"audio")), wall = kept(settings, speedKey(id, u"wall"));
  if (audio <= 0 || wall <= 0) return std::nullopt;
  const double speed = audio / wall;
  // Two valid sums can still divide to infinity or underflow to zero.
  if (!std::isfinite(speed) || speed <= 0) return std::nullopt;
  return speed;
}

bool hearOnImport(const QSettings& settings) { return settings.value(QString::fromUtf16(hearOnImportKey), true).toBool(); }

bool hearOnImport() { return hearOnImport(StudioSettings()); }

void setHearOnImport(bool on) { StudioSettings().setValue(QString::fromUtf16(hearOnImportKey), on); }

bool builtInChosen(const QSettings& settings) { return settings.value(QString::fromUtf16(builtInKey), false).toBool(); }

bool builtInChosen() { return builtInChosen(StudioSettings()); }

void chooseBuiltIn(QSettings& settings) {
  settings.setValue(QString::fromUtf16(builtInKey), true);
  // Writes the choice out now instead of leaving it to a later automatic sync.
  settings.sync();
}

namespace {

Downloads& given() {
  static Downloads downloads;
  return downloads;
}

}  // namespace

const Downloads& downloads() { return given(); }

// Assigns into the same object, so references obtained earlier from downloads() see the
// replacement.
void useDownloads(Downloads downloads) { given() = std::move(downloads); }

}  // namespace Corvane::SpeechModels
