#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

class AppRouter;
class StudioSetup;

// The show onboarding card, the one place where a show is made: who is on it and what it is
// called. Its state lives with the card and starts afresh each time the card is shown.
class ShowChoiceData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(int choice READ choice NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(bool submitted READ submitted NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  explicit ShowChoiceData(QObject* parent = nullptr);

  QObject* router() const;
  void setRouter(QObject* router);
  int choice() const { return choice_; }
  const QString& name() const { return name_; }
  void setName(const QString& name);
  bool submitted() const { return submitted_; }
  // "Name your show" once Continue was pressed while the trimmed name is empty.
  QString nameError() const;
  // Only when a show exists already can the card be left without making one.
  bool canCancel() const;
  // The kinds of show, in order: people, title, description, icon, tag.
  static QVariantList rows();
  static QVariantMap texts();

  Q_INVOKABLE void choose(int people);
  // Continue (and Return in the name field): makes the show and goes on to the sound check.
  Q_INVOKABLE void next();
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void changed();

 private:
  StudioSetup* setup() const;

  QPointer<AppRouter> router_;
  int choice_ = 0;
  QString name_;
  bool submitted_ = false;
};

}  // namespace Corvane
