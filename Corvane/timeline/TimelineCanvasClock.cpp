// The live side of the timeline canvas: the display clock that moves the playhead every frame
// during playback, pages the view after it, brings a requested frame into view and sleeps when
// nothing moves; the waveform tiles each visible block needs, asked for once while in flight; and
// the canvas as the automation driver sees it.
#include "CanvasDrive.hpp"
#include "SceneShapes.hpp"
#include "TimelineCanvas.hpp"
#include "WaveTileRenderer.hpp"

#include "AudioCore/AudioCore.hpp"
#include "Theme.hpp"

#include <QQuickWindow>
#include <QScreen>
#include <cmath>

namespace Corvane {

using VezuveVor::Placement;
using VezuveVor::Track;

// Wires the canvas before its first frame: the default clock, host time conversion and tile source
// are set first, because attach() at the end already calls wake(), which reads clock_.
TimelineCanvas::TimelineCanvas(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  setFlag(ItemAcceptsDrops);
  setFlag(ItemClipsChildrenToShape);
  setClip(true);
  setAcceptedMouseButtons(Qt::LeftButton);
  clock_ = SceneShapes::monotonicSeconds;
  // Turns a moment on clock_ into host ticks by adding its distance from now to the current host
  // time. A moment already past counts as zero ahead, since a negative double cannot be converted
  // to an unsigned integer. With 1,000,000 ticks a second, a moment 0.02 s ahead adds 20,000.
  hostAt_ = [this](double moment) {
    const double ahead = std::max(moment - clock_(), 0.0) * AudioCore::HostTime::ticksPerSecond();
    return AudioCore::HostTime::now() + std::uint64_t(ahead);
  };
  tileSource_ = [](const WaveTiles::Key& key, QObject* asker, std::function<void(std::optional<QImage>)> done) {
    WaveTileRenderer::shared().request(
        key, asker, [done = std::move(done)](const WaveTiles::Key&, std::optional<QImage> image) { done(image); });
  };
  connect(Theme::shared(), &Theme::darkChanged, this, [this] { refreshColors(); });
  drive_ = std::make_unique<CanvasDrive>(this);
  // Made under a parent already in a window: the scene change came before this class was built.
  if (window()) attach(window());
}

DriveCanvas* TimelineCanvas::drive() { return drive_.get(); }

void TimelineCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange) attach(value.window);
}

// The old window's hook goes first, so a canvas that changes windows is ticked by one window only.
// With a null window no hook is made and the ticking ends until the next attach.
void TimelineCanvas::attach(QQuickWindow* window) {
  QObject::disconnect(frameHook_);
  window_ = window;
  if (!window) return;
  frameHook_ = connect(window, &QQuickWindow::afterAnimating, this, &TimelineCanvas::frameTick);
  refreshColors();
  wake();
}

// Finds the signal by name at run time, so an owner without timelinePlayingChanged() simply gets
// no connection. Dropping the earlier connection first keeps a replaced owner from waking the
// canvas.
void TimelineCanvas::watch() {
  QObject::disconnect(playingWatch_);
  if (!owner()) return;
  const QMetaObject* meta = ownerObject_->metaObject();
  const int signal = meta->indexOfSignal("timelinePlayingChanged()");
  const int slot = metaObject()->indexOfMethod("wake()");
  if (signal >= 0 && slot >= 0)
    playingWatch_ = QObject::connect(ownerObject_, meta->method(signal), this, metaObject()->method(slot));
}

// Pushes the sleep deadline out, never nearer. While awake nothing more is needed, because
// frameTick() asks for each next frame itself; from sleep, that chain has to be started again
// here.
void TimelineCanvas::wake() {
  awakeUntil_ = std::max(awakeUntil_, clock_() + wakeSpan);
  if (!paused_) return;
  paused_ = false;
  update();
  if (window_) window_->requestUpdate();
}

void TimelineCanvas::setOnFrame(std::function<void()> hook) {
  onFrame_ = std::move(hook);
  if (onFrame_) wake();
}

void TimelineCanvas::revealPlayhead(std::int64_t frame) {
  revealing_ = frame;
  wake();
}

// One step of the frame chain: run the hook, advance, then ask for another frame. Returning
// without asking is how the canvas goes to sleep, and only wake() clears paused_ again.
void TimelineCanvas::frameTick() {
  if (paused_) return;
  const double at = clock_();
  // A missing screen, or one reporting a rate below 1, leaves 60, so 1 / rate stays finite and the
  // frame is taken to show about 16.7 ms after the tick.
  double rate = 60;
  if (window_ && window_->screen() && window_->screen()->refreshRate() >= 1) rate = window_->screen()->refreshRate();
  frameTimes_ = {at, at + 1 / rate};
  if (onFrame_) onFrame_();
  advance(at, at + 1 / rate);
  if (paused_) return;
  // The next frame: an update asked for while this one is being prepared would be folded into it.
  update();
  window_->requestUpdate();
}

// Takes the playhead for the moment the frame is expected on screen, not for the tick, and decides
// at the end whether to stay awake.
void TimelineCanvas::advance(double at, double showing) {
  // Reading and clearing the flag in one step lets all tiles that came since the last frame share
  // a single layout.
  const bool arrived = std::exchange(tilesArrived_, false);
  if (arrived) layTiles();
  bool playing = false;
  if (TimelineOwner* o = owner()) {
    playing = o->timelineIsPlaying();
    follow_.playing(playing);
    const double position = o->timelinePosition(hostAt_(showing));
    // NaN differs from every number, so the comparison alone would let it through; isfinite keeps
    // it out of playheadFrame_.
    if (position != playheadFrame_ && std::isfinite(position)) {
      playheadFrame_ = position;
      // Paging during a drag would move the content under the pointer, so the view holds still
      // until drag_ is empty.
      if (playing && !drag_) {
        const double x = (std::trunc(position) - scale_.origin) / scale_.framesPerPoint;
        if (const auto distance = follow_.scroll(x, timeWidth())) scroll(*distance);
      }
      movePlayhead();
    }
    // A request is used once, and is dropped if a drag is on when its turn comes. A frame already
    // in view causes no scroll. Otherwise it lands at the revealAt share of the width: with x
    // 1000, width 800 and a share of 0.25, the scroll is 800.
    if (revealing_) {
      const std::int64_t frame = *revealing_;
      revealing_.reset();
      const double x = (double(frame) - scale_.origin) / scale_.framesPerPoint;
      if ((x < 0 || x > timeWidth()) && !drag_) scroll(x - timeWidth() * revealAt);
    }
  }
  // Tiles in flight keep the canvas awake, and so does the frame in which they arrived. With no
  // such reason it still runs on until awakeUntil_ has passed.
  const bool stay = onFrame_ || drag_ || !asked_.empty() || arrived || playing;
  if (!stay && at > awakeUntil_) paused_ = true;
}

// Clips each block of the kind to the visible time area and gives the centre of the widest, in
// canvas coordinates. Blocks showing 40 points or less do not count, and of equal ones the first
// wins. A block from -100 to 300 is clipped to 0 to 300, so its x is 150 plus headerWidth.
std::optional<QPointF> TimelineCanvas::blockInView(VezuveVor::Track::Kind kind) const {
  std::optional<QPointF> chosen;
  double best = 0;
  const double limit = std::max(width() - headerWidth - rightMargin, 0.0);
  for (const VezuveVor::Placement& placement : content_.placements) {
    const VezuveVor::Lane* lane = content_.lane(placement.track);
    if (!lane || lane->kind != kind) continue;
    const double left = std::max((double(placement.start) - scale_.origin) / scale_.framesPerPoint, 0.0);
    const double right = std::min((double(placement.end()) - scale_.origin) / scale_.framesPerPoint, limit);
    const double span = right - left;
    if (span > 40 && (!chosen || span > best)) {
      best = span;
      chosen = QPointF((left + right) / 2 + headerWidth, lane->y + lane->height / 2);
    }
  }
  return chosen;
}

std::int64_t TimelineCanvas::tileLevel(double framesPerPoint) { return TimelineBlock::levelOf(framesPerPoint); }

void TimelineCanvas::layTiles() {
  const double fpp = scale_.framesPerPoint;
  // The view's edges in points from frame 0, to compare with the block frames: origin 48,000 at
  // 100 frames per point gives lo 480, and a width of 800 gives hi 1280.
  const double lo = scale_.origin / fpp;
  const double hi = lo + timeWidth();
  const std::int64_t level = tileLevel(fpp);
  missing_.clear();
  for (auto& [key, block] : blocks_) {
    if (!block->placement()) continue;
    const Placement& placement = *block->placement();
    const auto source = content_.sources.find(placement.source);
    if (source == content_.sources.end()) continue;
    const QRectF frame = block->frame();
    if (block->laid() && !block->hidden() && frame.left() < hi && frame.right() > lo) {
      const auto range = TimelineBlock::wantedTiles(placement, frame, {lo, hi}, level, fpp);
      std::optional<WaveTiles::Loop> loop;
      if (placement.loopLength >= 1)
        loop = WaveTiles::Loop{placement.sourceStart, placement.loopLength, placement.loopPhase};
      const int height = block->kind() == Track::Kind::voice ? 44 : 14;
      const auto& look = block->laid()->look;
      WaveTiles::Key tile{source->second.peaks, level, 0, height, look.color.rgba(), loop};
      block->played.layTiles(range, tile, placement.sourceStart, double(level), images_, missing_);
      // The quiet part uses the same range and key with another paint, so it needs images of its
      // own.
      tile.paint = look.quiet.rgba();
      block->quiet.layTiles(range, tile, placement.sourceStart, double(level), images_, missing_);
    } else {
      block->played.clearTiles();
      block->quiet.clearTiles();
    }
  }
  for (const WaveTiles::Key& key : missing_) {
    if (asked_.contains(key) || images_.images.contains(key)) continue;
    ask(key);
  }
  update();
}

void TimelineCanvas::ask(const WaveTiles::Key& key) {
  // Entered before the request, so that a source answering at once finds the key to erase.
  asked_.insert(key);
  wake();
  // The answer may come after the canvas is gone; the guarded pointer is then null and the image
  // is dropped.
  QPointer<TimelineCanvas> self(this);
  tileSource_(key, this, [self, key](std::optional<QImage> image) {
    if (!self) return;
    self->asked_.erase(key);
    if (image)
      self->images_.add(std::move(*image), key);
    else
      self->images_.failed.insert(key);
    // Only a flag is set here. The layout waits for advance(), so an answer given at once does not
    // run layTiles() inside its own loop over missing_.
    self->tilesArrived_ = true;
    self->wake();
  });
}

// The driver's view.

CanvasDrive::CanvasDrive(TimelineCanvas* canvas) : canvas_(canvas) {}

QQuickWindow* CanvasDrive::canvasWindow() const { return canvas_ ? canvas_->window() : nullptr; }
// Without a canvas this gives 1 rather than 0, so it can still be divided by.
double CanvasDrive::framesPerPoint() const { return canvas_ ? canvas_->framesPerPoint() : 1; }
double CanvasDrive::origin() const { return canvas_ ? canvas_->origin() : 0; }
double CanvasDrive::width() const { return canvas_ ? canvas_->width() : 0; }

std::vector<DriveCanvas::Lane> CanvasDrive::lanes() const {
  std::vector<Lane> lanes;
  if (!canvas_) return lanes;
  for (const auto& lane : canvas_->content().lanes)
    lanes.push_back({lane.kind == Track::Kind::voice   ? QStringLiteral("voice")
                     : lane.kind == Track::Kind::music ? QStringLiteral("music")
                                                       : QStringLiteral("sound"),
                     lane.y, lane.height});
  return lanes;
}

QPointF CanvasDrive::toWindow(QPointF point) const { return canvas_ ? canvas_->mapToScene(point) : point; }

void CanvasDrive::zoom(double factor) {
  if (canvas_) canvas_->zoom(factor);
}

// Goes through wheel() like real input, with the pointer at the middle of the time area. The
// vertical part is 0, so any nonzero amount takes the sideways branch: 30 pixels become
// scroll(-30).
void CanvasDrive::scrollWheel(int horizontalPixels) {
  if (!canvas_) return;
  const QPointF middle(TimelineCanvas::headerWidth + canvas_->timeWidth() / 2, canvas_->height() / 2);
  canvas_->wheel(middle, QPoint(horizontalPixels, 0), QPoint(horizontalPixels, 0), Qt::NoModifier);
}

void CanvasDrive::setOnFrame(std::function<void()> hook) {
  if (canvas_) canvas_->setOnFrame(std::move(hook));
}

}  // namespace Corvane
