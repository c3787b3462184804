/*
 * Keeps the rows of a library folder in step with the disk and with the episodes being edited.
 * refresh() scans in the background and publishes the result, while update() writes a single row
 * straight away; both end in set(), which alone changes the state after construction and emits
 * stateChanged. updated_ and updates_ number the rows written by update(), so that refresh() can
 * tell which of them are newer than its scan.
 */
#include "Library.hpp"

#include "Background.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace Corvane {

namespace {

std::int64_t systemNow() { return QDateTime::currentSecsSinceEpoch(); }

// Cleaning the path gives different spellings of one package the same key: "/a/b/" and "/a/b" both
// become "/a/b".
QString keyOf(const QUrl& url) { return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path()); }

}  // namespace

Library::Library(QString folder, State state, StudioSetup* setup, SoundLibrary* sounds, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      state_(state),
      setup_(setup),
      sounds_(sounds),
      clock_(systemNow),
      read_(state != State::loading) {
  if (setup_) connect(setup_, &StudioSetup::folderChanged, this, &Library::follow);
}

void Library::follow() {
  if (!setup_ || setup_->folder() == folder_) return;
  // Nothing of the folder left is shown for the new one, not even rows written meanwhile.
  folder_ = setup_->folder();
  updated_.clear();
  set(State::loading, {}, std::nullopt, false);
  QCoro::connect(refresh(), this, [] {});
}

QList<LibrarySummary> Library::rows() const { return state_ == State::loaded ? rows_ : QList<LibrarySummary>{}; }

void Library::publish(State state, QList<LibrarySummary> rows, std::optional<LibraryError> error) {
  set(state, std::move(rows), error, read_ || state != State::loading);
}

void Library::set(State state, QList<LibrarySummary> rows, std::optional<LibraryError> error, bool read) {
  // Rows exist only while loaded and an error only while failed. Clearing them before the
  // comparison keeps leftovers from counting as a change.
  if (state != State::loaded) rows.clear();
  if (state != State::failed) error.reset();
  if (state == state_ && rows == rows_ && error == error_ && read == read_) return;
  state_ = state;
  rows_ = std::move(rows);
  error_ = error;
  read_ = read;
  Q_EMIT stateChanged();
}

QCoro::Task<> Library::refresh() {
  QPointer<Library> self(this);
  // Noted before the first wait. If it is 4, a row written during the scan gets number 5 and wins
  // below, while one numbered 3 gives way to the disk.
  const std::uint64_t before = updates_;
  // A save in flight lands before the folder is read, so the scan never reads an older document.
  co_await OpenEpisode::allWritten();
  if (!self) co_return;
  // The scan works on a copy because it runs off the main thread, where folder_ must not be read;
  // the copy also shows afterwards whether the folder changed.
  const QString folder = folder_;
  const auto scanning = [folder] { return scan(folder); };
  auto scanned = co_await background(scanning);
  // A reading of a folder the library has since left is of no use.
  if (!self || folder_ != folder) co_return;
  if (!scanned) {
    publish(State::failed, {}, scanned.error());
    co_return;
  }
  QList<LibrarySummary> rows = std::move(*scanned);
  for (LibrarySummary& row : rows) {
    const QString key = keyOf(row.url);
    if (const auto open = OpenEpisode::find(row.url)) {
      // The open episode is what the disk holds once its saves land.
      const std::int64_t modified = row.modified;
      row = LibrarySummary::of(open->episode(), row.url, modified);
    } else if (const auto written = updated_.find(key); written != updated_.end() && written->second > before) {
      // Written while the folder was read: that row is newer than the file read.
      const auto held = std::ranges::find_if(rows_, [&](const LibrarySummary& r) { return keyOf(r.url) == key; });
      if (held != rows_.end()) row = *held;
    }
  }
  publish(State::loaded, std::move(rows));
}

QList<LibrarySummary> Library::episodes(const StudioSetup::Show& show) const {
  QList<LibrarySummary> held;
  if (!setup_) return held;
  // The show knows its episodes by package folder name, which is the last part of the cleaned
  // path.
  for (const auto& row : rows())
    if (setup_->holds(QDir(keyOf(row.url)).dirName(), show)) held.append(row);
  return held;
}

std::optional<ReleaseCadence> Library::cadence() const {
  const std::int64_t now = clock_();
  const auto show = setup_ ? setup_->show() : std::nullopt;
  const QList<LibrarySummary> list = show ? episodes(*show) : rows();
  std::vector<std::int64_t> releases;
  for (const auto& row : list)
    if (row.status.release && *row.status.release <= now) releases.push_back(*row.status.release);
  return releaseCadence(releases);
}

void Library::update(const VezuveVor::Episode& episode, const QUrl& url) {
  QList<LibrarySummary> list = rows();
  LibrarySummary row = LibrarySummary::of(episode, url, clock_());
  const QString key = keyOf(url);
  const auto found = std::ranges::find_if(list, [&](const LibrarySummary& r) { return keyOf(r.url) == key; });
  if (found != list.end()) {
    // The old time is borrowed so that the comparison covers only the other fields. An unchanged
    // episode keeps its time, gets no new number and raises no signal.
    row.modified = found->modified;
    if (row == *found) return;
    row.modified = clock_();
    *found = std::move(row);
  } else {
    list.prepend(std::move(row));
  }
  // The state becomes loaded even before the folder has been read, but read_ is passed on
  // unchanged, so a single written row doesn't pass for a reading.
  updated_[key] = ++updates_;
  set(State::loaded, std::move(list), std::nullopt, read_);
}

}  // namespace Corvane

#include "moc_Library.cpp"
