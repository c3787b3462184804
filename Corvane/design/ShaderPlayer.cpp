/*
 * Turns ticks, pointer events and property changes into the effect time and pointer arguments a
 * shader reads. A changed property emits inputsChanged, whose handler in the constructor refreshes
 * the values if no tick is due to and reports a change of playing(). A hover or drag marks the
 * trail lively, which feeds playing(), and tick() ends that once the trail has died out.
 */
#include "ShaderPlayer.hpp"

#include "Motion.hpp"

#include <QMatrix4x4>

namespace Corvane {

ShaderPlayer::ShaderPlayer(QObject* parent) : QObject(parent), start_(Motion::monotonic()) {
  time_ = clock_.still;
  connect(this, &ShaderPlayer::inputsChanged, this, [this] {
    // While the clock runs, the next tick picks the change up; before the first tick or when
    // paused, the values are refreshed here.
    if (lastTick_ < 0 || !playing()) update(Motion::monotonic());
    if (playing() != wasPlaying_) {
      wasPlaying_ = playing();
      Q_EMIT playingChanged();
    }
  });
}

void ShaderPlayer::setStill(double v) { change(clock_.still, v); }

void ShaderPlayer::setSpeed(double v) { change(clock_.speed, v); }

void ShaderPlayer::setPeriod(double v) { change(clock_.period, v); }

void ShaderPlayer::setFps(double v) { change(clock_.fps, v); }

void ShaderPlayer::change(double& field, double value) {
  if (field == value) return;
  field = value;
  Q_EMIT inputsChanged();
}

bool ShaderPlayer::playing() const {
  ShaderClock::Conditions c;
  c.reduceMotion = reduceMotion_;
  c.pointer = pointer_;
  c.lively = lively_;
  c.onScreen = onScreen_;
  c.sceneActive = sceneActive_;
  c.covered = covered_;
  c.lowPower = lowPower_;
  return clock_.playing(c);
}

QVariantList ShaderPlayer::trail() const {
  QVariantList out;
  for (const float f : touch_.trail) out << f;
  return out;
}

QVariantList ShaderPlayer::markBlocks() const {
  QVariantList blocks;
  for (std::size_t b = 0; b < PointerTrail::mostMarks / marksPerBlock; ++b) {
    QMatrix4x4 block;
    for (std::size_t c = 0; c < marksPerBlock; ++c) block.setColumn(int(c), touch_.mark(b * marksPerBlock + c));
    blocks << block;
  }
  return blocks;
}

// A 100 × 100 fill at (60, 0) in a 100 × 100 viewport shows 4000 of its 10000 and does not count;
// at (50, 0) it does, since exactly half is enough.
bool ShaderPlayer::halfShown(QRectF fill, QSizeF viewport) {
  const QRectF view(QPointF(0, 0), viewport);
  const double area = fill.width() * fill.height();
  if (area <= 0)
    return fill.left() >= 0 && fill.top() >= 0 && fill.left() <= viewport.width() && fill.top() <= viewport.height();
  const QRectF inside = fill.intersected(view);
  return inside.width() * inside.height() >= 0.5 * area;
}

void ShaderPlayer::update(double now) {
  time_ = clock_.time(now - start_, reduceMotion_);
  touch_ = pointer_ ? trail_.uniform(size_, now) : ShaderPointer::none();
  Q_EMIT ticked();
}

void ShaderPlayer::tick(double now) {
  // The first tick, or a repeated one with the same time, never ends the liveliness, even if the
  // trail is no longer live by then.
  const bool later = lastTick_ >= 0 && now != lastTick_;
  lastTick_ = now;
  update(now);
  if (later && lively_ && !trail_.live(now)) {
    lively_ = false;
    Q_EMIT inputsChanged();
  }
}

void ShaderPlayer::hover(QPointF point, double now) {
  if (!pointer_) return;
  trail_.move(point, now);
  lively_ = true;
  Q_EMIT inputsChanged();
}

void ShaderPlayer::drag(QPointF point, double now) {
  if (!pointer_) return;
  trail_.down = true;
  trail_.move(point, now);
  lively_ = true;
  Q_EMIT inputsChanged();
}

void ShaderPlayer::leave() {
  trail_.lift();
  Q_EMIT inputsChanged();
}

}  // namespace Corvane

#include "moc_ShaderPlayer.cpp"
