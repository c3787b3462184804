/*
 * Forwards QML calls to the shared clock and palette code; only the fallback track name is built
 * here, translated under the "Timeline" context with the voice number filled in.
 */
#include "TimelineTexts.hpp"

#include "ClockText.hpp"
#include "TrackPalette.hpp"

#include <QCoreApplication>

namespace Corvane {

QString TimelineTexts::trackName(const QString& name, int voiceNumber) {
  if (!name.isEmpty()) return name;
  return QCoreApplication::translate("Timeline", "Voice %1").arg(voiceNumber);
}

QString TimelineTexts::palette(int color) { return TrackPalette::color(color); }

QString TimelineTexts::preciseClock(qint64 frames) { return preciseClockText(frames); }

}  // namespace Corvane

#include "moc_TimelineTexts.cpp"
