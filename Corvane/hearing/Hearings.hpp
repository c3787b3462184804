#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace Corvane {

// The episodes being heard now on this computer and those brought in to be heard, by package
// folder, for every view that shows it (the sidebar's rows, the home cards). The transcription
// job says when it starts and ends, the open episode while takes of it are heard on their own
// (what a stop left, the rest of an interrupted take); the new-episode page asks for an episode it
// just made.
// Main thread only.
class Hearings : public QObject {
  Q_OBJECT
 public:
  static Hearings& shared();

  bool heard(const QString& package) const {
    const QString folder = key(package);
    return heard_.contains(folder) || takes_.contains(folder);
  }
  // The transcription job works, or no longer.
  void setHeard(const QString& package, bool heard);
  // Takes of the episode are heard on their own, or no longer.
  void setTakesHeard(const QString& package, bool heard);

  // A recording was just brought into the episode: the job hears it when it next begins.
  void ask(const QString& package) { asked_.insert(key(package)); }
  // Whether the episode was asked for, and no longer.
  bool take(const QString& package) { return asked_.remove(key(package)); }

  // A package folder as every caller names it: absolute, cleaned, without a trailing separator.
  static QString key(const QString& package);

 Q_SIGNALS:
  void changed();

 private:
  void set(QSet<QString>& in, const QString& package, bool heard);

  QSet<QString> heard_;
  QSet<QString> takes_;
  QSet<QString> asked_;
};

}  // namespace Corvane
