#pragma once

#include "FrameItem.hpp"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A one-line text that follows a fast-changing number without re-evaluating any binding per
// frame: while running (and visible in a window) it reads `property` of `source` at every display
// frame and draws the text anew only when the value changed; otherwise it shows `value`. The
// text is drawn into an image node. Formats: "clock" (whole seconds as hh:mm:ss), "precise"
// (m:ss.t), "plain" (the number).
class LiveText : public FrameItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(QString property READ property WRITE setProperty NOTIFY sourceChanged)
  Q_PROPERTY(qint64 value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY formatChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY styleChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
  Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY styleChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  // How often it read its source and formatted a value (tests count them; not notified).
  Q_PROPERTY(int reads READ reads)
  Q_PROPERTY(int formats READ formats)
 public:
  explicit LiveText(QQuickItem* parent = nullptr);

  QObject* source() const { return source_; }
  void setSource(QObject* source);
  const QString& property() const { return property_; }
  void setProperty(const QString& property);
  qint64 value() const { return value_; }
  void setValue(qint64 value);
  const QString& format() const { return format_; }
  void setFormat(const QString& format);
  const QFont& font() const { return font_; }
  void setFont(const QFont& font);
  const QColor& color() const { return color_; }
  void setColor(const QColor& color);
  int alignment() const { return alignment_; }
  void setAlignment(int alignment);
  const QString& text() const { return text_; }
  int reads() const { return reads_; }
  int formats() const { return formats_; }

  static QString formatted(const QString& format, qint64 value);

 Q_SIGNALS:
  void sourceChanged();
  void valueChanged();
  void formatChanged();
  void styleChanged();
  void textChanged();

 protected:
  void frame(double at) override;
  void began() override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  void show(qint64 value);
  qint64 read();
  void restyle();

  QPointer<QObject> source_;
  QString property_;
  QMetaProperty meta_;
  qint64 value_ = 0;
  QString format_ = QStringLiteral("plain");
  QFont font_;
  QColor color_ = Qt::black;
  int alignment_ = Qt::AlignLeft;
  std::optional<qint64> shown_;
  QString text_;
  bool dirty_ = true;
  int reads_ = 0;
  int formats_ = 0;
};

}  // namespace Corvane
