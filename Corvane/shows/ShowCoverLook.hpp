#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The measures of a show cover at one size: every one a fixed fraction of the side, so one
// description gives the same picture at every size. The view `ShowCover` binds to it.
class ShowCoverLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
  Q_PROPERTY(QString palette READ palette WRITE setPalette NOTIFY changed)
  Q_PROPERTY(bool artwork READ artwork WRITE setArtwork NOTIFY changed)
  Q_PROPERTY(bool rounded READ rounded WRITE setRounded NOTIFY changed)
  Q_PROPERTY(int font READ font WRITE setFont NOTIFY changed)
  Q_PROPERTY(double corner READ corner NOTIFY changed)
  Q_PROPERTY(double padding READ padding NOTIFY changed)
  Q_PROPERTY(double showSize READ showSize NOTIFY changed)
  Q_PROPERTY(double titleSize READ titleSize NOTIFY changed)
  Q_PROPERTY(double numberSize READ numberSize NOTIFY changed)
  Q_PROPERTY(double numberGap READ numberGap NOTIFY changed)
  Q_PROPERTY(double rowSpacing READ rowSpacing NOTIFY changed)
  Q_PROPERTY(double barGap READ barGap NOTIFY changed)
  Q_PROPERTY(double barWidth READ barWidth NOTIFY changed)
  Q_PROPERTY(double photoWidth READ photoWidth NOTIFY changed)
  Q_PROPERTY(double photoHeight READ photoHeight NOTIFY changed)
  Q_PROPERTY(double photoTrailing READ photoTrailing NOTIFY changed)
  Q_PROPERTY(QString ink READ ink NOTIFY changed)
  Q_PROPERTY(QString groundFrom READ groundFrom NOTIFY changed)
  Q_PROPERTY(QString groundTo READ groundTo NOTIFY changed)
  Q_PROPERTY(QString family READ family NOTIFY changed)
 public:
  using QObject::QObject;

  double size() const { return size_; }
  void setSize(double size);
  const QString& palette() const { return palette_; }
  void setPalette(const QString& palette);
  bool artwork() const { return artwork_; }
  void setArtwork(bool artwork);
  bool rounded() const { return rounded_; }
  void setRounded(bool rounded);
  int font() const { return font_; }
  void setFont(int font);

  double corner() const { return rounded_ ? 0.05 * size_ : 0; }
  double padding() const { return 0.08 * size_; }
  double showSize() const;
  double titleSize() const { return 0.118 * size_; }
  double numberSize() const { return showSize(); }
  double numberGap() const { return 0.05 * size_; }
  double rowSpacing() const { return 0.03 * size_; }
  double barGap() const { return 0.008 * size_; }
  double barWidth() const;
  Q_INVOKABLE double barHeight(double value) const;
  double photoWidth() const { return 0.5 * size_; }
  double photoHeight() const { return 0.56 * size_; }
  double photoTrailing() const { return 0.07 * size_; }
  // Colour tokens: the words, and the two ends of the palette's gradient.
  QString ink() const;
  QString groundFrom() const;
  QString groundTo() const;
  // The family the brand font is drawn under (registered first).
  QString family() const;

 Q_SIGNALS:
  void changed();

 private:
  double size_ = 0;
  QString palette_ = QStringLiteral("midnight");
  bool artwork_ = false;
  bool rounded_ = true;
  int font_ = 0;
};

}  // namespace Corvane
