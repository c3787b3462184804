#pragma once

#include "ClipRender.hpp"
#include "ExportData.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Packaging.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/show/ID3Tag.hpp"
#include "VezuveVor/words/MomentWords.hpp"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// The folder a podcast host's upload form asks for, made in one go: the episode as MP3 (tagged
// with title, show, number, cover and chapters), M4A (title, artist, album and cover) and WAV, the
// square cover, the show notes, SubRip captions and the whole-episode video with its thumbnail.
// The folder is built complete in a hidden working folder beside its target and only then
// moved in, the earlier one going to the Trash under its own name. A hidden mark in the folder
// names the episode it was made for, so a folder of another episode is never replaced.
// Everything here blocks: run it off the main thread. Nothing is kept between calls.
namespace Corvane::HostFiles {

// What the files are made of, taken once on the main thread when an export starts, so edits made
// while the files are written never mix into them.
struct Source {
  ExportData::Snapshot audio;  // the document, its package and the show's name
  ClipRender::Look look;
  std::optional<std::int64_t> number;
  std::optional<VezuveVor::MomentWords> words;  // none without a transcript
  std::int64_t length = 0;                      // the mix's length in frames
};

// Why no folder was made. `audio` for the episode export's own failures (its message is the
// export's), `files` for the file system's (with its words in `detail`), `refused` for a target
// that is not an episode's folder under the exports folder, `taken` for a target that holds
// another episode's files (its name in `detail`), `cancelled` when stopped.
struct Failure {
  enum class Kind { audio, files, video, refused, taken, cancelled };
  Kind kind = Kind::files;
  std::optional<StudioAudio::ExportError> audio;
  QString detail;
};

// Reports the fraction done, 0 to 1, from any thread.
using Progress = std::function<void(double)>;
// The whole-episode video and its thumbnail, written into `folder` as `name` + ".mp4" and the
// thumbnail's name; gives the two files, video first.
using Video = std::function<std::expected<std::vector<std::filesystem::path>, Failure>(
    const Source&, const std::filesystem::path& wav, const std::filesystem::path& m4a,
    const std::filesystem::path& folder, const QString& name, const Progress&, std::stop_token)>;

// The whole-episode video of the clips area, made from the same snapshot.
std::expected<std::vector<std::filesystem::path>, Failure> episodeVideo(
    const Source& source, const std::filesystem::path& wav, const std::filesystem::path& m4a,
    const std::filesystem::path& folder, const QString& name, const Progress& progress, std::stop_token stop);

// The steps that a test replaces: the audio export and the video.
struct Steps {
  ExportData::Run audio = &ExportData::exportNow;
  Video video = &episodeVideo;
};

// The base name of the episode's files: the look's title made file-safe, "Untitled episode"
// when nothing of it is left.
QString baseName(const ClipRender::Look& look);

// The hidden file in a release folder that names the episode it was made for, by its id.
inline constexpr const char* markName = ".corvane-episode";

// Whether `folder` holds files of another episode than the one with the id `episode`, whose
// files are named `base`: its mark names another id; without a mark (a folder made before marks
// were written, or by hand), a file that is neither hidden nor one of the fixed names ("Cover",
// "Show notes", "YouTube thumbnail") nor named `base`. A missing or empty folder holds none.
bool holdsAnother(const std::filesystem::path& folder, const std::string& episode, const QString& base);

// Makes the folder `target`, which must be an episode's folder in a show's folder directly under
// `exports` (refused before anything is touched otherwise, and `taken` when it holds another
// episode's files), and gives its files in the order of `fill`. Working folders a killed run
// left beside the target are removed first. An earlier folder goes to the Trash under its own
// path, so the Trash restores it where it was. On any failure the earlier folder stays as it was
// and nothing of this run is left.
std::expected<std::vector<std::filesystem::path>, Failure> make(const Source& source,
                                                                const std::filesystem::path& target,
                                                                const std::filesystem::path& exports,
                                                                const Progress& progress, std::stop_token stop,
                                                                const Steps& steps);

// Writes the files into an existing empty folder: MP3, M4A, WAV, the cover (when it could be
// drawn), the show notes, the captions (with words), the video and its thumbnail, in that order.
// Progress runs 0 to 0.3 with the audio, stays while the tag, the M4A's metadata, the cover,
// notes and captions are written, runs 0.3 to 0.98 with the video and ends with 1.
std::expected<std::vector<std::filesystem::path>, Failure> fill(const Source& source,
                                                                const std::filesystem::path& folder,
                                                                const Progress& progress, std::stop_token stop,
                                                                const Steps& steps);

// Puts the tag in front of the MP3: the tag's bytes, then the file copied in chunks of 1 MiB into
// a working file beside it, which then replaces it.
std::expected<void, QString> tag(const std::filesystem::path& mp3, const VezuveVor::ID3Tag& tag);

// The chapters in milliseconds: each ends where the next begins, the last at `length`, never
// before its own start; a blank title is "Part " and its place from 1.
std::vector<VezuveVor::ID3Tag::Chapter> id3Chapters(const std::vector<VezuveVor::Chapter>& chapters,
                                                    std::int64_t length);

// Rewrites the M4A's metadata with its packets copied (nothing encoded again): title always,
// artist and album the show when there is one, the cover as an attached picture (covr).
std::expected<void, QString> describe(const std::filesystem::path& m4a, const ClipRender::Look& look,
                                      const std::optional<QByteArray>& cover);

// The show notes: the title, the show line, the episode's notes trimmed, the chapters with their
// times; lines ending with a line feed.
QString showNotes(const Source& source, const std::vector<VezuveVor::Chapter>& chapters);

// The cover of the release files at `side` pixels as JPEG at quality 0.88; none when it cannot be
// drawn or encoded.
std::optional<QByteArray> cover(const ClipRender::Look& look, int side);

}  // namespace Corvane::HostFiles
