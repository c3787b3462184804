/*
 * Draws a row of samples as capsules in one vertex-coloured geometry node. The setters store a
 * value and, if it differs, go through changed(), which tells listeners and asks for a repaint;
 * updatePaintNode() then lays the bars out with capsules() and writes their triangles into the
 * node's vertex buffer. The buffer's size comes from verticesPerCapsule, so capsule() must write
 * exactly that many.
 */
#include "Waveform.hpp"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <cmath>
#include <numbers>

namespace Corvane {

namespace {

// Segments of each half circle of a capsule's ends.
constexpr int capSegments = 6;

using Vertex = QSGGeometry::ColoredPoint2D;

void put(Vertex*& at, float x, float y, const QColor& color) {
  const auto channel = [&](float value) { return uchar(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
  const float alpha = color.alphaF();
  // The material blends premultiplied colours.
  at->set(x, y, channel(color.redF() * alpha), channel(color.greenF() * alpha), channel(color.blueF() * alpha),
          channel(alpha));
  ++at;
}

// A capsule as triangles: the middle rectangle and a fan of each rounded end.
void capsule(Vertex*& at, const QRectF& frame, const QColor& color) {
  const float r = float(frame.width() / 2);
  const float cx = float(frame.center().x());
  const float top = float(frame.top()) + r;
  // A frame shorter than it is wide would put bottom above top; both ends then share one centre
  // and the capsule becomes a circle.
  const float bottom = std::max(top, float(frame.bottom()) - r);
  const float left = float(frame.left()), right = float(frame.right());
  const float corners[6][2] = {{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}};
  for (const auto& corner : corners) put(at, corner[0], corner[1], color);
  // y grows downwards, so angles from pi to two pi sweep the upper half and 0 to pi the lower.
  const float ends[2][2] = {{top, float(std::numbers::pi)}, {bottom, 0.0f}};
  for (const auto& [centre, from] : ends) {
    for (int s = 0; s < capSegments; ++s) {
      const float a = from + float(std::numbers::pi) * float(s) / capSegments;
      const float b = from + float(std::numbers::pi) * float(s + 1) / capSegments;
      put(at, cx, centre, color);
      put(at, cx + r * std::cos(a), centre + r * std::sin(a), color);
      put(at, cx + r * std::cos(b), centre + r * std::sin(b), color);
    }
  }
}

// Two triangles for the rectangle and six for either end: 6 + 2 × 6 × 3 = 42 vertices.
constexpr int verticesPerCapsule = 6 + 2 * capSegments * 3;

}  // namespace

// Without this flag the scene graph does not call updatePaintNode().
Waveform::Waveform(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void Waveform::changed() {
  Q_EMIT shapeChanged();
  update();
}

void Waveform::setSamples(const QList<qreal>& samples) {
  if (samples_ == samples) return;
  samples_ = samples;
  changed();
}

void Waveform::setProgress(qreal progress) {
  if (progress_ == progress) return;
  progress_ = progress;
  changed();
}

void Waveform::setTint(const QColor& tint) {
  if (tint_ == tint) return;
  tint_ = tint;
  changed();
}

void Waveform::setRest(const QColor& rest) {
  if (rest_ == rest) return;
  rest_ = rest;
  changed();
}

void Waveform::setAmplitude(qreal amplitude) {
  if (amplitude_ == amplitude) return;
  amplitude_ = amplitude;
  changed();
}

void Waveform::setBar(qreal bar) {
  if (bar_ == bar) return;
  bar_ = bar;
  changed();
}

void Waveform::setGap(qreal gap) {
  if (gap_ == gap) return;
  gap_ = gap;
  changed();
}

void Waveform::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // A move alone leaves the bars' own coordinates unchanged.
  if (now.size() != before.size()) update();
}

QList<Waveform::Capsule> Waveform::capsules(const QList<qreal>& samples, qreal progress, qreal amplitude, qreal bar,
                                            qreal gap, qreal height) {
  QList<Capsule> out;
  out.reserve(samples.size());
  // A bar counts as tinted once progress enters its share: 10 samples at 0.45 give 4.5, which
  // tints bars 0 to 4.
  const qreal tinted = progress * qreal(samples.size());
  for (qsizetype i = 0; i < samples.size(); ++i) {
    const qreal level = std::isfinite(samples[i]) ? samples[i] : 0;
    // Silent and non-finite samples become 2-point stubs, so they keep their place in the row.
    const qreal h = std::max(level * amplitude, 2.0);
    out.push_back({QRectF(qreal(i) * (bar + gap), (height - h) / 2, bar, h), tinted > qreal(i)});
  }
  return out;
}

QSGNode* Waveform::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGGeometryNode*>(old);
  // Qt passes back the node returned last time, or null at first; the flags below hand geometry
  // and material to the node for deletion.
  if (!node) {
    node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
  }
  const auto laid = capsules(samples_, progress_, amplitude_, bar_, gap_, height());
  QSGGeometry* geometry = node->geometry();
  geometry->allocate(int(laid.size()) * verticesPerCapsule);
  Vertex* at = geometry->vertexDataAsColoredPoint2D();
  for (const Capsule& c : laid) capsule(at, c.frame, c.tinted ? tint_ : rest_);
  // The vertices were rewritten in place, which the renderer does not notice unaided.
  node->markDirty(QSGNode::DirtyGeometry);
  return node;
}

}  // namespace Corvane

#include "moc_Waveform.cpp"
