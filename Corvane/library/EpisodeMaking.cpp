/*
 * Creates episode packages on disk and moves finished drafts into a library folder. make writes
 * the package first and only then calls placeMusic, because importing audio needs a package to
 * import into; the document is written again only if clips were placed. A draft takes a longer
 * path: draftFolder gives it a directory of its own, make fills that, and moveIn renames the
 * package into the library. Failures that stop the work come back as LibraryError values, while
 * music that can't be placed is simply left out.
 */
#include "EpisodeMaking.hpp"

#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"

#include <QUuid>
#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Corvane::EpisodeMaking {

namespace fs = std::filesystem;
using namespace VezuveVor;

namespace {

constexpr std::int64_t longestFade = 144000;  // three seconds
constexpr int underVoices = -1200;            // millibels

// The clip spans the whole source, with the intro anchored to the start and any other slot to the
// end. The fade is capped at half the source, so 100000 frames give a fade of 50000, while 400000
// frames give the full 144000.
Clip musicClip(const Source& source, const EntityID& track, Brand::Slot slot) {
  return Clip{EntityID::make('c'),
              source.id,
              track,
              0,
              source.frames,
              slot == Brand::Slot::intro ? Anchor::start(0) : Anchor::end(0),
              std::nullopt,
              false,
              std::nullopt,
              std::nullopt,
              0,
              {},
              Fade::none,
              Fade{std::min(source.frames / 2, longestFade), Curve::linear, 0, 0},
              underVoices};
}

}  // namespace

std::optional<Episode> placeMusic(const std::map<Brand::Slot, LibraryMusicFile>& music, const EpisodePackage& package,
                                  const Episode& episode) {
  const auto track = std::find_if(episode.tracks.begin(), episode.tracks.end(),
                                  [](const Track& t) { return t.kind == Track::Kind::music; });
  if (track == episode.tracks.end()) return std::nullopt;
  std::vector<Source> sources;
  std::vector<Clip> clips;
  for (Brand::Slot slot : {Brand::Slot::intro, Brand::Slot::outro}) {
    const auto file = music.find(slot);
    if (file == music.end()) continue;
    const std::string name = file->second.name.toStdString();
    // An intro and outro of the same kind and name share one source, so the file is imported once
    // and two clips refer to it.
    auto reused = std::find_if(sources.begin(), sources.end(),
                               [&](const Source& s) { return s.kind == file->second.kind && s.name == name; });
    if (reused == sources.end()) {
      auto imported = StudioAudio::importAudio(fs::path(file->second.url.toStdString()), package, file->second.kind,
                                               name, 1.0, false, [](double) {});
      if (!imported) continue;
      sources.push_back(std::move(*imported));
      // The iterator has to be taken again: it was the old end, and push_back may have moved the
      // elements.
      reused = sources.end() - 1;
    }
    clips.push_back(musicClip(*reused, track->id, slot));
  }
  if (clips.empty()) return std::nullopt;
  // Sources and clips go in as one edit, so no clip is ever applied without the source it refers
  // to.
  auto placed = episode.applying(Edit::insert(std::move(sources), {}, std::move(clips)));
  if (!placed) return std::nullopt;
  return std::move(*placed);
}

std::expected<Made, LibraryError> make(const fs::path& folder, const LibraryStart& start, std::int64_t created) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(LibraryError::folderUnavailable);
  Episode episode = Episode::makeNew(start.title.toStdString(), created, start.voices);
  episode.sound = start.sound;
  // The file is named by the episode's id, so episodes with equal titles don't collide.
  const fs::path url = folder / (episode.id.value + "." + std::string(EpisodePackage::pathExtension));
  auto package = EpisodePackage::create(url, episode);
  if (!package) return std::unexpected(LibraryError::notWritten);
  if (auto placed = placeMusic(start.music, *package, episode)) {
    if (!package->write(*placed)) {
      // Nothing half made stays behind: the package with its copied music goes.
      fs::remove_all(url, error);
      return std::unexpected(LibraryError::notWritten);
    }
    return Made{*package, std::move(*placed)};
  }
  return Made{*package, std::move(episode)};
}

fs::path draftsOf(const fs::path& library) { return library / ".drafts"; }

std::expected<fs::path, LibraryError> draftFolder(const fs::path& library) {
  std::error_code error;
  // The library folder and the drafts folder are made in separate steps so that a failure of the
  // first is reported as an unavailable folder and of the second as a failed write.
  fs::create_directories(library, error);
  if (error) return std::unexpected(LibraryError::folderUnavailable);
  const fs::path drafts = draftsOf(library);
  fs::create_directories(drafts, error);
  if (error) return std::unexpected(LibraryError::notWritten);
  const fs::path folder = drafts / QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  // Plain mkdir fails if the folder already exists, so two drafts can't share one, and mode 0700
  // keeps it to its owner.
  if (::mkdir(folder.c_str(), 0700) != 0) return std::unexpected(LibraryError::notWritten);
  return folder;
}

std::expected<EpisodePackage, LibraryError> moveIn(const EpisodePackage& draft, const fs::path& library) {
  const fs::path destination = library / draft.url.filename();
  // A folder of that name already there is never replaced: the draft stays where it is.
  if (::syscall(SYS_renameat2, AT_FDCWD, draft.url.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0)
    return std::unexpected(LibraryError::notWritten);
  // The rename changes the library folder's entries, so that folder is flushed after it to make
  // the move last through a power loss.
  flush(library);
  return EpisodePackage{destination};
}

void flush(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace Corvane::EpisodeMaking
