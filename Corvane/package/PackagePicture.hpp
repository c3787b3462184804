#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A decoded picture drawn fitted inside the item (aspect kept), standing on its bottom edge:
// the cut-out photo's thumbnail.
class PackagePicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QImage image READ image WRITE setImage RESET resetImage NOTIFY imageChanged)
 public:
  explicit PackagePicture(QQuickItem* parent = nullptr);
  const QImage& image() const { return image_; }
  void setImage(const QImage& image);
  void resetImage() { setImage(QImage()); }
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void imageChanged();

 private:
  QImage image_;
};

}  // namespace Corvane
