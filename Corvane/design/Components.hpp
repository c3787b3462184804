#pragma once

#include <QObject>
#include <QRectF>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// What the shared views (buttons, chips, destination rows, form choices, glass) compute, for
// QML: metrics, colour set names, widths, accessibility readings and the glass arguments.
class Components : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static Components* create(QQmlEngine*, QJSEngine*);

  // {iconSize, gap, inset, height, titleStyle} of "small", "regular" or "large" (others: regular).
  Q_INVOKABLE static QVariantMap buttonMetrics(const QString& size);
  // {fill, content, border, borderWidth} as colour set names of a style (others: primary).
  Q_INVOKABLE static QVariantMap buttonColors(const QString& style);
  // The button's width under its width rule; offered < 0 means nothing is offered.
  Q_INVOKABLE static double buttonWidth(const QVariant& rootWidth, const QString& size, bool hasIcon, double titleWidth,
                                        double offered);
  Q_INVOKABLE static bool isEmail(const QString& text);
  // Whether (x, y) lies in the capsule of a w × h rectangle: the hit shape of pills.
  Q_INVOKABLE static bool inCapsule(double x, double y, double w, double h);
  // {name, value, selectable, selected}: value is "" when not read.
  Q_INVOKABLE static QVariantMap readAsOne(const QString& label, const QVariant& value, const QVariant& selected);
  // The five vectors of the glass shaders (place, bg, blue, teal, shape). radius < 0 is a
  // capsule; surface "" is the bare glass; light is the light space's rectangle in the glass's
  // own coordinates, or null outside one.
  Q_INVOKABLE static QVariantList glassArguments(double radius, const QString& surface, bool dark, double scale,
                                                 const QVariant& light, const QRectF& frameInLight, double width,
                                                 double height);

 private:
  using QObject::QObject;
};

}  // namespace Corvane
