#pragma once

#include "TimelineController.hpp"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {



// The small bar beside the timeline that shows how far in it is zoomed: a 90-point track with a
// fill of max(level, 0.06) × 90 points. Double-clicking it fits the whole episode again. It
// registers with its controller, which hands it the level.
class ZoomMeter : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
  Q_PROPERTY(Corvane::TimelineController* timeline READ timeline WRITE setTimeline NOTIFY timelineChanged)

 public:
  explicit ZoomMeter(QQuickItem* parent = nullptr);

  double level() const { return level_; }
  void setLevel(double level);
  TimelineController* timeline() const { return timeline_; }
  void setTimeline(TimelineController* timeline);

  // The two bars, in the meter's points.
  static QRectF trackRect() { return {8, 8, 90, 4}; }
  QRectF fillRect() const;
  QColor trackColor() const { return trackColor_; }
  QColor fillColor() const { return fillColor_; }
  // What a double-click does.
  Q_INVOKABLE void fit();

 Q_SIGNALS:
  void levelChanged();
  void timelineChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void recolour();

  double level_ = 0;
  QPointer<TimelineController> timeline_;
  QColor trackColor_;
  QColor fillColor_;
};

}  // namespace Corvane
