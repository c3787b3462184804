/*
 * Imports a recording into an episode package as audio, peaks and, if wanted, a copy of the video.
 * Everything is first built in a work folder beside the package and moved in by renames only once
 * complete, so a failed or cancelled import leaves no half-written media there. The result is a
 * Source describing the placed files; adding it to an episode is the caller's step.
 */
#include "StudioAudio/MediaImport.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include <stdlib.h>

#include "AudioCore/Importer.hpp"
#include "AudioCore/MediaInfo.hpp"

namespace StudioAudio {

namespace fs = std::filesystem;
using VezuveVor::EntityID;
using VezuveVor::Source;

namespace {

// A private folder beside the package (same volume, so the final moves are renames), removed
// with everything in it when the import ends.
struct WorkFolder {
  fs::path path;
  ~WorkFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

std::expected<fs::path, std::error_code> makeWorkFolder(const fs::path& package) {
  fs::path parent = package.parent_path();
  // A bare relative package name has no parent path, and its neighbour folder is then the current
  // one.
  if (parent.empty()) parent = ".";
  std::string pattern = (parent / ".corvane-import-XXXXXX").string();
  // mkdtemp replaces the X characters in the string itself, so the pattern holds the real folder
  // name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(std::error_code(errno, std::generic_category()));
  return fs::path(pattern);
}

// Gives the extension in lower case without its dot: "clip.MOV" gives "mov", and a name with no
// extension, or just a final dot, falls back to "mov".
std::string videoExtension(const fs::path& file) {
  std::string extension = file.extension().string();
  if (extension.size() > 1) extension.erase(0, 1);
  else extension.clear();
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension.empty() ? "mov" : extension;
}

}  // namespace

bool hasPicture(const fs::path& file) {
  const auto info = AudioCore::MediaInfo::read(file);
  return info && info->hasPicture;
}

std::expected<Source, ImportError> importAudio(const fs::path& from, const VezuveVor::EpisodePackage& into,
                                               Source::Kind kind, const std::optional<std::string>& name,
                                               double speed, bool picture,
                                               const std::function<void(double)>& progress, std::stop_token stop) {
  const EntityID id = EntityID::make('s');
  const std::string file = "media/" + id.value + ".caf";
  const std::string shown = name ? *name : from.filename().string();

  auto folder = makeWorkFolder(into.url);
  if (!folder) return std::unexpected(ImportError::fromFiles(folder.error()));
  WorkFolder work{*folder};
  const fs::path audio = work.path / "audio.caf";
  const fs::path peaks = work.path / "audio.peaks";
  const fs::path movie = work.path / "movie";

  // Declared after the work folder, the importer is destroyed before it, so its files are let go
  // before the folder is deleted.
  auto created = AudioCore::Importer::create(from, audio, peaks, speed);
  if (!created) return std::unexpected(ImportError::fromAudio(created.error()));
  // Released unfinished, the importer removes its files.
  auto& importer = *created;

  // The frame count is an estimate: at least 1 avoids a division by zero, and the cap below keeps
  // progress at 1.0 when the audio runs longer.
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
  auto frames = importer.finish(true);
  if (!frames) return std::unexpected(ImportError::fromAudio(frames.error()));
  const int channels = importer.channels;

  std::optional<Source::Video> video;
  if (picture && hasPicture(from)) {
    video = Source::Video{"media/" + id.value + "-video." + videoExtension(from), 0};
    // The pace is the speed in billionths, so 1.001 becomes 1001000000.
    const double pace = std::round(speed * 1e9);
    // A pace outside 64 bits cannot be kept; it stands as one to one.
    video->pace = (std::isfinite(pace) && std::abs(pace) < 9.2e18) ? static_cast<std::int64_t>(pace)
                                                                   : Source::Video::asIs;
    std::error_code copied;
    fs::copy_file(from, movie, copied);
    if (copied) return std::unexpected(ImportError::fromFiles(copied));
  }
  // The last point where a stop is honoured; the renames that follow run through or are undone.
  if (stop.stop_requested()) return std::unexpected(ImportError::cancel());

  // A temporary Source supplies the peaks file name, which has to match the one the finished
  // Source will give.
  std::vector<std::pair<fs::path, fs::path>> moves{{peaks, into.url / Source{id, kind, file, 0, 0, {}, {}}.peaksFile()},
                                                   {audio, into.url / file}};
  if (video) moves.emplace_back(movie, into.url / video->file);
  std::vector<fs::path> placed;
  for (const auto& [source, destination] : moves) {
    std::error_code moved;
    fs::rename(source, destination, moved);
    if (moved) {
      std::error_code ignored;
      // Files already moved are outside the work folder, so its cleanup would miss them and they
      // are removed here.
      for (const fs::path& done : placed) fs::remove(done, ignored);
      return std::unexpected(ImportError::fromFiles(moved));
    }
    placed.push_back(destination);
  }
  return Source{id, kind, file, channels, *frames, shown, video};
}

}  // namespace StudioAudio
