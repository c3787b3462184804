/*
 * Draws the bars and keeps the item's implicit size in step with them. The setters return early
 * when the value is the same; otherwise they store it, ask for what depends on it and emit the one
 * shared signal. Those that affect the size go through measure() first, while a colour needs only
 * a repaint.
 */
#include "SoundBars.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Corvane {

SoundBars::SoundBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  measure();
}

int SoundBars::lit(double progress, int count) {
  // A NaN would pass through the clamp, and turning it into an int is undefined, so it stops here.
  if (!std::isfinite(progress) || count < 1) return 0;
  // With 4 bars, progress 0.5 reaches 2.0 and lights two bars, while 0.6 reaches 2.4 and lights
  // three.
  const double reach = std::clamp(progress, 0.0, 1.0) * count;
  // Bar i is lit while reach > i: the count of whole numbers below reach.
  return std::clamp(int(std::ceil(reach)), 0, count);
}

void SoundBars::setBars(const QList<double>& bars) {
  if (bars_ == bars) return;
  bars_ = bars;
  measure();
  update();
  Q_EMIT changed();
}

void SoundBars::setProgress(double progress) {
  if (progress_ == progress) return;
  // Counted before the new progress is stored, so that a small step that lights no further bar
  // costs no repaint.
  const int before = lit();
  progress_ = progress;
  if (lit() != before) update();
  Q_EMIT changed();
}

void SoundBars::setTint(const QColor& tint) {
  if (tint_ == tint) return;
  tint_ = tint;
  update();
  Q_EMIT changed();
}

void SoundBars::setRest(const QColor& rest) {
  if (rest_ == rest) return;
  rest_ = rest;
  update();
  Q_EMIT changed();
}

void SoundBars::setAmplitude(double amplitude) {
  if (amplitude_ == amplitude) return;
  amplitude_ = amplitude;
  measure();
  update();
  Q_EMIT changed();
}

void SoundBars::setBarWidth(double width) {
  if (barWidth_ == width) return;
  barWidth_ = width;
  measure();
  update();
  Q_EMIT changed();
}

void SoundBars::setGap(double gap) {
  if (gap_ == gap) return;
  gap_ = gap;
  measure();
  update();
  Q_EMIT changed();
}

void SoundBars::measure() {
  const auto count = double(bars_.size());
  // There is one gap fewer than bars: 5 bars at width 2 and gap 2 take 10 + 8 = 18. Without bars
  // the formula would give a negative width.
  setImplicitWidth(count > 0 ? count * barWidth_ + (count - 1) * gap_ : 0);
  setImplicitHeight(std::max(amplitude_, 2.0));
}

void SoundBars::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  const int shown = lit();
  const double middle = height() / 2;
  for (int i = 0; i < bars_.size(); ++i) {
    const double value = std::isfinite(bars_[i]) ? std::clamp(bars_[i], 0.0, 1.0) : 0.0;
    const double tall = std::max(value * amplitude_, 2.0);
    const QRectF bar(i * (barWidth_ + gap_), middle - tall / 2, barWidth_, tall);
    painter->setBrush(i < shown ? tint_ : rest_);
    painter->drawRoundedRect(bar, barWidth_ / 2, barWidth_ / 2);
  }
}

}  // namespace Corvane

#include "moc_SoundBars.cpp"
