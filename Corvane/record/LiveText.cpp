/*
 * Draws a number as text into a texture and redraws it only when needed. Values arrive from
 * setValue() while stopped, or from read() at each frame while running, and both end in show(),
 * which filters out repeats. A changed text, style or size sets dirty_ and requests an update;
 * updatePaintNode() then paints the image again and clears the flag.
 */
#include "LiveText.hpp"

#include "RecordLooks.hpp"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace Corvane {

LiveText::LiveText(QQuickItem* parent) : FrameItem(parent) {
  setFlag(ItemHasContents, true);
  // FrameItem starts out running. Stopping it before the connection below exists means the first
  // show() is the explicit one on the next line.
  setRunning(false);
  show(value_);
  // Stopped: the value it was given.
  connect(this, &FrameItem::runningChanged, this, [this] {
    if (!running()) show(value_);
  });
}

void LiveText::setSource(QObject* source) {
  if (source_ == source) return;
  source_ = source;
  // Cleared first so that an unknown property name leaves it invalid and read() falls back to the
  // stored value.
  meta_ = {};
  if (source_) {
    const int at = source_->metaObject()->indexOfProperty(property_.toUtf8().constData());
    if (at >= 0) meta_ = source_->metaObject()->property(at);
  }
  Q_EMIT sourceChanged();
}

void LiveText::setProperty(const QString& property) {
  if (property_ == property) return;
  property_ = property;
  QObject* source = source_;
  // Emptied so that setSource() does not return early on the same object and looks the new
  // property name up.
  source_ = nullptr;
  setSource(source);
}

void LiveText::setValue(qint64 value) {
  if (value_ != value) {
    value_ = value;
    Q_EMIT valueChanged();
  }
  if (!running()) show(value_);
}

void LiveText::setFormat(const QString& format) {
  if (format_ == format) return;
  format_ = format;
  Q_EMIT formatChanged();
  if (shown_) {
    const qint64 was = *shown_;
    // Without the reset, show() would see the same value and keep the text in the old format.
    shown_.reset();
    show(was);
  }
}

void LiveText::setFont(const QFont& font) {
  if (font_ == font) return;
  font_ = font;
  restyle();
}

void LiveText::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  restyle();
}

void LiveText::setAlignment(int alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  restyle();
}

void LiveText::restyle() {
  dirty_ = true;
  Q_EMIT styleChanged();
  update();
}

QString LiveText::formatted(const QString& format, qint64 value) {
  if (format == u"clock") return RecordLooks::transportClock(value);
  if (format == u"precise") {
    // One tenth of a second is 4800 units: 3,000,000 gives 625 tenths, shown as 1:02.5. Negative
    // values count as 0.
    const qint64 tenths = std::max<qint64>(value, 0) / 4800;
    return QStringLiteral("%1:%2.%3").arg(tenths / 600).arg(tenths / 10 % 60, 2, 10, QChar(u'0')).arg(tenths % 10);
  }
  return QString::number(value);
}

qint64 LiveText::read() {
  ++reads_;
  if (!source_ || !meta_.isValid()) return value_;
  return meta_.read(source_).toLongLong();
}

void LiveText::show(qint64 value) {
  if (shown_ == value) return;
  shown_ = value;
  ++formats_;
  QString text = formatted(format_, value);
  // Different values often give the same text, such as two within one tenth, and then nothing is
  // repainted.
  if (text == text_) return;
  text_ = std::move(text);
  dirty_ = true;
  Q_EMIT textChanged();
  update();
}

void LiveText::began() { show(read()); }

void LiveText::frame(double) { show(read()); }

void LiveText::geometryChange(const QRectF& now, const QRectF& before) {
  FrameItem::geometryChange(now, before);
  if (now.size() != before.size()) {
    dirty_ = true;
    update();
  }
}

QSGNode* LiveText::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<QSGImageNode*>(old);
  if (width() <= 0 || height() <= 0) {
    delete node;
    return nullptr;
  }
  if (!node) {
    node = window()->createImageNode();
    // The node deletes its old texture when a new one is set, so repainting does not pile up
    // textures.
    node->setOwnsTexture(true);
    dirty_ = true;
  }
  if (dirty_) {
    const qreal ratio = window()->effectiveDevicePixelRatio();
    QImage image(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in item units while the image holds device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.setFont(font_);
      painter.setPen(color_);
      painter.drawText(QRectF(0, 0, width(), height()), alignment_ | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }
    node->setTexture(window()->createTextureFromImage(image));
    dirty_ = false;
  }
  node->setRect(QRectF(0, 0, width(), height()));
  return node;
}

}  // namespace Corvane

#include "moc_LiveText.cpp"
