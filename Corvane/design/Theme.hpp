#pragma once

#include "Appearance.hpp"

#include <QColor>
#include <QObject>
#include <QQmlPropertyMap>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// The design colours for views: `Theme.colors.<set>` for every colour set in the current
// appearance (light or dark), and the text form of tokens through `design()`.
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(QQmlPropertyMap* colors READ colors CONSTANT)

 public:
  static Theme* shared();
  static Theme* create(QQmlEngine*, QJSEngine*);

  bool dark() const { return appearance_ == Appearance::dark; }
  void setDark(bool dark);
  Appearance appearance() const { return appearance_; }
  QQmlPropertyMap* colors() { return &colors_; }

  // A "$token", "$system.name" or literal colour; unknown ones are transparent.
  Q_INVOKABLE QColor design(const QString& token) const;
  // The background, icon and text colours of a tag of that tone ("neutral", "accent", ...) in
  // the dark or light appearance (views pass `Theme.dark`, so they follow it).
  Q_INVOKABLE QVariantMap toneColors(const QString& tone, bool dark) const;
  Q_INVOKABLE QStringList toneNames() const;
  Q_INVOKABLE QStringList colorNames() const;
  // The filled fraction of a progress bar: none or not finite counts as 0, clamped to 0...1.
  Q_INVOKABLE static double trackedFraction(const QVariant& value);

 Q_SIGNALS:
  void darkChanged();

 private:
  explicit Theme(QObject* parent = nullptr);
  void fill();
  Appearance appearance_ = Appearance::dark;
  QQmlPropertyMap colors_;
};

}  // namespace Corvane
