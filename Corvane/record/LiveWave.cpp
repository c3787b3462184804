/*
 * Draws a scrolling voice waveform. Each frame takes a snapshot of the voice history into shown_
 * and works out phase_, the part of a bar step elapsed since the newest bar. updatePaintNode() has
 * bars() lay the snapshot out inside the insets and rebuilds the vertices with the centre line
 * first, so the bars lie over it. While the item is still, the last snapshot and phase stay on
 * screen.
 */
#include "LiveWave.hpp"

#include "RecordData.hpp"
#include "RecordShapes.hpp"

#include <algorithm>

namespace Corvane {

LiveWave::LiveWave(QQuickItem* parent) : FrameItem(parent) {
  setFlag(ItemHasContents, true);
  connect(this, &LiveWave::lookChanged, this, &QQuickItem::update);
  // Stillness is just the opposite of running, so one change signal serves both.
  connect(this, &FrameItem::runningChanged, this, &LiveWave::stillChanged);
}

std::function<LiveWave::Time()>& LiveWave::wallClock() {
  static std::function<Time()> now = [] { return std::chrono::system_clock::now(); };
  return now;
}

void LiveWave::setData(RecordData* data) {
  if (data_ == data) return;
  data_ = data;
  // Taken at once so that a still item, which gets no frames, has something to draw.
  if (data_) shown_ = data_->voice();
  Q_EMIT dataChanged();
  update();
}

void LiveWave::setFull(bool full) {
  if (full_ == full) return;
  full_ = full;
  Q_EMIT lookChanged();
}

void LiveWave::setRecording(bool recording) {
  if (recording_ == recording) return;
  recording_ = recording;
  Q_EMIT lookChanged();
}

void LiveWave::setStill(bool still) { setRunning(!still); }

double LiveWave::phase(const std::optional<Time>& newest, Time now) {
  if (!newest) return 0;
  const double since = std::chrono::duration<double>(now - *newest).count();
  // A step lasts 0.05 s: 0.02 s after the newest bar the phase is 0.4. The clamp stops the wave at
  // a full step when bars are late, and at 0 if the clock is behind.
  return std::clamp(since / 0.05, 0.0, 1.0);
}

QMarginsF LiveWave::insets(bool full) { return full ? QMarginsF(48, 0, 48, 0) : QMarginsF(0, 8, 0, 8); }

std::vector<QRectF> LiveWave::bars(const std::vector<double>& heights, double phase, qreal w, qreal h, bool full) {
  std::vector<QRectF> out;
  const std::size_t n = heights.size();
  if (n < 2 || !(w > 0) || !(h > 0)) return out;
  out.reserve(n);
  const qreal b = barWidth(full);
  const qreal m = h / 2;
  // The first and last bar centres sit on the edges, so n bars span n - 1 gaps: 5 bars over 100
  // are 25 apart, and phase 0.4 moves them 10 to the left. Fewer than two bars returned early,
  // which avoids dividing by zero.
  const qreal s = w / qreal(n - 1);
  const qreal clipLeft = -b / 2, clipRight = w + b / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const qreal x = s * (qreal(i) - phase);
    // This is half a bar's height, so a full level fills half the canvas: with h = 40 the bar is
    // 20 tall.
    const qreal k = m * std::clamp(heights[i], 0.0, 1.0) * 0.5;
    const qreal left = std::max(x - b / 2, clipLeft), right = std::min(x + b / 2, clipRight);
    // A bar that has scrolled wholly past the edge is left out; one partly past it is narrowed.
    if (right <= left) continue;
    out.emplace_back(left, m - k, right - left, 2 * k);
  }
  return out;
}

void LiveWave::geometryChange(const QRectF& now, const QRectF& before) {
  FrameItem::geometryChange(now, before);
  if (now.size() != before.size()) update();
}

void LiveWave::frame(double) {
  if (data_) shown_ = data_->voice();
  // Measured from the snapshot just taken, against the system clock its times use; the steady
  // frame date passed in would not compare.
  phase_ = phase(shown_.newest, wallClock()());
  update();
}

QSGNode* LiveWave::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  ++drawn_;
  const QRectF canvas = QRectF(0, 0, width(), height()).marginsRemoved(insets(full_));
  std::vector<RecordShapes::Vertex> vertices;
  vertices.reserve(std::size_t(VoiceHistory::bars) * 72 + 6);
  // The centre line, 1 wide.
  const qreal m = canvas.top() + canvas.height() / 2;
  RecordShapes::roundedRect(vertices, QRectF(canvas.left(), m - 0.5, canvas.width(), 1), 0, lineColor_);
  const QColor color = recording_ ? recordingColor_ : restColor_;
  const qreal b = barWidth(full_);
  for (const QRectF& bar : bars(shown_.heights, phase_, canvas.width(), canvas.height(), full_))
    RecordShapes::roundedRect(vertices, bar.translated(canvas.topLeft()), b / 2, color);
  return RecordShapes::fill(old, vertices);
}

}  // namespace Corvane

#include "moc_LiveWave.cpp"
