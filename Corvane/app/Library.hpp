#pragma once

#include "LibrarySummary.hpp"
#include "StudioSetup.hpp"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace Corvane {

class SoundLibrary;

// The episode library over the episodes folder: its state and rows, newest first. Reading the
// episode packages comes with the library screens; until then a refresh publishes the rows held.
class Library : public QObject {
  Q_OBJECT
 public:
  enum class State { loading, loaded, failed };

  Library(QString folder, State state, StudioSetup* setup, SoundLibrary* sounds, QObject* parent = nullptr);

  const QString& folder() const { return folder_; }
  State state() const { return state_; }
  // The loaded rows; none while loading or failed.
  QList<LibrarySummary> rows() const;
  // The loaded rows the show holds, in library order.
  QList<LibrarySummary> episodes(const StudioSetup::Show& show) const;
  StudioSetup* setup() const { return setup_; }
  SoundLibrary* sounds() const { return sounds_; }

  QCoro::Task<> refresh();
  void publish(State state, QList<LibrarySummary> rows = {});

 Q_SIGNALS:
  void stateChanged();

 private:
  QString folder_;
  State state_;
  QList<LibrarySummary> rows_;
  StudioSetup* setup_;
  SoundLibrary* sounds_;
};

}  // namespace Corvane
