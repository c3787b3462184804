#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// What assistive technology reads of a field that hides what is typed (a password): its name,
// and bullets in place of its text. Qt Quick 6.4 gives such a field no accessible name at all and
// reads its typed text, in the clear, as its value; this stands in for the field's accessible
// object. In QML, beside the field:
//   SecretField { field: passwordField; name: "Password" }
class SecretField : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
 public:
  using QObject::QObject;

  QQuickItem* field() const { return field_; }
  void setField(QQuickItem* field);
  const QString& name() const { return name_; }
  void setName(const QString& name);

 Q_SIGNALS:
  void fieldChanged();
  void nameChanged();

 private:
  QPointer<QQuickItem> field_;
  QString name_;
};

}  // namespace Corvane
