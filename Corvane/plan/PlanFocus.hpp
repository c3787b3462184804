#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

class PlanData;

// The keyboard focus of the part page, one field at a time: "title", "note", "point:<id>",
// "detail:<id>", "script", or empty when no field of the page has it. Whenever it leaves a field
// the plan stores what was typed at once (a plain store), so moving on never waits for the delay.
// The plan screen makes one; its fields follow `field` and report where the keyboard went.
class PlanFocus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* plan READ planObject WRITE setPlanObject NOTIFY planChanged)
  Q_PROPERTY(QString field READ field WRITE setField NOTIFY fieldChanged)
 public:
  explicit PlanFocus(QObject* parent = nullptr);

  QObject* planObject() const;
  void setPlanObject(QObject* plan);
  const QString& field() const { return field_; }
  void setField(const QString& field);
  // A field gave up the keyboard: the focus is cleared when it is still that field's.
  Q_INVOKABLE void release(const QString& field);

 Q_SIGNALS:
  void planChanged();
  void fieldChanged();

 private:
  QPointer<PlanData> plan_;
  QString field_;
};

}  // namespace Corvane
