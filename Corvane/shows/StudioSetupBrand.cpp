// The brand half of the show store: brand steps with their own undo and redo lists, the show
// music folder and the files behind music choices.
#include "SoundLibrary.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "StudioSetup.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>
#include <qcoro/qcorofuture.h>

namespace Corvane {

// Edits whichever show is current now. With no show it returns false and never calls edit.
bool StudioSetup::change(BrandChange kind, const std::function<void(Brand&)>& edit) {
  const auto current = show();
  if (!current) return false;
  return change(kind, edit, current->id);
}

// The edit runs on a copy of the brand, which is then compared with the held one. An unknown show
// id or an edit that leaves the brand equal returns false, records no step and keeps the undone
// steps.
bool StudioSetup::change(BrandChange kind, const std::function<void(Brand&)>& edit, const QString& show) {
  const auto found = std::ranges::find_if(shows_, [&](const Show& s) { return s.id == show; });
  if (found == shows_.end()) return false;
  const Show* current = &*found;
  Brand after = current->brand;
  edit(after);
  if (after == current->brand) return false;
  // A step carries the whole brand before and after plus the show's id, so it can be undone later
  // even when another show is current.
  brandDone_.append({QUuid::createUuid(), current->id, kind, current->brand, after});
  // Undone steps hold brands from before this edit; redoing one would overwrite the new brand.
  brandUndone_.clear();
  // Emitted before the brand is written, so a directly connected slot sees the new step lists but
  // still the old brand; showsChanged follows from set.
  Q_EMIT brandStepsChanged();
  set(after, current->id);
  return true;
}

// Moves the newest done step to the undone list and writes its before brand into the step's own
// show, not the current one.
void StudioSetup::undoBrand() {
  if (brandDone_.isEmpty()) return;
  const BrandStep step = brandDone_.takeLast();
  brandUndone_.append(step);
  Q_EMIT brandStepsChanged();
  set(step.before, step.show);
}

// The mirror of undoBrand: the step undone last comes back first, with its after brand.
void StudioSetup::redoBrand() {
  if (brandUndone_.isEmpty()) return;
  const BrandStep step = brandUndone_.takeLast();
  brandDone_.append(step);
  Q_EMIT brandStepsChanged();
  set(step.after, step.show);
}

// The id stays with a step through undo and redo, so a caller can recognise the step that
// undoBrand would take next.
std::optional<QUuid> StudioSetup::brandUndoStep() const {
  if (brandDone_.isEmpty()) return std::nullopt;
  return brandDone_.last().id;
}

// Looks through the done steps only: an undone step is not held until it is redone.
bool StudioSetup::holdsBrand(const QUuid& step) const {
  return std::any_of(brandDone_.begin(), brandDone_.end(), [&](const BrandStep& done) { return done.id == step; });
}

std::optional<StudioSetup::BrandChange> StudioSetup::undoBrandChange() const {
  if (brandDone_.isEmpty()) return std::nullopt;
  return brandDone_.last().name;
}

std::optional<StudioSetup::BrandChange> StudioSetup::redoBrandChange() const {
  if (brandUndone_.isEmpty()) return std::nullopt;
  return brandUndone_.last().name;
}

// Writes a brand without recording a step, which is why undo and redo can share it with change. An
// id that no show has changes, emits and saves nothing.
void StudioSetup::set(const Brand& brand, const QString& show) {
  for (Show& held : shows_)
    if (held.id == show) {
      held.brand = brand;
      Q_EMIT showsChanged();
      save();
      return;
    }
}

// The first show in list order that holds the episode decides; with none the standard brand is
// returned.
Brand StudioSetup::brand(const QString& episode) const {
  for (const Show& show : shows_)
    if (holds(episode, show)) return show.brand;
  return Brand::standard();
}

QString StudioSetup::musicFolder() const { return QDir(folder_).filePath(QStringLiteral("Show music")); }

// Leaves the brand alone: the caller puts the returned music in with change. The path is taken by
// value because the task outlives the call that started it.
QCoro::Task<std::expected<Brand::Music, StudioSetup::BrandMusicError>> StudioSetup::keep(QString own) {
  const VezuveVor::EpisodePackage package{std::filesystem::path(musicFolder().toStdString())};
  std::error_code error;
  // Folders that already exist are no error, while a plain file standing in their place is, and
  // the task ends with notKept before any import.
  std::filesystem::create_directories(package.media(), error);
  if (error) co_return std::unexpected(BrandMusicError::notKept);
  std::filesystem::create_directories(package.peaks(), error);
  if (error) co_return std::unexpected(BrandMusicError::notKept);
  const QString name = QFileInfo(own).fileName();
  // Nothing is made inside the awaited expression: the compiler mishandles such temporaries.
  auto import = [package, own, name] {
    // Everything used here is captured by value, so the worker thread touches no member of the
    // store.
    return StudioAudio::importAudio(std::filesystem::path(own.toStdString()), package,
                                    VezuveVor::Source::Kind::imported, name.toStdString(), 1.0, false, [](double) {});
  };
  // The import runs on the thread pool and the task is suspended meanwhile. After it resumes, only
  // its own locals are read.
  auto running = QtConcurrent::run(std::move(import));
  const auto imported = co_await running;
  // Every import failure is reported as unreadable, whatever its cause.
  if (!imported) co_return std::unexpected(BrandMusicError::unreadable);
  co_return Brand::Music::own(name, QString::fromStdString(imported->file));
}

// Own music needs no library, so a null one matters only for starter sounds.
std::optional<LibraryMusicFile> StudioSetup::file(const Brand::Music& music, const SoundLibrary* library) const {
  if (const Brand::Music::Own* own = music.ownFile()) {
    // The path comes from the shows file: only one inside the show music folder is used.
    const VezuveVor::EpisodePackage folder{std::filesystem::path(musicFolder().toStdString())};
    const auto path = folder.file(own->file.toStdString());
    if (!path) return std::nullopt;
    return LibraryMusicFile{QString::fromStdString(path->string()), VezuveVor::Source::Kind::imported, own->name};
  }
  // Music that is not an own file is taken to be a starter sound, so this may only run after the
  // branch above.
  const StarterSound starter = *music.starterSound();
  if (!library || library->state() != SoundLibrary::State::ready) return std::nullopt;
  const auto sound = library->sound(starter);
  if (!sound) return std::nullopt;
  return LibraryMusicFile{sound->file, VezuveVor::Source::Kind::library, starter.identifier()};
}

}  // namespace Corvane
