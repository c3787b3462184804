#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The research form's fixed texts as its views read them (QML singleton `ResearchFormTexts`).
class ResearchFormTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  using QObject::QObject;
  static QVariantMap texts();
};

}  // namespace Corvane
