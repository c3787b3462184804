#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// What the timeline's QML views show that is more than a binding: a track's display name, its
// palette colour set, and the transport clock's texts.
class TimelineTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The track's own name when it has one, else "Voice " and its place among the voice tracks.
  Q_INVOKABLE static QString trackName(const QString& name, int voiceNumber);
  // The design colour set of a track's colour number (any number; it wraps).
  Q_INVOKABLE static QString palette(int color);
  // Minutes, seconds and tenths of a frame count, cut to the tenth below.
  Q_INVOKABLE static QString preciseClock(qint64 frames);
  // Whole tenths of a second in a frame count (48,000 a second).
  Q_INVOKABLE static qint64 tenths(qint64 frames) { return frames / 4800; }
  // The precise clock text of a number of tenths.
  Q_INVOKABLE static QString tenthsClock(qint64 tenths) { return preciseClock(tenths * 4800); }
};

}  // namespace Corvane
