/*
 * Turns painter paths and text into what the timeline's scene graph draws. geometryOf flattens a
 * path into vertices, shapeNode makes an empty node, and reshape puts new geometry and a colour
 * into such a node. text paints an image that needs no node, and monotonicSeconds gives a time
 * base that starts near zero.
 */
#include "SceneShapes.hpp"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <cmath>
#include <vector>

namespace Corvane::SceneShapes {

QSGGeometry* geometryOf(const QPainterPath& path, bool fill, float lineWidth) {
  std::vector<QPointF> points;
  for (const QPolygonF& polygon : fill ? path.toFillPolygons() : path.toSubpathPolygons()) {
    if (fill) {
      // A fan from point 0: points 0 to 3 give the triangles 0-1-2 and 0-2-3. A polygon of fewer
      // than three points gives none.
      for (int i = 1; i + 1 < polygon.size(); ++i) {
        points.push_back(polygon[0]);
        points.push_back(polygon[i]);
        points.push_back(polygon[i + 1]);
      }
    } else {
      // DrawLines takes separate pairs, so inner points go in twice: three points give two
      // segments and four vertices.
      for (int i = 0; i + 1 < polygon.size(); ++i) {
        points.push_back(polygon[i]);
        points.push_back(polygon[i + 1]);
      }
    }
  }
  auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), int(points.size()));
  geometry->setDrawingMode(fill ? QSGGeometry::DrawTriangles : QSGGeometry::DrawLines);
  geometry->setLineWidth(lineWidth);
  auto* vertices = geometry->vertexDataAsPoint2D();
  for (std::size_t i = 0; i < points.size(); ++i) vertices[i].set(float(points[i].x()), float(points[i].y()));
  return geometry;
}

QSGGeometryNode* shapeNode() {
  auto* node = new QSGGeometryNode;
  node->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0));
  node->setFlag(QSGNode::OwnsGeometry);
  node->setMaterial(new QSGFlatColorMaterial);
  node->setFlag(QSGNode::OwnsMaterial);
  return node;
}

void reshape(QSGGeometryNode* node, const QPainterPath& path, bool fill, float lineWidth, QColor color) {
  // The node owns its geometry, so setting a new one deletes the old.
  node->setGeometry(geometryOf(path, fill, lineWidth));
  // The cast holds only for nodes with a flat colour material, as shapeNode makes them.
  static_cast<QSGFlatColorMaterial*>(node->material())->setColor(color);
  node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
}

QImage text(const QString& text, QFont font, double pixelSize, QColor color, double width, double height) {
  QImage image(int(std::ceil(width * 2)), int(std::ceil(height * 2)), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(2, 2);
  font.setPixelSize(int(pixelSize));
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRectF(0, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
  painter.end();
  return image;
}

double monotonicSeconds() {
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return double(clock.nsecsElapsed()) / 1e9;
}

}  // namespace Corvane::SceneShapes
