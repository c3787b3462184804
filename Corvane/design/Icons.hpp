#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// The icon vocabulary for views: the image source of an icon id in a colour and weight, or the
// empty text for ids that draw nothing. Registers the icon image provider with its engine.
class Icons : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static Icons* create(QQmlEngine* engine, QJSEngine*);
  static void install(QQmlEngine* engine);

  Q_INVOKABLE QString source(const QString& iconId, const QColor& colour, int weight) const;
  Q_INVOKABLE QStringList ids() const;

 private:
  explicit Icons(QObject* parent = nullptr);
};

}  // namespace Corvane
