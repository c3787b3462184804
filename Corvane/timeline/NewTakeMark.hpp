#pragma once

#include "TimelineContent.hpp"

#include "VezuveVor/timeline/Lanes.hpp"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <optional>

class QQuickWindow;
class QSGNode;

namespace Corvane {

// The "New take" marker: a rounded box over the span of a lane being recorded again, above every
// block, with its words at the top left. Laid by the canvas on every re-lay; hidden without a new
// take or without a lane for its track.
class NewTakeMark {
 public:
  NewTakeMark() = default;
  NewTakeMark(const NewTakeMark&) = delete;
  NewTakeMark& operator=(const NewTakeMark&) = delete;
  ~NewTakeMark();

  void lay(const std::optional<TimelineContent::NewTake>& take, const VezuveVor::Lane* lane, double framesPerPoint);
  void setColor(QColor record);

  bool hidden() const { return hidden_; }
  QRectF frame() const { return frame_; }   // in the time layer's points
  QRectF label() const { return label_; }   // in the mark's points

  // Render thread, main thread blocked.
  // `shift` is subtracted from the mark's x, as for blocks.
  void sync(QQuickWindow* window, QSGNode* parent, double shift = 0);
  void forgetNodes();

 private:
  bool hidden_ = true;
  QRectF frame_;
  QRectF label_;
  QColor record_ = Qt::white;
  int changes_ = 0;
  struct Shown;
  Shown* shown_ = nullptr;
};

}  // namespace Corvane
