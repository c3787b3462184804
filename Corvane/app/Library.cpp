/*
 * Keeps the library's rows together with their state and hands rows out only while loaded. Changes
 * go through publish, which sets both before it emits stateChanged, so listeners see them agree.
 */
#include "Library.hpp"

#include <QDir>
#include <QFileInfo>

namespace Corvane {

Library::Library(QString folder, State state, StudioSetup* setup, SoundLibrary* sounds, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), state_(state), setup_(setup), sounds_(sounds) {}

QList<LibrarySummary> Library::rows() const { return state_ == State::loaded ? rows_ : QList<LibrarySummary>{}; }

QList<LibrarySummary> Library::episodes(const StudioSetup::Show& show) const {
  QList<LibrarySummary> held;
  if (!setup_) return held;
  // cleanPath drops a trailing slash, which would leave fileName empty: /a/Pilot/ is looked up as
  // Pilot.
  for (const auto& row : rows())
    if (setup_->holds(QFileInfo(QDir::cleanPath(row.url.toLocalFile())).fileName(), show)) held.append(row);
  return held;
}

QCoro::Task<> Library::refresh() {
  publish(State::loaded, rows_);
  co_return;
}

void Library::publish(State state, QList<LibrarySummary> rows) {
  state_ = state;
  rows_ = std::move(rows);
  Q_EMIT stateChanged();
}

}  // namespace Corvane
