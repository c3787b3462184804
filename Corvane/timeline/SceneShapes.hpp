#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

class QSGGeometry;
class QSGGeometryNode;

namespace Corvane {

// Flat-coloured shapes of the timeline's scene graph, made and changed on the render thread.
namespace SceneShapes {

// Triangles filling each (convex) polygon of the path, or the lines of its outlines.
QSGGeometry* geometryOf(const QPainterPath& path, bool fill, float lineWidth);
// An empty flat-coloured node that owns its geometry and material.
QSGGeometryNode* shapeNode();
// The node's shape and colour replaced.
void reshape(QSGGeometryNode* node, const QPainterPath& path, bool fill, float lineWidth, QColor color);
// One line of text, left-aligned, centred vertically and cut at the end to fit, drawn at two
// pixels a point into a transparent image of the size. Any thread.
QImage text(const QString& text, QFont font, double pixelSize, QColor color, double width, double height);
// Seconds of a monotonic clock, from the first call.
double monotonicSeconds();

}  // namespace SceneShapes
}  // namespace Corvane
