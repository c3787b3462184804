#pragma once

#include "StepAsideView.hpp"
#include "TimelineView.hpp"

#include "VezuveVor/base/EntityID.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace Corvane {

// The edit stage's handle on its timeline: the canvas shown now, the zoom meter and the overlays
// that step aside, all held weakly (views come and go; the controller lives with the model).
// Through it the model brings a frame into view, the meter learns the zoom level and the lanes'
// add buttons step aside while blocks run under them. Main thread.
class TimelineController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the edit stage's model")
  Q_PROPERTY(double level READ level NOTIFY levelChanged)

 public:
  using QObject::QObject;

  // An object implementing TimelineView, or none.
  void setCanvas(QObject* canvas) { canvas_ = canvas; }
  TimelineView* canvas() const { return qobject_cast<TimelineView*>(canvas_.data()); }

  // Brings the frame into view on the canvas's next display frame; nothing without a canvas.
  void revealPlayhead(std::int64_t frame) const {
    if (TimelineView* view = canvas()) view->revealPlayhead(frame);
  }
  // Fits the whole content, when a canvas is shown (the zoom meter's double-click).
  Q_INVOKABLE void fit() const {
    if (TimelineView* view = canvas()) view->fit();
  }

  // An overlay (an object implementing StepAsideView) over the track's lane; a repeat for the
  // same view does nothing, a new one drops every entry whose view is gone. The view starts aside,
  // without a fade, exactly when the track is covered now.
  Q_INVOKABLE void registerAside(QObject* view, const QString& track);
  void registerAside(QObject* view, const VezuveVor::EntityID& track);
  // The canvas's report of the tracks whose blocks run under the overlays.
  void cover(const std::set<VezuveVor::EntityID>& tracks);
  const std::set<VezuveVor::EntityID>& covered() const { return covered_; }
  std::size_t asides() const { return asides_.size(); }

  // The canvas's zoom, as a level: 1 at 10 frames per point, 0 at 720,000, logarithmic between.
  void zoomed(double framesPerPoint);
  static double levelOf(double framesPerPoint);
  double level() const { return level_; }
  // The zoom meter (an object with a `level` property) is handed the level now and on every change.
  Q_INVOKABLE void setMeter(QObject* meter);
  QObject* meter() const { return meter_; }

 Q_SIGNALS:
  void levelChanged();

 private:
  QPointer<QObject> canvas_;
  QPointer<QObject> meter_;
  double level_ = 0;
  std::unordered_map<VezuveVor::EntityID, QPointer<QObject>> asides_;
  std::set<VezuveVor::EntityID> covered_;
};

}  // namespace Corvane
