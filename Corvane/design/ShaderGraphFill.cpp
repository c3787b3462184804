/*
 * Holds the inputs of a multi-pass effect as a Qt Quick item and packs them into a frame for its
 * renderer. Setters store a value, emit its signal and call update(); the renderer then calls
 * frame() while synchronizing. Graph and values also go through refresh(), because together they
 * decide whether the graph is refused. Errors reach reportError() from two sides: refusals from
 * refresh(), and drawing failures from the renderer.
 */
#include "ShaderGraphFill.hpp"

#include "ShaderGraphRenderer.hpp"
#include "ShaderImage.hpp"
#include "ShaderSizing.hpp"
#include "Theme.hpp"

#include <QColor>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVector2D>
#include <QVector3D>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace Corvane {

ShaderGraphFill::ShaderGraphFill(QQuickItem* parent) : QQuickFramebufferObject(parent) {
  setTextureFollowsItemSize(true);
  setMirrorVertically(true);
  // Images may be drawn for the appearance (tinted symbols, say): read again when it changes.
  connect(Theme::shared(), &Theme::darkChanged, this, &ShaderGraphFill::loadImage);
}

void ShaderGraphFill::componentComplete() {
  QQuickFramebufferObject::componentComplete();
  loadImage();
}

void ShaderGraphFill::loadImage() {
  // QML assigns properties before the item is complete; waiting means the image is loaded once,
  // from componentComplete(), when the other initial properties are set.
  if (!isComponentComplete()) return;
  picture_ = image_.isEmpty() ? QImage() : ShaderImage::load(image_, qmlEngine(this));
  update();
}

void ShaderGraphFill::setImage(const QUrl& image) {
  if (image == image_) return;
  image_ = image;
  Q_EMIT imageChanged();
  loadImage();
}

// Qt Quick calls this on the render thread and owns the returned renderer.
QQuickFramebufferObject::Renderer* ShaderGraphFill::createRenderer() const { return new ShaderGraphRenderer; }

ShaderGraph ShaderGraphFill::graphFrom(const QVariantMap& description) {
  ShaderGraph graph;
  graph.vertex = description.value(u"vertex"_s, u"graphVertex"_s).toString();
  graph.fragment = description.value(u"fragment"_s).toString();
  graph.rate = description.value(u"rate"_s, 60).toDouble();
  // The default of 41 slots leaves no room for values, so a description used with any must raise
  // it.
  graph.uniformSlots = description.value(u"slots"_s, ShaderGraph::firstValueSlot).toInt();
  for (const QVariant& item : description.value(u"passes"_s).toList()) {
    const QVariantMap p = item.toMap();
    ShaderPass pass;
    pass.function = p.value(u"function"_s).toString();
    const QVariantList texels = p.value(u"texels"_s).toList();
    // Exactly two entries make a fixed size, each at least 1, so [0, 64] becomes 1 × 64. Any other
    // count falls back to the scale factor.
    if (texels.size() == 2)
      pass.size = QSize(std::max(1, texels[0].toInt()), std::max(1, texels[1].toInt()));
    else
      pass.size = p.value(u"scale"_s, 1.0).toDouble();
    pass.state = p.value(u"state"_s).toBool();
    pass.everyStep = p.value(u"everyStep"_s).toBool();
    graph.passes.push_back(pass);
  }
  return graph;
}

std::vector<ShaderValue> ShaderGraphFill::valuesFrom(const QVariantList& values) {
  std::vector<ShaderValue> out;
  for (const QVariant& v : values) {
    switch (v.typeId()) {
      case QMetaType::QVector2D:
        out.emplace_back(v.value<QVector2D>());
        break;
      case QMetaType::QVector3D:
        out.emplace_back(v.value<QVector3D>());
        break;
      case QMetaType::QVector4D:
        out.emplace_back(v.value<QVector4D>());
        break;
      case QMetaType::QColor:
        out.emplace_back(v.value<QColor>());
        break;
      default:
        // Every other type is read as a number, and what does not convert becomes 0. It still
        // takes its place, so later values keep their positions.
        out.emplace_back(float(v.toDouble()));
        break;
    }
  }
  return out;
}

std::optional<ShaderGraphFrame> ShaderGraphFill::frame() const {
  const auto values = valuesFrom(values_);
  // The same check as in refresh(); here it only withholds the frame, and the reason has already
  // been reported there.
  if (graph_.refusal(values.size())) return std::nullopt;
  const double scale = window() ? window()->effectiveDevicePixelRatio() : 1;
  const auto sizing = ShaderSizing::of(width(), height(), scale, resolution_);
  ShaderGraphFrame frame;
  frame.graph = graph_;
  frame.values = values;
  frame.period = period_;
  frame.time = time_;
  frame.moving = moving_;
  frame.touch.at = pointer_;
  for (const QVariant& f : trail_) frame.touch.trail.push_back(f.toFloat());
  frame.size = QSizeF(width(), height());
  frame.px = sizing.px;
  frame.k = sizing.k;
  frame.pad = pad_;
  frame.picture = picture_;
  frame.image = picture_.size();
  // The output size follows the window's pixel ratio, taken as at least 1, and not resolution_,
  // which only enters through the sizing above.
  frame.pixels =
      QSize(ShaderSizing::snap(width(), std::max(scale, 1.0)), ShaderSizing::snap(height(), std::max(scale, 1.0)));
  return frame;
}

void ShaderGraphFill::reportError(const QString& error) {
  // The renderer reports at each synchronization with a frame, so dropping repeats keeps one
  // lasting error from being printed and signalled every time.
  if (error == error_) return;
  error_ = error;
  if (!error.isEmpty())
    std::printf("ShaderGraphFill: %s cannot draw: %s\n", qPrintable(graph_.fragment), qPrintable(error));
  Q_EMIT errorChanged();
}

void ShaderGraphFill::refresh() {
  const auto refusal = graph_.refusal(valuesFrom(values_).size());
  // An accepted graph reports an empty string, which clears an earlier refusal.
  reportError(refusal.value_or(QString()));
  update();
}

void ShaderGraphFill::setGraph(const QVariantMap& description) {
  // Both forms are replaced before the signal, so a handler that reads the graph or calls frame()
  // gets the new one.
  description_ = description;
  graph_ = graphFrom(description);
  Q_EMIT graphChanged();
  refresh();
}

void ShaderGraphFill::setValues(const QVariantList& values) {
  values_ = values;
  Q_EMIT valuesChanged();
  refresh();
}

void ShaderGraphFill::setTime(double time) { change(time_, time, &ShaderGraphFill::timeChanged); }

void ShaderGraphFill::setMoving(bool moving) { change(moving_, moving, &ShaderGraphFill::movingChanged); }

void ShaderGraphFill::setPeriod(double period) { change(period_, period, &ShaderGraphFill::periodChanged); }

void ShaderGraphFill::setPad(double pad) { change(pad_, pad, &ShaderGraphFill::padChanged); }

void ShaderGraphFill::setResolution(double resolution) {
  change(resolution_, resolution, &ShaderGraphFill::resolutionChanged);
}

void ShaderGraphFill::setPointer(const QVector4D& pointer) {
  change(pointer_, pointer, &ShaderGraphFill::pointerChanged);
}

void ShaderGraphFill::setTrail(const QVariantList& trail) {
  // Unlike the setters built on change(), this does not compare: each assignment signals and
  // redraws, even with an equal list.
  trail_ = trail;
  Q_EMIT pointerChanged();
  update();
}

}  // namespace Corvane

#include "moc_ShaderGraphFill.cpp"
