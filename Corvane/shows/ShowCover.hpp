#pragma once

#include "ShowCoverLook.hpp"
#include "ShowCoverPainter.hpp"

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The square cover of a show or one of its episodes on screen, drawn by `ShowCoverPainter`
// over its measures `look`: the palette's gradient, optional artwork behind everything, an
// optional photo standing in the lower right corner, and the words. Its side is `size`.
class ShowCover : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QString show READ show WRITE setShow NOTIFY changed)
  Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
  Q_PROPERTY(QString palette READ palette WRITE setPalette NOTIFY changed)
  Q_PROPERTY(int font READ font WRITE setFont NOTIFY changed)
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
  Q_PROPERTY(QImage photo READ photo WRITE setPhoto NOTIFY changed)
  Q_PROPERTY(QImage artwork READ artwork WRITE setArtwork NOTIFY changed)
  Q_PROPERTY(bool rounded READ rounded WRITE setRounded NOTIFY changed)
  Q_PROPERTY(QVariantList bars READ bars WRITE setBars NOTIFY changed)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
  Q_PROPERTY(ShowCoverLook* look READ look CONSTANT)
 public:
  explicit ShowCover(QQuickItem* parent = nullptr);

  const QString& title() const { return picture_.title; }
  void setTitle(const QString& title);
  const QString& show() const { return picture_.show; }
  void setShow(const QString& show);
  const QString& number() const { return picture_.number; }
  void setNumber(const QString& number);
  QString palette() const { return look_.palette(); }
  void setPalette(const QString& palette);
  int font() const { return look_.font(); }
  void setFont(int font);
  double size() const { return look_.size(); }
  void setSize(double size);
  const QImage& photo() const { return picture_.photo; }
  void setPhoto(const QImage& photo);
  const QImage& artwork() const { return picture_.artwork; }
  void setArtwork(const QImage& artwork);
  bool rounded() const { return look_.rounded(); }
  void setRounded(bool rounded);
  QVariantList bars() const;
  void setBars(const QVariantList& bars);
  // The appearance it is drawn in (the artwork's scrim differs); the studio's by default.
  bool dark() const { return dark_; }
  void setDark(bool dark);
  ShowCoverLook* look() { return &look_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  void redraw();

  ShowCoverPicture picture_;
  ShowCoverLook look_;
  bool dark_ = false;
  bool darkSet_ = false;
};

}  // namespace Corvane
