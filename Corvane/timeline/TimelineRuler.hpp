#pragma once

#include "VezuveVor/timeline/TimelineScale.hpp"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QQuickWindow;
class QSGNode;

namespace Corvane {

// The time labels of the timeline's ruler band: one label per step of whole seconds (the step
// chosen so labels stand at least 72 points apart), each reading the time at its left edge. The
// labels live in a pool of at most 64 and are reused as the view scrolls and zooms; a label's text
// is drawn (in the mono text style, 11 points, two pixels a point) only when it is given a new
// frame. The layout stays on the main thread; `sync` turns it into texture nodes.
class TimelineRuler {
 public:
  static constexpr double minimumStep = 72;
  static constexpr int most = 64;
  static constexpr double labelWidth = 60;
  static constexpr double labelHeight = 14;

  struct Label {
    std::int64_t frame = 0;
    QString text;
    QPointF center;  // in the ruler's points
    bool shown = false;
    QImage image;    // the text, drawn when assigned
    int version = 0; // grows with every new text
  };

  TimelineRuler() = default;
  TimelineRuler(const TimelineRuler&) = delete;
  TimelineRuler& operator=(const TimelineRuler&) = delete;

  // The labels of a timeline area `width` points wide at the scale.
  void lay(const VezuveVor::TimelineScale& scale, double width);
  // Every label, shown or spare, recoloured.
  void setColor(QColor color);
  QColor color() const { return color_; }

  // The shown labels by frame, and the pool behind them.
  const std::unordered_map<std::int64_t, std::size_t>& labels() const { return labels_; }
  const std::vector<Label>& pool() const { return pool_; }
  const Label* label(std::int64_t frame) const;
  // Labels made, and texts set, since the start.
  int made() const { return made_; }
  int texts() const { return texts_; }

  // Render thread, main thread blocked: one texture node per label of the pool under `parent`.
  void sync(QQuickWindow* window, QSGNode* parent);
  // Once the scene graph has deleted the nodes.
  void forgetNodes();

 private:
  std::size_t take(std::int64_t frame);
  void draw(Label& label) const;

  std::vector<Label> pool_;
  std::unordered_map<std::int64_t, std::size_t> labels_;
  std::vector<std::size_t> spare_;
  std::unordered_set<std::int64_t> wanted_;
  std::vector<std::int64_t> leaving_;
  QColor color_ = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1);
  int made_ = 0;
  int texts_ = 0;
  struct Shown;
  Shown* shown_ = nullptr;

 public:
  ~TimelineRuler();
};

}  // namespace Corvane
