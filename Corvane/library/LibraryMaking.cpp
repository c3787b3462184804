// The library's making of new episodes: made in the library folder for the current show, or as
// a draft in a private folder the library made itself, added or thrown away later; and the
// dressing of an open episode with its show's names and sting.
#include "Background.hpp"
#include "EpisodeMaking.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <filesystem>

namespace Corvane {

namespace fs = std::filesystem;

namespace {

QString nameOf(const fs::path& package) { return QString::fromStdString(package.filename().string()); }
QUrl urlOf(const fs::path& package) { return QUrl::fromLocalFile(QString::fromStdString(package.string())); }

}  // namespace

// Fills the music slots from the current show's brand. The start is taken by value so that it
// outlives the waits, and without a show it comes back unchanged.
QCoro::Task<LibraryStart> Library::withMusic(LibraryStart start) {
  QPointer<Library> self(this);
  const auto show = setup_ ? setup_->show() : std::nullopt;
  if (!show) co_return start;
  const Brand brand = show->brand;
  for (Brand::Slot slot : {Brand::Slot::intro, Brand::Slot::outro}) {
    const auto& music = brand.music(slot);
    if (!music) continue;
    // Starter sounds can be resolved to files only once the sound library has them, so an empty
    // library is prepared first. Other music needs no wait.
    if (music->starterSound() && sounds_ && sounds_->sounds().isEmpty()) {
      QPointer<SoundLibrary> sounds(sounds_);
      co_await sounds->prepare();
      // The library may have been destroyed during the wait, and then no member may be touched.
      if (!self) co_return start;
    }
    // A slot whose music has no file is erased, so music the start already carried there doesn't
    // stand in for it.
    if (const auto file = setup_ ? setup_->file(*music, sounds_) : std::nullopt)
      start.music[slot] = *file;
    else
      start.music.erase(slot);
  }
  co_return start;
}

QCoro::Task<std::expected<VezuveVor::EpisodePackage, LibraryError>> Library::create(QString title) {
  QPointer<Library> self(this);
  LibraryStart plain = setup_ ? setup_->start() : LibraryStart{};
  LibraryStart start = co_await withMusic(std::move(plain));
  if (!self) co_return std::unexpected(LibraryError::notWritten);
  start.title = title;
  // Folder and time are read here, after the wait, and copied into the lambda, so the background
  // work never touches the library itself.
  const fs::path folder = folder_.toStdString();
  const std::int64_t now = clock_();
  const auto make = [folder, start, now] { return EpisodeMaking::make(folder, start, now); };
  const auto made = co_await background(make);
  if (!made) co_return std::unexpected(made.error());
  // The package is on disk by now, so it is returned as made even when there is no library left to
  // list it.
  if (!self) co_return made->package;
  // The claim comes before update() because update() emits stateChanged, and an observer asking
  // for the show's episodes then must already find the new one.
  if (setup_) setup_->claim(nameOf(made->package.url));
  update(made->episode, urlOf(made->package.url));
  co_return made->package;
}

QCoro::Task<std::expected<VezuveVor::EpisodePackage, LibraryError>> Library::draft() {
  QPointer<Library> self(this);
  // Unlike create(), a draft begins from a blank start rather than the show's own; only the music
  // is taken from the show.
  LibraryStart start = co_await withMusic(LibraryStart{});
  if (!self) co_return std::unexpected(LibraryError::notWritten);
  const fs::path folder = folder_.toStdString();
  const std::int64_t now = clock_();
  const auto make = [folder, start, now]() -> std::expected<EpisodeMaking::Made, LibraryError> {
    const auto place = EpisodeMaking::draftFolder(folder);
    if (!place) return std::unexpected(place.error());
    return EpisodeMaking::make(*place, start, now);
  };
  const auto made = co_await background(make);
  if (!made) co_return std::unexpected(made.error());
  // The private folder is remembered, not the package inside it. add() and discard() look up this
  // same parent path and refuse anything else.
  if (self) drafts_.insert(QString::fromStdString(made->package.url.parent_path().string()));
  co_return made->package;
}

QCoro::Task<std::expected<VezuveVor::EpisodePackage, LibraryError>> Library::add(VezuveVor::EpisodePackage draft,
                                                                                 VezuveVor::Episode episode) {
  QPointer<Library> self(this);
  // Only a draft this library made is moved, and only its own folder is removed afterwards.
  const QString place = QString::fromStdString(draft.url.parent_path().string());
  if (!drafts_.contains(place)) co_return std::unexpected(LibraryError::notWritten);
  const fs::path folder = folder_.toStdString();
  const auto move = [draft, folder]() -> std::expected<VezuveVor::EpisodePackage, LibraryError> {
    auto moved = EpisodeMaking::moveIn(draft, folder);
    if (!moved) return moved;
    // Once the package has moved, the draft counts as added; failing to remove its emptied folder
    // doesn't change the result.
    std::error_code ignored;
    fs::remove_all(draft.url.parent_path(), ignored);
    return moved;
  };
  const auto moved = co_await background(move);
  // After a failed move the place stays in drafts_, so the draft can still be added again or
  // discarded.
  if (!moved) co_return moved;
  if (!self) co_return moved;
  drafts_.remove(place);
  if (setup_) setup_->claim(nameOf(moved->url));
  update(episode, urlOf(moved->url));
  co_return moved;
}

QCoro::Task<> Library::discard(VezuveVor::EpisodePackage draft) {
  const QString place = QString::fromStdString(draft.url.parent_path().string());
  // The place is taken out before the background removal starts, so a second discard of the same
  // draft ends here.
  if (!drafts_.remove(place)) co_return;
  const fs::path folder = place.toStdString();
  const auto remove = [folder] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return true;
  };
  co_await background(remove);
}

// Both names and sting are set each time, so a sting left from earlier is cleared when the brand
// has none.
void Library::dress(OpenEpisode& episode) {
  if (!setup_) return;
  const Brand brand = setup_->brand(nameOf(episode.package().url));
  episode.setNames(brand.names);
  if (!brand.sting) {
    episode.setSting(std::nullopt);
    return;
  }
  const auto file = setup_->file(*brand.sting, sounds_);
  episode.setSting(file ? std::optional(*file) : std::nullopt);
  // Only a missing starter sound is worth waiting for; for other music without a file, the sting
  // stays empty.
  if (file || !brand.sting->starterSound() || !sounds_) return;
  // The starter sounds are still being made: the sting follows once they are there.
  const auto retry = [](QPointer<OpenEpisode> open, QPointer<SoundLibrary> sounds, QPointer<StudioSetup> setup,
                        Brand::Music sting) -> QCoro::Task<> {
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine and so last through this wait. Captures would be gone with the lambda when dress()
    // returns.
    co_await sounds->prepare();
    // The episode may have been closed during the wait; its QPointer is null then.
    if (!open || !setup) co_return;
    const auto found = setup->file(sting, sounds);
    open->setSting(found ? std::optional(*found) : std::nullopt);
  };
  QCoro::connect(retry(&episode, sounds_, setup_, *brand.sting), this, [] {});
}

}  // namespace Corvane
