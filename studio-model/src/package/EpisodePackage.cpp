/*
 * Maps an episode's package folder to file paths, and reads and writes the document, transcripts,
 * transcript jobs and marker files in it. The path accessors only build names; the reading and
 * writing methods open the package folder and work with names relative to it, so that a path
 * leading outside can be told apart as its own error. Transcript files share one set of helpers: a
 * bounded read, and a write that makes the folder first. Nothing is cached between calls, so each
 * one sees the disk as it is then.
 */
#include "VezuveVor/package/EpisodePackage.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/utf8.h>

#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/package/NewPackage.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

namespace VezuveVor {

namespace fs = std::filesystem;

namespace {

constexpr int noSuchFile = 2;  // ENOENT: what a failed read of the document reports
constexpr int ioFailure = 5;   // EIO: what a folder that cannot be made reports

// Builds folder/prefix+id+suffix, so id "a" with "recording-" and ".json" gives
// "recording-a.json". An identifier that cannot be a file name gives nothing, and callers must
// handle that before they touch the disk.
std::optional<fs::path> named(const fs::path& folder, const EntityID& id, std::string_view prefix,
                              std::string_view suffix) {
  if (!id.isUsableAsName()) return std::nullopt;
  std::string name(prefix);
  name += id.value;
  name += suffix;
  return folder / name;
}

// U8_NEXT moves i past one character and sets c negative on a malformed sequence. Empty text
// passes, so a caller that needs content must test for that itself.
bool isUtf8(std::string_view text) {
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  // ICU counts in 32 bits. A size of 4294967297 would convert to 1 and only the first byte would
  // be checked, so a size that does not survive the conversion is refused.
  if (static_cast<std::size_t>(length) != text.size()) return false;
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// The package-relative form of a path the accessors made; nothing for one outside the folder.
std::optional<std::string> inside(const fs::path& url, const fs::path& path) {
  // Compares the paths as text, without the disk: "/p/sound/x.caf" under "/p" gives "sound/x.caf",
  // while "/q" gives "../q" and is refused.
  fs::path relative = path.lexically_relative(url);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.string();
}

// Keeps a path that leads outside the package distinct from ordinary input and output errors,
// which carry only their number.
DocumentError failure(const std::error_code& error, std::string_view relative) {
  if (leadsOutside(error)) return DocumentError::outside(std::string(relative));
  return DocumentError::io(error.value());
}

}  // namespace

// For a source "a" the transcripts folder can hold "a.json" for the finished transcript, "a.job"
// for a pending job and "a.part.json" for a partial one. tidyTranscripts relies on the last
// suffix.
std::optional<fs::path> EpisodePackage::transcript(const EntityID& source) const {
  return named(transcripts(), source, "", ".json");
}

std::optional<fs::path> EpisodePackage::transcriptJob(const EntityID& source) const {
  return named(transcripts(), source, "", ".job");
}

std::optional<fs::path> EpisodePackage::transcriptPart(const EntityID& source) const {
  return named(transcripts(), source, "", ".part.json");
}

std::optional<fs::path> EpisodePackage::recordingNote(const EntityID& id) const {
  return named(url, id, "recording-", ".json");
}

std::optional<fs::path> EpisodePackage::heardWords(const EntityID& id) const {
  return named(url, id, "heard-", ".json");
}

std::optional<fs::path> EpisodePackage::isolated(const EntityID& source) const {
  return named(sound(), source, "", ".clean.caf");
}

// The key of the amounts is part of the name, so sound made with amounts of another key lands in
// another file instead of replacing this one.
std::optional<fs::path> EpisodePackage::processed(const EntityID& source, const StudioSound::Amounts& amounts) const {
  return named(sound(), source, "", "-" + amounts.key() + ".caf");
}

// Must build the same stem as processed(), as the note and its sound are matched by name alone.
std::optional<fs::path> EpisodePackage::processedNote(const EntityID& source,
                                                      const StudioSound::Amounts& amounts) const {
  return named(sound(), source, "", "-" + amounts.key() + ".json");
}

// Checks the text only and never asks whether the file exists. "media/a.wav" passes, "/a" and
// "media/../a" do not, and "a..b" passes because only a whole segment of ".." is refused.
std::optional<fs::path> EpisodePackage::file(std::string_view relative) const {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  std::string_view rest = relative;
  while (true) {
    auto slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    // A NUL would end the path early in system calls, so the name opened would differ from the
    // name checked here.
    if (segment == ".." || segment.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return url / fs::path(std::string(relative));
}

// Where nothing has the name yet, the package is built under another name and renamed into place,
// so a half-made one is never seen there. Where something has it, the folders are filled in and
// the document is written in place.
std::expected<EpisodePackage, DocumentError> EpisodePackage::create(const fs::path& url, const Episode& episode) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so even a link to nothing counts as taken and is not
  // handled as a new package.
  if (!fs::exists(fs::symlink_status(url, ignored))) {
    auto made = NewPackage::begin(url, episode);
    if (!made) return std::unexpected(made.error());
    return made->place();
  }
  EpisodePackage package{url};
  auto folder = package.folder();
  if (!folder) return std::unexpected(DocumentError::io(ioFailure));
  for (std::string_view name : {"media", "takes", "peaks"}) {
    auto made = folder->folder(name, true);
    if (!made)
      return std::unexpected(leadsOutside(made.error()) ? failure(made.error(), name) : DocumentError::io(ioFailure));
  }
  // Written last, once the folders it goes with are there; a failure above leaves an existing
  // document as it was.
  auto written = package.write(episode);
  if (!written) return std::unexpected(written.error());
  return package;
}

std::expected<Folder, DocumentError> EpisodePackage::folder() const {
  auto opened = Folder::open(url);
  if (!opened) return std::unexpected(DocumentError::io(opened.error().value()));
  return std::move(*opened);
}

std::expected<void, DocumentError> EpisodePackage::write(const Episode& episode) const {
  // Encoded before the folder is opened, so an episode that cannot be encoded leaves the disk
  // untouched.
  auto bytes = EpisodeCoding::encode(episode);
  if (!bytes) return std::unexpected(bytes.error());
  auto folder = this->folder();
  if (!folder) return std::unexpected(folder.error());
  return writeDurably(*bytes, *folder, "episode.json");
}

std::expected<std::string, DocumentError> EpisodePackage::readFile(const fs::path& path) const {
  std::string bytes;
  auto read = readFile(path, bytes);
  if (!read) return std::unexpected(read.error());
  return bytes;
}

// Takes a full path as the accessors make it, but reads by the part relative to a freshly opened
// package folder. A path outside the package fails before anything is opened.
std::expected<void, DocumentError> EpisodePackage::readFile(const fs::path& path, std::string& bytes) const {
  auto relative = inside(url, path);
  if (!relative) return std::unexpected(DocumentError::outside(path.string()));
  auto folder = this->folder();
  if (!folder) return std::unexpected(folder.error());
  auto read = folder->read(*relative, bytes);
  if (!read) return std::unexpected(failure(read.error(), *relative));
  return {};
}

std::expected<FileHandle, DocumentError> EpisodePackage::locate(std::string_view relative) const {
  if (!file(relative)) return std::unexpected(DocumentError::outside(std::string(relative)));
  auto folder = this->folder();
  if (!folder) return std::unexpected(folder.error());
  // O_PATH gives a handle that stands for the file without opening it for reading, so its contents
  // cannot be read through this descriptor directly.
  auto found = folder->openFile(relative, O_PATH);
  if (!found) return std::unexpected(failure(found.error(), relative));
  return std::move(*found);
}

std::expected<Episode, DocumentError> EpisodePackage::read() const {
  std::string bytes;
  return read(bytes);
}

// Hands back the raw bytes beside the decoded episode. Except for a path leading outside, every
// failure to open or read is reported as a missing file, so callers cannot tell a refused
// permission from an absent document.
std::expected<Episode, DocumentError> EpisodePackage::read(std::string& bytes, std::int64_t* modified) const {
  // The document is read by its name beneath the package, without making its path.
  constexpr std::string_view name = "episode.json";
  auto folder = Folder::lookup(url);
  if (!folder) return std::unexpected(DocumentError::io(noSuchFile));
  struct stat facts {};
  if (auto read = folder->read(name, bytes, &facts); !read) {
    if (leadsOutside(read.error())) return std::unexpected(DocumentError::outside(std::string(name)));
    return std::unexpected(DocumentError::io(noSuchFile));
  }
  // Whole seconds; the fraction is dropped. It is set before decoding, so the caller has it even
  // when the document turns out to be damaged.
  if (modified != nullptr) *modified = static_cast<std::int64_t>(facts.st_mtim.tv_sec);
  return EpisodeCoding::decode(bytes);
}

// Sorts the sources into three groups: decoded ones go in the map, absent ones are left out
// silently, and those that are there but cannot be read or decoded are added to `unreadable`. If
// the package cannot be opened, the map is empty and `unreadable` is left alone.
std::map<EntityID, Transcript> EpisodePackage::readTranscripts(const std::vector<EntityID>& sources,
                                                               std::vector<EntityID>* unreadable) const {
  std::map<EntityID, Transcript> transcripts;
  auto folder = Folder::lookup(url);
  if (!folder) return transcripts;
  std::string bytes;
  for (const auto& source : sources) {
    auto path = transcript(source);
    if (!path) continue;
    const std::string relative = "transcripts/" + path->filename().string();
    auto read = folder->readRegular(relative, bytes, SIZE_MAX);
    // A missing transcript is normal, not damage. One that leads outside the package is passed
    // over the same way.
    if (!read && (read.error().value() == ENOENT || leadsOutside(read.error()))) continue;
    if (read) {
      if (auto decoded = TranscriptCoding::decode(bytes)) {
        transcripts.insert_or_assign(source, std::move(*decoded));
        continue;
      }
    }
    // Reached both by a failed read and by bytes that do not decode. The list is only added to, so
    // the caller's earlier entries stay.
    if (unreadable != nullptr) unreadable->push_back(source);
  }
  return transcripts;
}

namespace {

// Writes `bytes` durably as `name` in the package's "transcripts" folder, made when needed.
std::expected<void, DocumentError> writeTranscriptFile(const EpisodePackage& package, std::string_view bytes,
                                                       const fs::path& path) {
  auto folder = package.folder();
  if (!folder) return std::unexpected(DocumentError::io(ioFailure));
  auto transcripts = folder->folder("transcripts", true);
  // The system's own reason, so that a folder that may not be written is not told as a full disk.
  if (!transcripts)
    return std::unexpected(leadsOutside(transcripts.error()) ? DocumentError::outside("transcripts")
                                                             : DocumentError::io(transcripts.error().value()));
  // Only the file name of `path` counts here; the folder is the one just opened, not looked up
  // again by path.
  return writeDurably(bytes, *transcripts, path.filename().string());
}

}  // namespace

// The identifier and the encoding are both checked before the disk is touched, so neither failure
// can leave a file or make the folder.
std::expected<void, DocumentError> EpisodePackage::write(const Transcript& transcript, const EntityID& source) const {
  auto path = this->transcript(source);
  if (!path) return std::unexpected(DocumentError::io(EINVAL));  // an identifier that is no file name
  auto bytes = TranscriptCoding::encode(transcript);
  if (!bytes) return std::unexpected(DocumentError::damaged(bytes.error().text));
  return writeTranscriptFile(*this, *bytes, *path);
}

namespace {

// A file of the "transcripts" folder, read only where it is a regular file of at most `limit`
// bytes, so that no pipe in its place holds the reader.
std::expected<std::string, std::error_code> readBounded(const fs::path& url, const fs::path& name, std::size_t limit) {
  auto folder = Folder::lookup(url);
  if (!folder) return std::unexpected(folder.error());
  std::string bytes;
  auto read = folder->readRegular("transcripts/" + name.string(), bytes, limit);
  if (!read) return std::unexpected(read.error());
  return bytes;
}

constexpr std::size_t jobLimit = 4096;  // a job id is one short path segment

}  // namespace

// Missing, unreadable, longer than the limit, empty and not UTF-8 all look the same to the caller:
// no job is pending.
std::optional<std::string> EpisodePackage::pendingTranscript(const EntityID& source) const {
  auto path = transcriptJob(source);
  if (!path) return std::nullopt;
  auto text = readBounded(url, path->filename(), jobLimit);
  if (!text || text->empty() || !isUtf8(*text)) return std::nullopt;
  return std::move(*text);
}

namespace {

// Writes the bytes durably as the file of the "transcripts" folder, or removes it (ignoring
// failures) when given none.
std::expected<void, DocumentError> setTranscriptFile(const EpisodePackage& package,
                                                     const std::optional<std::string>& bytes,
                                                     const std::optional<fs::path>& path) {
  // No bytes means removal, which reports success even if there was no file or the identifier is
  // unusable. Only a write can fail, so callers cannot learn from the result that a removal took
  // effect.
  if (!bytes) {
    if (!path) return {};
    auto folder = package.folder();
    if (!folder) return {};
    if (auto transcripts = folder->folder("transcripts"))
      ::unlinkat(transcripts->fd(), path->filename().c_str(), 0);  // failures ignored
    return {};
  }
  if (!path) return std::unexpected(DocumentError::io(EINVAL));  // an identifier that is no file name
  return writeTranscriptFile(package, *bytes, *path);
}

}  // namespace

// Pass no job to clear the pending one; an empty string would instead write an empty file, which
// pendingTranscript reads as none.
std::expected<void, DocumentError> EpisodePackage::setPendingTranscript(const std::optional<std::string>& job,
                                                                        const EntityID& source) const {
  return setTranscriptFile(*this, job, transcriptJob(source));
}

// Unlike pendingTranscript, this keeps the reason for a failure, so an absent part can be told
// from one that could not be read.
std::expected<std::string, DocumentError> EpisodePackage::transcriptPartBytes(const EntityID& source,
                                                                             std::size_t limit) const {
  auto path = transcriptPart(source);
  if (!path) return std::unexpected(DocumentError::io(EINVAL));  // an identifier that is no file name
  auto read = readBounded(url, path->filename(), limit);
  if (!read) return std::unexpected(failure(read.error(), "transcripts/" + path->filename().string()));
  return std::move(*read);
}

std::expected<void, DocumentError> EpisodePackage::setTranscriptPart(const std::optional<std::string>& bytes,
                                                                     const EntityID& source) const {
  return setTranscriptFile(*this, bytes, transcriptPart(source));
}

// Renames a file within the transcripts folder and returns its new name, keeping the contents.
// Only a plain name is taken, so the rename cannot reach into another folder.
std::expected<std::string, DocumentError> EpisodePackage::setAside(std::string_view name) const {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    return std::unexpected(DocumentError::io(EINVAL));
  auto folder = this->folder();
  if (!folder) return std::unexpected(folder.error());
  auto transcripts = folder->folder("transcripts");
  if (!transcripts) return std::unexpected(failure(transcripts.error(), "transcripts"));
  const std::string from(name);
  // "a.part.json" becomes "a.part.json.aside", then "a.part.json.aside-2" if that is taken, up to
  // "-999". After that the call fails with EEXIST and the file keeps its name.
  for (int n = 1; n < 1000; ++n) {
    std::string aside = from + ".aside";
    if (n > 1) aside += "-" + std::to_string(n);
    // Never over another file set aside before.
    if (::renameat2(transcripts->fd(), from.c_str(), transcripts->fd(), aside.c_str(), RENAME_NOREPLACE) == 0) {
      transcripts->sync();
      return aside;
    }
    // Only a taken name is worth another try; any other error would come back for the next number
    // too.
    if (errno != EEXIST) return std::unexpected(DocumentError::io(errno));
  }
  return std::unexpected(DocumentError::io(EEXIST));
}

// Sets aside partial transcripts whose source is not in `sources`, and anything with such a name
// that is not a regular file. The new names no longer end in the suffix, so a second run passes
// over them. It is best effort: a file that cannot be renamed stays and is not listed.
std::vector<std::string> EpisodePackage::tidyTranscripts(const std::vector<EntityID>& sources) const {
  std::vector<std::string> setAside;
  auto folder = this->folder();
  if (!folder) return setAside;
  auto transcripts = folder->folder("transcripts");
  if (!transcripts) return setAside;
  auto names = transcripts->names();
  if (!names) return setAside;
  constexpr std::string_view suffix = ".part.json";
  for (const auto& name : *names) {
    if (!name.ends_with(suffix)) continue;
    // The reverse of transcriptPart: "a.part.json" gives the identifier "a".
    const EntityID id{name.substr(0, name.size() - suffix.size())};
    const bool known = std::ranges::find(sources, id) != sources.end();
    struct stat facts {};
    // Links are not followed, so a link counts as irregular even when it points to a regular file.
    const bool regular =
        ::fstatat(transcripts->fd(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(facts.st_mode);
    if (known && regular) continue;
    if (auto aside = this->setAside(name)) setAside.push_back(std::move(*aside));
  }
  return setAside;
}

// The marker counts by being readable within the limit; its contents are not looked at.
bool EpisodePackage::hearsHere() const { return readBounded(url, hearingHere().filename(), jobLimit).has_value(); }

std::expected<void, DocumentError> EpisodePackage::setHearsHere(bool under) const {
  // The text is only there to make a file; passing none removes the marker.
  return setTranscriptFile(*this, under ? std::optional<std::string>("here\n") : std::nullopt, hearingHere());
}

std::vector<fs::path> EpisodePackage::recordingNotes() const {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(url, error);
  if (error) return {};
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return {};
    std::string name = it->path().filename().string();
    if (name.starts_with("recording-") && name.ends_with(".json")) names.push_back(std::move(name));
  }
  // Directories are listed in no set order, so sorting makes the result repeatable. It compares
  // characters, not numbers: "recording-10.json" comes before "recording-9.json".
  std::ranges::sort(names);
  std::vector<fs::path> notes;
  notes.reserve(names.size());
  for (const auto& name : names) notes.push_back(url / name);
  return notes;
}

}  // namespace VezuveVor
