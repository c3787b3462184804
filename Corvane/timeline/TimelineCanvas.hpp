#pragma once

#include "CanvasDrive.hpp"
#include "KeyRepeat.hpp"
#include "NewTakeMark.hpp"
#include "TileImages.hpp"
#include "TimelineBlock.hpp"
#include "TimelineColors.hpp"
#include "TimelineContent.hpp"
#include "TimelineController.hpp"
#include "TimelineOwner.hpp"
#include "TimelineRuler.hpp"
#include "TimelineView.hpp"

#include "VezuveVor/timeline/Gesture.hpp"
#include "VezuveVor/timeline/HitTest.hpp"
#include "VezuveVor/timeline/PlayheadFollow.hpp"
#include "VezuveVor/timeline/Snapper.hpp"
#include "VezuveVor/timeline/TimelineScale.hpp"

#include <QLineF>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace Corvane {


// The edit stage's timeline on the scene graph: the ruler band with its time labels, one lane per
// track with a block per placement (each drawing its waveform tiles), dashed join marks where cuts
// meet on voice lanes, the selected range, the playhead with its round head and the "New take"
// marker. It never edits the episode: selections, drags to preview and commit, seeks, the
// transport, removal and dropped files go to its owner (`TimelineOwner`), which answers with new
// content through `show`.
//
// Geometry (item points, y downwards): the time area starts 96 points from the left (the track
// headers lie left of it) and leaves 10 free at the right; frame f lies at
// x = 96 + (f − origin) / framesPerPoint. All of it, the layout of blocks, joins, range, playhead
// and the covered-tracks report, is plain C++ that runs without a window; `updatePaintNode` only
// turns it into nodes. The display clock is the window's frame: while awake the canvas does one
// frame's work on the main thread before the scene graph syncs and asks for the next frame; it
// sleeps half a second after the last thing that moved, and then asks for none.
class TimelineCanvas : public QQuickItem, public TimelineView {
  Q_OBJECT
  Q_INTERFACES(Corvane::TimelineView)
  QML_ELEMENT
  Q_PROPERTY(QObject* owner READ ownerObject WRITE setOwner NOTIFY ownerChanged)
  Q_PROPERTY(Corvane::TimelineController* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(double endRoom READ endRoom WRITE setEndRoom NOTIFY endRoomChanged)
  Q_PROPERTY(double visibleHeight READ visibleHeight WRITE setVisibleHeight NOTIFY visibleHeightChanged)
  Q_PROPERTY(QVariantList lanes READ laneList NOTIFY lanesChanged)
  Q_PROPERTY(double lanesHeight READ lanesHeight NOTIFY lanesChanged)
  Q_PROPERTY(double framesPerPoint READ framesPerPoint NOTIFY scaleChanged)
  // Grows with every new content shown; views that read the owner bind to it to read again.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

 public:
  static constexpr double headerWidth = 96;
  static constexpr double rightMargin = 10;
  static constexpr double rulerBand = 22;
  static constexpr double edgeMargin = 24;
  static constexpr double initialZoom = 4800;
  static constexpr double wakeSpan = 0.5;
  static constexpr double dragThreshold = 3;
  static constexpr double snapPoints = 8;
  static constexpr double revealAt = 0.25;

  struct BlockKey {
    VezuveVor::Placement::Item item;
    int piece = 0;
    bool operator==(const BlockKey&) const = default;
  };
  struct BlockKeyHash {
    std::size_t operator()(const BlockKey& key) const noexcept;
  };
  // One drag from press to release.
  struct Drag {
    struct Block {
      VezuveVor::Hit hit;
      VezuveVor::Placement placement;
      VezuveVor::Snapper snapper;
    };
    struct Range {
      std::int64_t anchor = 0;
    };
    struct Scrub {};
    std::variant<Block, Range, Scrub> kind;
    QPointF start;
    bool moved = false;
    std::optional<VezuveVor::Gesture> gesture;
  };
  // How a tile is rendered: the renderer's by default; a test gives its own.
  using TileSource =
      std::function<void(const WaveTiles::Key&, QObject* asker, std::function<void(std::optional<QImage>)> done)>;

  explicit TimelineCanvas(QQuickItem* parent = nullptr);
  ~TimelineCanvas() override;

  // The owner: an object implementing TimelineOwner (held weakly). A new one is watched for its
  // playing state and its content is shown.
  QObject* ownerObject() const { return ownerObject_; }
  void setOwner(QObject* owner);
  TimelineOwner* owner() const { return ownerObject_ ? owner_ : nullptr; }
  TimelineController* controller() const;
  void setController(TimelineController* controller);
  // Points at the right end of the time area covered by overlays: re-fits when the canvas still
  // shows its fitted scale, else re-lays.
  double endRoom() const { return endRoom_; }
  void setEndRoom(double room);
  // The height of the part of the canvas in view (an enclosing scroll view's); its height without.
  double visibleHeight() const { return visibleHeight_ > 0 ? visibleHeight_ : height(); }
  void setVisibleHeight(double height);
  QVariantList laneList() const;
  double lanesHeight() const;
  int revision() const { return revision_; }

  // TimelineView.
  void show(const TimelineContent& content) override;
  void revealPlayhead(std::int64_t frame) override;
  void fit() override;
  DriveCanvas* drive() override;

  // Zoom (factor above 1 zooms in) keeping the frame under x (points from the time area's left)
  // in place; without x, the playhead when in view, else the middle of the time area. A factor
  // that is not a positive finite number is ignored.
  void zoom(double factor, std::optional<double> aroundX = std::nullopt);
  // Moves the view dx points later (negative: earlier), within the origin bounds.
  void scroll(double dx);
  void relayout();

  // Input, in item points (also called by the driver and the tests).
  void press(QPointF point);
  void move(QPointF point);
  void release();
  // One wheel step: pixel deltas (precise) count once, angle deltas one line (times 16) per 120.
  // Answers whether the canvas took it (a tall timeline passes a vertical wheel on).
  bool wheel(QPointF position, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers);
  void pinch(QPointF position, double magnification);
  // Space, Backspace and Delete; answers whether the key was the canvas's.
  bool key(int key, bool autoRepeat);
  // Dropped URLs at an item point: only local files, else refused (false).
  bool drop(const QList<QUrl>& urls, QPointF point);
  static bool accepts(const QList<QUrl>& urls);

  // The clock. `advance` is one display frame's work: `at` is when the frame started, `showing`
  // when it will be shown (seconds on the canvas's clock).
  Q_INVOKABLE void wake();
  void advance(double at, double showing);
  bool asleep() const { return paused_; }
  void setOnFrame(std::function<void()> hook);
  // The display frame being prepared: when it started and when it will be shown (seconds on the
  // canvas's clock), as the frame hook reads them.
  std::pair<double, double> frameTimes() const { return frameTimes_; }
  // Where to grab a block of that kind of lane: the middle of the widest one in view (at least 40
  // points; the first of equally wide ones), in item points; none without one.
  std::optional<QPointF> blockInView(VezuveVor::Track::Kind kind) const;
  // The clock in seconds, and the host time of a moment on it; a test gives its own.
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  void setHostTime(std::function<std::uint64_t(double)> hostAt) { hostAt_ = std::move(hostAt); }
  // The host time of a moment on the canvas's clock.
  std::uint64_t hostTimeAt(double seconds) const { return hostAt_(seconds); }
  void setTileSource(TileSource source) { tileSource_ = std::move(source); }
  // Lays the tiles of every visible block and asks for the missing ones.
  void layTiles();
  static std::int64_t tileLevel(double framesPerPoint);

  // State, for the driver and the tests.
  const VezuveVor::TimelineScale& scale() const { return scale_; }
  double framesPerPoint() const { return scale_.framesPerPoint; }
  double origin() const { return scale_.origin; }
  double timeWidth() const { return std::max(0.0, width() - headerWidth - rightMargin); }
  std::pair<double, double> originBounds(double framesPerPoint) const;
  bool fitted() const { return fitted_; }
  const std::optional<VezuveVor::TimelineScale>& fittedScale() const { return fittedScale_; }
  const TimelineContent& content() const { return content_; }
  const std::vector<VezuveVor::Placement>& placements() const { return placements_; }
  const std::unordered_map<BlockKey, std::unique_ptr<TimelineBlock>, BlockKeyHash>& blocks() const { return blocks_; }
  const TimelineBlock* block(const BlockKey& key) const;
  const std::vector<QLineF>& joinLines() const { return joinLines_; }
  std::optional<QRectF> rangeRect() const { return rangeShown_ ? std::optional(rangeRect_) : std::nullopt; }
  bool playheadShown() const { return playheadShown_; }
  QRectF playheadLine() const { return playheadLine_; }
  QRectF playheadHead() const { return playheadHead_; }
  double playheadFrame() const { return playheadFrame_; }
  const std::set<VezuveVor::EntityID>& covered() const { return covered_; }
  const TimelineRuler& ruler() const { return ruler_; }
  const NewTakeMark& newTake() const { return newTake_; }
  const TimelineColors& colors() const { return colors_; }
  const std::optional<Drag>& dragging() const { return drag_; }
  const std::optional<VezuveVor::Placement::Item>& pressedItem() const { return pressed_; }
  const VezuveVor::PlayheadFollow& follow() const { return follow_; }
  std::size_t asked() const { return asked_.size(); }
  const TileImages& images() const { return images_; }
  std::optional<std::int64_t> revealing() const { return revealing_; }
  // The frame under an item x, rounded half away from zero.
  std::int64_t frameAt(double x) const;

  // Callbacks (the controller's, when one is set).
  std::function<void(double)> onZoom;
  std::function<void(const std::set<VezuveVor::EntityID>&)> onCovered;

 Q_SIGNALS:
  void ownerChanged();
  void controllerChanged();
  void endRoomChanged();
  void visibleHeightChanged();
  void lanesChanged();
  void scaleChanged();
  void revisionChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void releaseResources() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setScale(VezuveVor::TimelineScale scale);
  void layBlocks();
  void layJoins();
  void layRange();
  void movePlayhead();
  std::optional<TimelineBlock::Look> look(const VezuveVor::Placement& placement) const;
  void reportCovered();
  void refreshColors();
  void ask(const WaveTiles::Key& key);
  void watch();
  void frameTick();
  void attach(QQuickWindow* window);
  void forgetNodes();
  std::int64_t clampedFrameAt(double x) const { return std::max<std::int64_t>(frameAt(x), 0); }
  const VezuveVor::Lane* laneAt(double y) const;

  QPointer<QObject> ownerObject_;
  TimelineOwner* owner_ = nullptr;
  QMetaObject::Connection playingWatch_;
  QPointer<QObject> controller_;
  TimelineContent content_;
  std::vector<VezuveVor::Placement> placements_;
  VezuveVor::TimelineScale scale_{initialZoom, 0};
  bool fitted_ = false;
  std::optional<VezuveVor::TimelineScale> fittedScale_;
  double endRoom_ = 0;
  double visibleHeight_ = 0;
  std::set<VezuveVor::EntityID> covered_;
  std::set<VezuveVor::EntityID> coveredNow_;
  TimelineRuler ruler_;
  NewTakeMark newTake_;
  std::unordered_map<BlockKey, std::unique_ptr<TimelineBlock>, BlockKeyHash> blocks_;
  std::vector<TimelineBlock*> order_;  // blocks in placement order, the drawing order
  bool orderChanged_ = true;
  std::vector<std::unique_ptr<TimelineBlock>> leaving_;  // nodes to drop at the next sync
  int pass_ = 0;
  std::vector<WaveTiles::Key> missing_;
  TileImages images_;
  std::unordered_set<WaveTiles::Key, WaveTiles::KeyHash> asked_;
  bool tilesArrived_ = false;
  TileSource tileSource_;
  double awakeUntil_ = 0;
  bool paused_ = true;
  double playheadFrame_ = 0;
  std::optional<std::int64_t> revealing_;
  VezuveVor::PlayheadFollow follow_;
  KeyRepeat repeats_;  // a held Space plays or stops once
  std::optional<Drag> drag_;
  std::optional<VezuveVor::Placement::Item> pressed_;
  std::optional<std::pair<QPointF, QPointF>> pressedAt_;  // (scene, item) points of the press
  TimelineColors colors_;
  std::function<void()> onFrame_;
  std::pair<double, double> frameTimes_{0, 0};
  std::function<double()> clock_;
  std::function<std::uint64_t(double)> hostAt_;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection frameHook_;
  std::unique_ptr<CanvasDrive> drive_;

  // Laid geometry in item points.
  std::vector<QLineF> joinLines_;
  bool rangeShown_ = false;
  QRectF rangeRect_;
  bool playheadShown_ = false;
  QRectF playheadLine_;
  QRectF playheadHead_;
  int revision_ = 0;
  int changes_ = 0;   // joins, range, playhead, colours, scroll: written by the next sync
  int joinsVersion_ = 0;
  struct Shown;
  Shown* shown_ = nullptr;
};

}  // namespace Corvane
