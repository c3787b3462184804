#pragma once

#include <QColor>
#include <QRectF>
#include <QSGGeometry>
#include <functional>
#include <span>
#include <vector>

class QSGGeometryNode;
class QSGNode;

namespace Corvane {

// The shapes the meters and the live wave draw, as coloured triangles in one geometry node.
namespace RecordShapes {

using Vertex = QSGGeometry::ColoredPoint2D;

// A rounded rectangle (corner radius within half its smaller side) as columns of quads from
// left to right, each column coloured by its x: one column at each of `splits` inside it, so a
// gradient with stops there is drawn exactly.
void roundedRect(std::vector<Vertex>& out, const QRectF& frame, qreal radius,
                 const std::function<QColor(qreal x)>& colorAt, std::span<const qreal> splits = {});
void roundedRect(std::vector<Vertex>& out, const QRectF& frame, qreal radius, const QColor& color);

// The node that holds such triangles (made when `old` is none), filled with `vertices`.
QSGGeometryNode* fill(QSGNode* old, const std::vector<Vertex>& vertices);

}  // namespace RecordShapes

}  // namespace Corvane
