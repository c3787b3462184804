/*
 * Composes the preview picture at full size and paints it scaled into the item. paint() asks
 * frame() for the picture, and frame() reads the look, art, captions, bars and progress from the
 * scene, redraws the layers whose keys differ and has the writer lay them together. The scene's
 * changed signal drops the kept look, while frameChanged just asks for a repaint, so the look is
 * not read again for each step of the playing.
 */
#include "ScenePhone.hpp"

#include "ClipBase.hpp"
#include "ClipColumn.hpp"
#include "ClipWriter.hpp"

#include <QPainter>
#include <QPainterPath>

namespace Corvane {

using VezuveVor::Moment;

ScenePhone::ScenePhone(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // The item takes no clicks, so they reach whatever lies beneath it.
  setAcceptedMouseButtons(Qt::NoButton);
}

void ScenePhone::setScene(SceneData* scene) {
  if (scene_ == scene) return;
  if (scene_) disconnect(scene_, nullptr, this, nullptr);
  scene_ = scene;
  look_.reset();
  if (scene_) {
    connect(scene_, &SceneData::changed, this, [this] {
      look_.reset();
      update();
    });
    connect(scene_, &SceneData::frameChanged, this, [this] { update(); });
  }
  update();
  Q_EMIT sceneChanged();
}

void ScenePhone::setOutline(QColor colour) {
  if (outline_ == colour) return;
  outline_ = colour;
  update();
  Q_EMIT outlineChanged();
}

void ScenePhone::setRadius(double radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  update();
  Q_EMIT radiusChanged();
}

QImage ScenePhone::frame() {
  if (frame_.isNull()) frame_ = QImage(layout_.width, layout_.height, QImage::Format_ARGB32_Premultiplied);
  frame_.fill(Qt::black);
  if (!scene_) return frame_;
  if (!look_) look_ = scene_->frameLook();
  ClipRender::Look look = *look_;
  // Set on the local copy, so the kept look_ stays as it was read while the art changes.
  if (auto art = scene_->currentArt()) look.sceneArt = std::move(art);  // follows the line and the playing
  const Moment::Behind behind = scene_->behind();

  // Pictures are compared by cache key, not by pixels, and a missing one counts as 0. A new field
  // of the look that alters the still must join this key, or the old still would stay.
  const StillKey still{int(behind), look.sceneArt ? look.sceneArt->cacheKey() : 0, look.photo ? look.photo->cacheKey() : 0,
                       look.artwork ? look.artwork->cacheKey() : 0, int(look.palette), int(look.font), look.title,
                       look.show, look.number, look.captionScale};
  if (stillKey_ != still) {
    still_ = ClipBase{layout_, look, behind}.render();
    stillKey_ = still;
  }
  const auto shown = scene_->shown();
  // No caption at all is kept apart from an empty list of words.
  ColumnKey column{shown ? std::optional(shown->words) : std::nullopt, shown ? shown->lit : 0, look.captionScale,
                   int(look.palette), int(look.font)};
  if (columnKey_ != column) {
    std::optional<std::vector<QString>> words;
    if (shown) {
      words.emplace();
      for (const auto& word : shown->words) words->push_back(QString::fromStdString(word));
    }
    column_ = ClipColumn{layout_, look, words, shown ? shown->lit : 0}.render();
    columnKey_ = std::move(column);
    ++columnDraws_;
    Q_EMIT columnDrawsChanged();
  }
  ClipWriter::Drawing drawing{layout_, still_};
  drawing.waveform = behind == Moment::Behind::waveform;
  drawing.ink = ClipRender::ink(look.palette);
  ClipWriter::Layers layers;
  layers.column = &column_;
  if (behind == Moment::Behind::waveform) layers.bars = scene_->bars();
  layers.progress = scene_->progress();
  ClipWriter::draw(frame_, drawing, layers);
  return frame_;
}

bool ScenePhone::saveFrame(const QString& file) { return frame().save(file); }

void ScenePhone::paint(QPainter* painter) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath shape;
  shape.addRoundedRect(box, radius_, radius_);
  painter->save();
  painter->setClipPath(shape);
  // The width alone sets the scale: an item 270 wide gives 0.25 and a picture 480 high. What
  // reaches below the item is clipped.
  const double scale = width() / double(layout_.width);
  painter->drawImage(QRectF(0, 0, width(), double(layout_.height) * scale), frame());
  painter->restore();
  if (outline_.alpha() > 0) {
    // A pen 1 wide covers half on either side of its path, so the inset of 0.5 keeps the outline
    // within the item.
    QPainterPath inner;
    inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
    painter->setPen(QPen(outline_, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(inner);
  }
}

}  // namespace Corvane
