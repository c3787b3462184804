#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace Corvane {

// The episodes being heard now on this computer and those brought in to be heard, by package
// folder, for every view that shows it (the sidebar's rows, the home cards). The transcription
// job says when it starts and ends; the new-episode page asks for an episode it just made.
// Main thread only.
class Hearings : public QObject {
  Q_OBJECT
 public:
  static Hearings& shared();

  bool heard(const QString& package) const { return heard_.contains(key(package)); }
  void setHeard(const QString& package, bool heard);

  // A recording was just brought into the episode: the job hears it when it next begins.
  void ask(const QString& package) { asked_.insert(key(package)); }
  // Whether the episode was asked for, and no longer.
  bool take(const QString& package) { return asked_.remove(key(package)); }

  // A package folder as every caller names it: absolute, cleaned, without a trailing separator.
  static QString key(const QString& package);

 Q_SIGNALS:
  void changed();

 private:
  QSet<QString> heard_;
  QSet<QString> asked_;
};

}  // namespace Corvane
