/*
 * Builds rounded rectangles as coloured triangles for Qt's scene graph. roundedRect() appends to
 * the caller's vector without clearing it, so several shapes can share one vector, and fill() then
 * copies that vector into a geometry node which the caller passes back in for reuse.
 */
#include "RecordShapes.hpp"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane::RecordShapes {

namespace {

constexpr int arcSteps = 5;

Vertex vertex(qreal x, qreal y, const QColor& color) {
  const auto channel = [](float value) { return uchar(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
  const float alpha = color.alphaF();
  Vertex v;
  // The material blends premultiplied colours.
  v.set(float(x), float(y), channel(color.redF() * alpha), channel(color.greenF() * alpha),
        channel(color.blueF() * alpha), channel(alpha));
  return v;
}

}  // namespace

void roundedRect(std::vector<Vertex>& out, const QRectF& frame, qreal radius,
                 const std::function<QColor(qreal x)>& colorAt, std::span<const qreal> splits) {
  // Negated comparisons drop a NaN size as well as a zero or negative one.
  if (!(frame.width() > 0) || !(frame.height() > 0)) return;
  const qreal r = std::clamp(radius, 0.0, std::min(frame.width(), frame.height()) / 2);
  const qreal left = frame.left(), right = frame.right(), top = frame.top(), bottom = frame.bottom();
  // How far the shape's edge stands in from the top (and bottom) at x.
  const auto inset = [&](qreal x) {
    // d is how far x lies into a corner, 0 between the corners. With r = 10 the inset is 10 at the
    // edge itself, 4 where d is 8, and 0 where the corner ends.
    const qreal d = x < left + r ? left + r - x : x > right - r ? x - (right - r) : 0;
    return r - std::sqrt(std::max(0.0, r * r - d * d));
  };
  std::vector<qreal> columns;
  columns.reserve(2 * arcSteps + 2 + splits.size());
  for (int s = 0; s <= arcSteps; ++s) {
    // Equal steps of angle put the columns closest where the arc is steepest: with r = 10 they
    // stand about 0, 0.5, 1.9, 4.1, 6.9 and 10 in.
    const qreal along = r * (1 - std::cos(M_PI / 2 * s / arcSteps));
    columns.push_back(left + along);
    columns.push_back(right - along);
  }
  for (const qreal split : splits)
    if (split > left && split < right) columns.push_back(split);
  std::sort(columns.begin(), columns.end());
  // With radius 0, or half the width, columns coincide; merging them avoids quads of no width.
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
    const qreal x0 = columns[i], x1 = columns[i + 1];
    const qreal i0 = inset(x0), i1 = inset(x1);
    const QColor c0 = colorAt(x0), c1 = colorAt(x1);
    const Vertex a = vertex(x0, top + i0, c0), b = vertex(x0, bottom - i0, c0);
    const Vertex c = vertex(x1, top + i1, c1), d = vertex(x1, bottom - i1, c1);
    out.insert(out.end(), {a, c, d, a, d, b});
  }
}

void roundedRect(std::vector<Vertex>& out, const QRectF& frame, qreal radius, const QColor& color) {
  roundedRect(out, frame, radius, [&](qreal) { return color; });
}

QSGGeometryNode* fill(QSGNode* old, const std::vector<Vertex>& vertices) {
  // The cast is unchecked, so old must be null or a node made here.
  auto* node = static_cast<QSGGeometryNode*>(old);
  if (!node) {
    node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
  }
  QSGGeometry* geometry = node->geometry();
  if (geometry->vertexCount() != int(vertices.size())) geometry->allocate(int(vertices.size()));
  if (!vertices.empty())
    std::memcpy(geometry->vertexDataAsColoredPoint2D(), vertices.data(), vertices.size() * sizeof(Vertex));
  // Tells the renderer that the vertices changed, even when their count did not.
  node->markDirty(QSGNode::DirtyGeometry);
  return node;
}

}  // namespace Corvane::RecordShapes
