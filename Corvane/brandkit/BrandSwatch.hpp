#pragma once

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A palette swatch of the brand kit: a small cover in the palette with no texts, the sample
// waveform and no photo, drawn in the studio's appearance.
class BrandSwatch : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString palette READ palette WRITE setPalette NOTIFY changed)
  Q_PROPERTY(QVariantList bars READ bars WRITE setBars NOTIFY changed)
 public:
  explicit BrandSwatch(QQuickItem* parent = nullptr);
  const QString& palette() const { return palette_; }
  void setPalette(const QString& palette);
  const QVariantList& bars() const { return bars_; }
  void setBars(const QVariantList& bars);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  QString palette_ = QStringLiteral("midnight");
  QVariantList bars_;
};

}  // namespace Corvane
