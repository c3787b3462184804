#pragma once

#include <QObject>
#include <QPointF>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <vector>

namespace Corvane {

// The live timeline canvas as the driver sees it. The timeline implements it; the driver holds it
// only through a guarded pointer, since the canvas can go while a gesture waits.
class DriveCanvas : public QObject {
  Q_OBJECT

 public:
  struct Lane {
    QString kind;  // "voice", "music" or "sound"
    double y = 0;
    double height = 0;
  };

  using QObject::QObject;

  virtual QQuickWindow* canvasWindow() const = 0;
  virtual double framesPerPoint() const = 0;
  virtual double origin() const = 0;  // frames at the left of the time area
  virtual double width() const = 0;
  virtual std::vector<Lane> lanes() const = 0;
  // A point of the canvas in top-left window coordinates.
  virtual QPointF toWindow(QPointF point) const = 0;
  // Zooms by a factor about the playhead or the middle of the time area.
  virtual void zoom(double factor) = 0;
  // One horizontal scroll-wheel step of so many pixels, handled as the canvas handles the wheel.
  virtual void scrollWheel(int horizontalPixels) = 0;
  // A hook called on every display frame before the canvas advances; empty removes it.
  virtual void setOnFrame(std::function<void()> hook) = 0;
};

}  // namespace Corvane
