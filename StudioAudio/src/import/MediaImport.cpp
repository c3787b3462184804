/*
 * Imports a media file into an episode package as audio with peaks and, if wanted, a copy of the
 * movie. Everything is first made in a work folder beside the package, then renamed into it, so a
 * failed or cancelled import leaves the package without half-made files. importAudio drives the
 * steps, WorkFolder cleans up on every return, and moveInto does each rename through open folder
 * descriptors.
 */
#include "StudioAudio/import/MediaImport.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "AudioCore/Importer.hpp"
#include "AudioCore/MediaInfo.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/package/RunFolders.hpp"

namespace StudioAudio {

namespace fs = std::filesystem;
using VezuveVor::EntityID;
using VezuveVor::Source;

namespace {

// A private run folder in the package's library (same volume, so the final moves are renames),
// removed with everything in it when the import ends; a run that dies leaves it to the next
// sweep of the library.
struct WorkFolder {
  // Stays empty when the parent folder can't be opened, as name does when no run folder was made;
  // the destructor checks both.
  std::optional<VezuveVor::Folder> library;
  std::string name;
  std::error_code error;

  explicit WorkFolder(const fs::path& package) {
    fs::path parent = package.parent_path();
    // A bare package name has an empty parent path, which stands for the current folder.
    auto opened = VezuveVor::Folder::open(parent.empty() ? fs::path(".") : parent);
    if (!opened) {
      error = opened.error();
      return;
    }
    library.emplace(std::move(*opened));
    auto made = VezuveVor::RunFolders::make(*library, "import", 0700);
    if (made)
      name = std::move(*made);
    else
      error = made.error();
  }
  // A copy would remove the same run folder a second time, while the other still uses it.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    if (library && !name.empty()) VezuveVor::RunFolders::remove(*library, name);
  }
  fs::path path() const { return library->path() / name; }
};

// Moves `name` of the work folder to the package-relative `destination`, whose folder is
// reached beneath the package; a folder that leads out of it is refused.
std::optional<ImportError> moveInto(const VezuveVor::Folder& work, const char* name, const VezuveVor::Folder& package,
                                    const fs::path& destination) {
  auto folder = package.folder(destination.parent_path().string());
  if (!folder) {
    if (VezuveVor::leadsOutside(folder.error())) return ImportError::outside(destination.parent_path().string());
    return ImportError::fromFiles(folder.error());
  }
  // Both ends are relative to open descriptors, so the folder checked above is the one the file
  // lands in. Renaming replaces an existing file of that name.
  if (::renameat(work.fd(), name, folder->fd(), destination.filename().c_str()) != 0)
    return ImportError::fromFiles(std::error_code(errno, std::system_category()));
  return std::nullopt;
}

// Gives "mp4" for clip.MP4, and "mov" for both clip and "clip.".
std::string videoExtension(const fs::path& file) {
  std::string extension = file.extension().string();
  if (extension.size() > 1)
    extension.erase(0, 1);
  else
    extension.clear();
  // tolower is undefined for negative values, hence the unsigned char.
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension.empty() ? "mov" : extension;
}

}  // namespace

bool hasPicture(const fs::path& file) {
  // A file whose info can't be read counts as having no picture.
  const auto info = AudioCore::MediaInfo::read(file);
  return info && info->hasPicture;
}

std::expected<Source, ImportError> importAudio(const fs::path& from, const VezuveVor::EpisodePackage& into,
                                               Source::Kind kind, const std::optional<std::string>& name, double speed,
                                               bool picture, const std::function<void(double)>& progress,
                                               std::stop_token stop) {
  const EntityID id = EntityID::make('s');
  // Named by the new id, not the imported file, so the original name matters only for display.
  const std::string file = "media/" + id.value + ".caf";
  const std::string shown = name ? *name : from.filename().string();

  auto packageFolder = into.folder();
  if (!packageFolder)
    return std::unexpected(
        ImportError::fromFiles(std::error_code(packageFolder.error().errorNumber, std::system_category())));
  // Declared before the importer, so on an early return the importer is released first and the
  // folder removed after it.
  const WorkFolder work(into.url);
  if (work.error) return std::unexpected(ImportError::fromFiles(work.error));
  auto workFolder = work.library->folder(work.name);
  if (!workFolder) return std::unexpected(ImportError::fromFiles(workFolder.error()));
  const fs::path audio = work.path() / "audio.caf";
  const fs::path peaks = work.path() / "audio.peaks";
  const fs::path movie = work.path() / "movie";

  auto created = AudioCore::Importer::create(from, audio, peaks, speed);
  if (!created) return std::unexpected(ImportError::fromAudio(created.error()));
  // Released unfinished, the importer removes its files.
  auto& importer = *created;

  // The estimate may be zero or too low: with 1000 estimated and 1050 done, progress is capped at
  // 1.0.
  const double whole = static_cast<double>(std::max<std::int64_t>(importer.estimatedFrames, 1));
  for (;;) {
    if (stop.stop_requested()) {
      (void)importer.finish(false);
      return std::unexpected(ImportError::cancel());
    }
    auto step = importer.step(importStepFrames);
    if (!step) return std::unexpected(ImportError::fromAudio(step.error()));
    if (progress) progress(std::min(static_cast<double>(step->done) / whole, 1.0));
    if (!step->more) break;
  }
  // Returns the real frame count, which the Source carries instead of the estimate.
  auto frames = importer.finish(true);
  if (!frames) return std::unexpected(ImportError::fromAudio(frames.error()));
  const int channels = importer.channels;

  std::optional<Source::Video> video;
  if (picture && hasPicture(from)) {
    video = Source::Video{"media/" + id.value + "-video." + videoExtension(from), 0};
    // Speed is kept in billionths: 1.5 becomes 1500000000.
    const double pace = std::round(speed * 1e9);
    // A pace outside 64 bits cannot be kept; it stands as one to one.
    video->pace =
        (std::isfinite(pace) && std::abs(pace) < 9.2e18) ? static_cast<std::int64_t>(pace) : Source::Video::asIs;
    std::error_code copied;
    // Copied to the work folder first, as the original may be on another volume, where a rename
    // would fail.
    fs::copy_file(from, movie, copied);
    if (copied) return std::unexpected(ImportError::fromFiles(copied));
  }
  // The last look at stop; the moves below either all succeed or are taken back.
  if (stop.stop_requested()) return std::unexpected(ImportError::cancel());

  // Peaks go first, so the audio appears in the package only once its peaks are there. The
  // temporary Source serves just to name the peaks file.
  std::vector<std::pair<const char*, fs::path>> moves{{"audio.peaks", Source{id, kind, file, 0, 0, {}, {}}.peaksFile()},
                                                      {"audio.caf", file}};
  if (video) moves.emplace_back("movie", video->file);
  std::vector<fs::path> placed;
  for (const auto& [name, destination] : moves) {
    if (auto failed = moveInto(*workFolder, name, *packageFolder, destination)) {
      // Removes what was already moved; the remaining files are still in the work folder and go
      // with it.
      for (const fs::path& done : placed) ::unlinkat(packageFolder->fd(), done.c_str(), 0);
      return std::unexpected(*failed);
    }
    placed.push_back(destination);
  }
  return Source{id, kind, file, channels, *frames, shown, video};
}

}  // namespace StudioAudio
