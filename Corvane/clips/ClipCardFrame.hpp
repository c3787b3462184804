#pragma once

#include <QFont>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A clip card's preview: the palette's ground, the length chip, the opening words (at most four
// lines, in the brand's font as the rendered captions are) and the two capsules under them, drawn
// with the clip layers' palette and text routines so that it matches the rendered video. The
// border (picked or not) is the card's.
class ClipCardFrame : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString palette READ palette WRITE setPalette NOTIFY changed)
  Q_PROPERTY(QString length READ length WRITE setLength NOTIFY changed)
  Q_PROPERTY(QString hook READ hook WRITE setHook NOTIFY changed)
  // The brand font's raw value ("Fraunces"); one not known draws in the design typeface.
  Q_PROPERTY(QString font READ font WRITE setFont NOTIFY changed)
 public:
  explicit ClipCardFrame(QQuickItem* parent = nullptr);

  const QString& palette() const { return palette_; }
  void setPalette(const QString& palette);
  const QString& length() const { return length_; }
  void setLength(const QString& length);
  const QString& hook() const { return hook_; }
  void setHook(const QString& hook);
  const QString& font() const { return font_; }
  void setFont(const QString& font);
  // The hook's font for a brand font's raw value.
  static QFont hookFont(const QString& font);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  void store(QString& field, const QString& value);

  QString palette_ = QStringLiteral("midnight");
  QString length_;
  QString hook_;
  QString font_;
};

}  // namespace Corvane
