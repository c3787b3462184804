#pragma once

#include "ClipRender.hpp"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

class PublishData;

// The episode video card's live tile, 232 x 130: a frame of the whole-episode video in the
// chosen look, drawn with the video's own routines (the palette's ground, the cover with its
// bars, the cover's ink): the cover on the left, then the heading (the show, or the chapter in
// the chapters look) over the caption line in the captions look or a small waveform. What it
// shows is taken on the main thread whenever the model or the preview moves, and the tile is
// drawn again only when that changes. The play button and taps are the card's.
class VideoPreview : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* publish READ publish WRITE setPublish NOTIFY publishChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY drawn)
  Q_PROPERTY(QString line READ line NOTIFY drawn)
  Q_PROPERTY(bool captions READ captions NOTIFY drawn)
 public:
  explicit VideoPreview(QQuickItem* parent = nullptr);

  QObject* publish() const;
  void setPublish(QObject* publish);
  const QString& heading() const { return shown_.heading; }
  // The caption line, between curly quotes; empty without one (or in another look).
  QString line() const;
  bool captions() const { return shown_.captions; }

  void paint(QPainter* painter) override;

  static constexpr double tileWidth = 232, tileHeight = 130;

 Q_SIGNALS:
  void publishChanged();
  // What the tile shows has changed (and it is drawn again).
  void drawn();

 private:
  struct Shown {
    ClipRender::Look look;
    QString heading;
    bool captions = false;
    std::optional<QString> line;
  };
  void refresh();

  QPointer<PublishData> publish_;
  Shown shown_;
  QString key_;
};

}  // namespace Corvane
