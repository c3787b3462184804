#include "Library.hpp"

#include "StudioSetup.hpp"

namespace Corvane {

Library::Library(QString folder, State state, StudioSetup* setup, SoundLibrary* sounds, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), state_(state), setup_(setup), sounds_(sounds) {}

QList<LibrarySummary> Library::rows() const { return state_ == State::loaded ? rows_ : QList<LibrarySummary>{}; }

QList<LibrarySummary> Library::episodes(const StudioShow& show) const {
  QList<LibrarySummary> held;
  for (const auto& row : rows())
    if (StudioSetup::holds(row.url, show)) held.append(row);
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
