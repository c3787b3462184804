#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

class AppRouter;
class Library;
class StudioSetup;

// The header of the sidebar: the current show's badge, name and a line of its cadence and
// episode count, and the menu of every show under it. Everything is read afresh from the show
// store and the library; only whether the menu is open is its own, and any route closes it.
class ShowSwitcherData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(QObject* library READ library WRITE setLibrary NOTIFY changed)
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(QString initials READ initials NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString showLine READ showLine NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(QString newShow READ newShow CONSTANT)
  Q_PROPERTY(QString hint READ hint CONSTANT)
 public:
  explicit ShowSwitcherData(QObject* parent = nullptr);

  QObject* router() const;
  void setRouter(QObject* router);
  QObject* library() const;
  void setLibrary(QObject* library);

  bool open() const { return open_; }
  QString initials() const;
  QString name() const;
  // "Weekly · 12 episodes", or the count alone without a cadence; empty while the library is
  // being read.
  QString showLine() const;
  // One row per show in stored order: id, name, current, and the count of the others (empty while
  // the library is being read).
  QVariantList rows() const;
  // What the show store has to tell (a damaged file kept aside, a failed save).
  QString problem() const;
  static QString newShow();
  static QString hint();

  Q_INVOKABLE void toggle();
  // Closes the menu (Escape, or going anywhere through the router).
  Q_INVOKABLE void close();
  // Makes the show current and goes home, closing the menu.
  Q_INVOKABLE void choose(const QString& id);
  // Closes the menu and opens the onboarding card for a new show.
  Q_INVOKABLE void add();

 Q_SIGNALS:
  void changed();

 private:
  StudioSetup* setup() const;
  int count(const QString& showId) const;

  QPointer<AppRouter> router_;
  QPointer<Library> library_;
  QPointer<StudioSetup> watched_;
  bool open_ = false;
};

}  // namespace Corvane
