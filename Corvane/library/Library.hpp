#pragma once

#include "LibraryError.hpp"
#include "LibraryScan.hpp"
#include "LibrarySummary.hpp"
#include "LibraryMusicFile.hpp"
#include "LibraryStart.hpp"
#include "ReleaseCadence.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QObject>
#include <QUrl>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>

namespace Corvane {

class OpenEpisode;

class SoundLibrary;

// The episodes of the library folder as every screen sees them: one row per episode package that
// could be read there, newest created first. Made once at start-up; main thread only, but for
// scan(), which reads the folder on any thread. When the show store moves to another library
// folder the library follows it: loading, then that folder's rows.
class Library : public QObject {
  Q_OBJECT
 public:
  enum class State { loading, loaded, failed };
  using Summary = LibrarySummary;
  using MusicFile = LibraryMusicFile;
  using Start = LibraryStart;
  using Clock = std::function<std::int64_t()>;  // whole seconds since 1970 UTC

  Library(QString folder, State state, StudioSetup* setup, SoundLibrary* sounds, QObject* parent = nullptr);

  const QString& folder() const { return folder_; }
  State state() const { return state_; }
  // Whether the folder has been read: a reading of it has been published (its rows or its
  // failure). Until then the rows hold only what update() wrote, so they number nothing.
  bool read() const { return read_; }
  // The loaded rows; none while loading or failed.
  QList<LibrarySummary> rows() const;
  // Why the folder could not be read, while failed.
  std::optional<LibraryError> error() const { return error_; }
  StudioSetup* setup() const { return setup_; }
  SoundLibrary* sounds() const { return sounds_; }

  // Sets the state as read from the folder (read() holds from then on, but for `loading`);
  // observers hear of it only when it differs from the one held.
  void publish(State state, QList<LibrarySummary> rows = {}, std::optional<LibraryError> error = std::nullopt);

  // The rows of every readable package in the folder (scanLibrary). Blocking; any thread.
  static std::expected<QList<LibrarySummary>, LibraryError> scan(const QString& folder) { return scanLibrary(folder); }
  // Scans the folder off the main thread and publishes what it found. A row written meanwhile,
  // or one of an episode open now, wins over what the disk held when it was read.
  QCoro::Task<> refresh();
  // The loaded rows the show holds, in library order.
  QList<LibrarySummary> episodes(const StudioSetup::Show& show) const;
  // The release rhythm of the current show (of every row without one), from releases already out.
  std::optional<ReleaseCadence> cadence() const;
  // Writes the package's row from its episode: in place when it is listed, else first.
  void update(const VezuveVor::Episode& episode, const QUrl& url);

  // Making episodes. A new episode of the current show, listed and claimed at once.
  QCoro::Task<std::expected<VezuveVor::EpisodePackage, LibraryError>> create(QString title);
  // A new episode in a private folder of the library's drafts, neither listed nor claimed.
  QCoro::Task<std::expected<VezuveVor::EpisodePackage, LibraryError>> draft();
  // Moves a draft this library made into the library folder (never over a folder there).
  QCoro::Task<std::expected<VezuveVor::EpisodePackage, LibraryError>> add(VezuveVor::EpisodePackage draft,
                                                                          VezuveVor::Episode episode);
  // Removes a draft this library made, with its folder; any other folder is left alone.
  QCoro::Task<> discard(VezuveVor::EpisodePackage draft);
  // Gives an open episode the names and sting of the show that holds it.
  void dress(OpenEpisode& episode);

  // The clock of the rows' modification times and of the cadence; tests set their own.
  void setClock(Clock clock) { clock_ = std::move(clock); }

 Q_SIGNALS:
  void stateChanged();

 private:
  QString folder_;
  State state_;
  QList<LibrarySummary> rows_;
  std::optional<LibraryError> error_;
  StudioSetup* setup_;
  SoundLibrary* sounds_;
  Clock clock_;
  // Rows written by update(), by package, with the count of updates when each was written.
  std::map<QString, std::uint64_t> updated_;
  std::uint64_t updates_ = 0;
  // The folders of the drafts made and not yet added or thrown away.
  QSet<QString> drafts_;

  bool read_;

  QCoro::Task<LibraryStart> withMusic(LibraryStart start);
  // Takes the show store's folder and reads it.
  void follow();
  void set(State state, QList<LibrarySummary> rows, std::optional<LibraryError> error, bool read);
};

}  // namespace Corvane
