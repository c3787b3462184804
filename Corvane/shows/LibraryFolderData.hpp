#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

class AppRouter;
class StudioSetup;

// The card the welcome shows first where the library folder can be neither opened nor made, in
// place of any card that would set up a show it could not keep: it says so and offers to choose
// another folder, which the show store then moves to and remembers.
class LibraryFolderData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  explicit LibraryFolderData(QObject* parent = nullptr);

  QObject* router() const;
  void setRouter(QObject* router);
  // Whether the show store's library folder can be neither opened nor made: the card shows.
  bool unavailable() const;
  // Said once a chosen folder could not be used either; gone with the next choice.
  const QString& problem() const { return problem_; }
  static QVariantMap texts();

  // What the folder chooser answered: its first folder becomes the library folder where it can be
  // opened or made; else the problem says so and nothing changes. Nothing chosen changes nothing.
  Q_INVOKABLE void choose(const QList<QUrl>& folders);

 Q_SIGNALS:
  void changed();

 private:
  StudioSetup* setup() const;
  void setProblem(QString problem);

  QPointer<AppRouter> router_;
  QString problem_;
};

}  // namespace Corvane
