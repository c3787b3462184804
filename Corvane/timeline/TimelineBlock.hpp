#pragma once

#include "TimelineBars.hpp"

#include "VezuveVor/document/Track.hpp"
#include "VezuveVor/timeline/Lanes.hpp"
#include "VezuveVor/timeline/Placement.hpp"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Corvane {

// One placed take or clip on its lane: a tinted rounded body, the waveform split at the playhead
// into played and quiet bars, fade curves, loop ticks, a name label and, when selected, an outline
// with trim grips and fade handles. The canvas lays it on every layout pass and plays it to the
// playhead on every frame; each step changes a value only when it differs and keeps what it last
// laid, so equal lays change nothing and a pure move changes only the frame and the split. The
// layout stays on the main thread; `changes()` counts the values it wrote, which the canvas's
// node sync then writes.
class TimelineBlock {
 public:
  struct Look {
    QColor color;  // the track's
    QColor quiet;  // the waveform not yet played
    QColor cream;  // the handles
    VezuveVor::Track::Kind kind = VezuveVor::Track::Kind::voice;
    bool dimmed = false;
    bool selected = false;
    QString name;
    bool operator==(const Look&) const = default;
  };
  struct Laid {
    VezuveVor::Placement placement;
    VezuveVor::Lane lane;
    double framesPerPoint = 0;
    Look look;
    bool operator==(const Laid&) const = default;
  };
  struct BarsLaid {
    VezuveVor::Placement placement;
    double height = 0;
    VezuveVor::Track::Kind kind = VezuveVor::Track::Kind::voice;
    std::int64_t level = 1;
    bool operator==(const BarsLaid&) const = default;
  };
  // A closed range of points of the time layer.
  struct Visible {
    double lower = 0;
    double upper = 0;
  };

  TimelineBars played;
  TimelineBars quiet;
  int pass = 0;

  void lay(const VezuveVor::Placement& placement, const VezuveVor::Lane& lane, double framesPerPoint, const Look& look,
           Visible visible);
  void play(double playhead);
  // The tiles at the level that cover the visible part of the block.
  static TimelineBars::Range wantedTiles(const VezuveVor::Placement& placement, const QRectF& frame, Visible visible,
                                         std::int64_t level, double framesPerPoint);
  // The largest power of two not above the frames per point (1 below 2).
  static std::int64_t levelOf(double framesPerPoint);

  const std::optional<VezuveVor::Placement>& placement() const { return placement_; }
  VezuveVor::Track::Kind kind() const { return kind_; }
  QRectF frame() const { return frame_; }
  bool hidden() const { return hidden_; }
  const std::optional<Laid>& laid() const { return laid_; }
  double innerScale() const { return innerScale_; }
  double waveTop() const { return waveTop_; }
  double waveHeight() const { return waveHeight_; }
  double playedWidth() const { return playedWidth_; }
  QColor body() const { return body_; }
  double opacity() const { return opacity_; }
  const QPainterPath& fades() const { return fades_; }
  const QPainterPath& loops() const { return loops_; }
  const QPainterPath& handles() const { return handles_; }
  bool outlineShown() const { return outlineShown_; }
  bool labelShown() const { return labelShown_; }
  const QString& labelName() const { return labelName_; }
  double labelWidth() const { return labelWidth_; }
  QPointF labelCenter() const { return labelCenter_; }
  int changes() const { return changes_; }

  // Render thread, main thread blocked: the block's nodes under `parent`, written only when its
  // layout changed since the last sync (the bars write their own). `writes()` counts them.
  // `shift` is subtracted from the block's x (the canvas keeps node coordinates small, so floats
  // stay exact at the far end of a long episode at the closest zoom).
  void sync(QQuickWindow* window, QSGNode* parent, double shift = 0);
  int writes() const { return writes_; }
  // Render thread: the block's top node, none before the first sync.
  QSGNode* node() const;
  // Render thread, main thread blocked: the block's nodes taken out of their parent and deleted.
  void dropNodes();
  // Once the scene graph has deleted the nodes (the canvas left its window): the next sync makes
  // them again.
  void forgetNodes();

  // The width of a name in the caption style, rounded up, plus 1.
  static double measure(const QString& name);

 private:
  template <class T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    ++changes_;
  }
  void recolour(const Look& look);
  void layBars(const BarsLaid& laid);
  void layMarks(const VezuveVor::Placement& placement, double framesPerPoint);
  void layLabel(const Look& look, double lead, bool voice);
  void layHandles(const VezuveVor::Placement& placement, double framesPerPoint);
  void clearBars();

  std::optional<VezuveVor::Placement> placement_;
  VezuveVor::Track::Kind kind_ = VezuveVor::Track::Kind::voice;
  QRectF frame_;
  bool hidden_ = false;
  double playedWidth_ = 0;
  double playhead_ = 0;
  std::optional<BarsLaid> barsLaid_;
  double innerScale_ = 1;
  double waveTop_ = 0;
  double waveHeight_ = 0;
  std::optional<Laid> laid_;
  QColor body_;
  double opacity_ = 1;
  QColor fadeColor_;
  QColor loopColor_;
  QPainterPath fades_;
  QPainterPath loops_;
  QPainterPath handles_;
  bool outlineShown_ = false;
  bool labelShown_ = false;
  QString labelName_;
  std::optional<QColor> labelColor_;
  double labelWidth_ = 0;
  double nameWidth_ = 0;
  QPointF labelCenter_;
  int changes_ = 0;
  struct Shown;
  std::shared_ptr<Shown> shown_;
  int synced_ = -1;
  int writes_ = 0;
};

}  // namespace Corvane
