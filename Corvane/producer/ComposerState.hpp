#pragma once

#include "ProducerData.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Corvane {



// The composer's behaviour, so that tests reach it: the button sends or stops by how it was
// last drawn, Return always sends, text put into the draft from elsewhere asks for the focus,
// and an emptied draft forgets the typing history of the composer's own field.
class ComposerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::ProducerData* producer READ producer WRITE setProducer NOTIFY producerChanged)
  // The composer's text field (a TextEdit): whose typing history is forgotten.
  Q_PROPERTY(QObject* field READ field WRITE setField NOTIFY fieldChanged)
  Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
  Q_PROPERTY(bool working READ working NOTIFY workingChanged)
  Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY workingChanged)
  Q_PROPERTY(QString buttonIcon READ buttonIcon NOTIFY workingChanged)
 public:
  explicit ComposerState(QObject* parent = nullptr);

  ProducerData* producer() const { return producer_; }
  void setProducer(ProducerData* producer);
  QObject* field() const { return field_; }
  void setField(QObject* field);
  bool focused() const { return focused_; }
  void setFocused(bool focused);

  // A turn runs for the thread on show.
  bool working() const { return working_; }
  QString buttonLabel() const;
  QString buttonIcon() const;

  // The button: stop as drawn stopping, else send the draft.
  Q_INVOKABLE void press();
  // Return in the field: always sends.
  Q_INVOKABLE void submit();

 Q_SIGNALS:
  void producerChanged();
  void fieldChanged();
  void focusedChanged();
  void workingChanged();
  // The draft was filled from elsewhere while the field did not have the focus.
  void focusWanted();

 private:
  void followWorking();
  void followDraft();
  void forgetTyping();

  QPointer<ProducerData> producer_;
  QPointer<QObject> field_;
  bool focused_ = false;
  bool working_ = false;
  QString draft_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace Corvane
