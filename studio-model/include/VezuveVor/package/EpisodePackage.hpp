#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/StudioSound.hpp"
#include "VezuveVor/words/Transcript.hpp"

namespace VezuveVor {

// An episode's package folder. A plain value that only knows its folder; the path accessors
// touch nothing on disk. Every read and write of a package file goes beneath the package
// folder's descriptor (`Folder`): a symbolic link that leads out is refused with
// DocumentError::outside.
//
// Accessors that put an identifier into a file name give nothing when the identifier cannot
// stand as a file name (empty, "/", NUL, ".", "..", leading "."), so that an identifier read
// from a document never reaches outside its folder.
struct EpisodePackage {
  static constexpr std::string_view pathExtension = "corvane";

  std::filesystem::path url;

  std::filesystem::path document() const { return url / "episode.json"; }
  std::filesystem::path media() const { return url / "media"; }
  std::filesystem::path takes() const { return url / "takes"; }
  std::filesystem::path peaks() const { return url / "peaks"; }
  std::filesystem::path transcripts() const { return url / "transcripts"; }
  std::filesystem::path sound() const { return url / "sound"; }

  // "transcripts/" + id + ".json" and ".job".
  std::optional<std::filesystem::path> transcript(const EntityID& source) const;
  std::optional<std::filesystem::path> transcriptJob(const EntityID& source) const;
  // "transcripts/" + id + ".part.json": the words heard so far of a source being heard on this
  // computer, kept after every piece until its transcript is stored.
  std::optional<std::filesystem::path> transcriptPart(const EntityID& source) const;
  // "transcripts/.here": there while a transcription on this computer is under way, so that one
  // cut short by quitting goes on when the episode is next open.
  std::filesystem::path hearingHere() const { return transcripts() / ".here"; }
  // "recording-" + id + ".json"; the recorder passes the id of each recorded source.
  std::optional<std::filesystem::path> recordingNote(const EntityID& id) const;
  // "heard-" + id + ".json": the words heard of a take while it was recorded, beside its note.
  std::optional<std::filesystem::path> heardWords(const EntityID& id) const;
  // "sound/" + id + ".clean.caf".
  std::optional<std::filesystem::path> isolated(const EntityID& source) const;
  // "sound/" + id + "-" + amounts key + ".caf", and the ".json" note beside it.
  std::optional<std::filesystem::path> processed(const EntityID& source, const StudioSound::Amounts& amounts) const;
  std::optional<std::filesystem::path> processedNote(const EntityID& source, const StudioSound::Amounts& amounts) const;
  // The package folder with a package-relative path appended; nothing for the paths that the
  // episode rules call outside the package (empty, absolute, a ".." component) or one with NUL.
  std::optional<std::filesystem::path> file(std::string_view relative) const;

  // A new package is made complete in a hidden staging folder of its library and moved into
  // place (NewPackage); an existing package gets its missing "media", "takes" and "peaks" and
  // the document, and keeps its other files. io 5 when a folder cannot be made.
  static std::expected<EpisodePackage, DocumentError> create(const std::filesystem::path& url, const Episode& episode);
  // Encodes and writes "episode.json" durably.
  std::expected<void, DocumentError> write(const Episode& episode) const;
  // Reads "episode.json" (io 2 when it cannot be read) and decodes it.
  std::expected<Episode, DocumentError> read() const;
  // The same with the document's bytes read into `bytes`, which keeps its storage, so that one
  // who reads many packages allocates it once; `modified`, when given, receives the document's
  // content-modification time in whole seconds since 1970 (0 when it cannot be had).
  std::expected<Episode, DocumentError> read(std::string& bytes, std::int64_t* modified = nullptr) const;

  // The transcripts of the given sources that can be read; missing or damaged ones are left out.
  // `unreadable`, when given, receives the sources whose transcript is there and cannot be read
  // (cut short, not a transcript, no regular file, or refused by the system). Only regular files
  // are opened, without waiting, so a pipe in a transcript's place never blocks the reader.
  std::map<EntityID, Transcript> readTranscripts(const std::vector<EntityID>& sources,
                                                 std::vector<EntityID>* unreadable = nullptr) const;
  // Writes a source's transcript durably, making the "transcripts" folder when needed.
  std::expected<void, DocumentError> write(const Transcript& transcript, const EntityID& source) const;

  // The job id of a hosted transcription still running for the source; nothing when the
  // file is missing, unreadable, not UTF-8 or empty. The text is returned unchanged.
  std::optional<std::string> pendingTranscript(const EntityID& source) const;
  // Writes the job id durably, or removes the job file (ignoring failures) when given nothing.
  std::expected<void, DocumentError> setPendingTranscript(const std::optional<std::string>& job,
                                                          const EntityID& source) const;
  // The words heard so far of a source (the bytes as written): io ENOENT where there are none; a
  // pipe, device or folder in its place is refused unopened (io EINVAL, EISDIR), a file longer than
  // `limit` unread (io EFBIG). And their durable write, or their removal (ignoring failures) when
  // given nothing.
  std::expected<std::string, DocumentError> transcriptPartBytes(const EntityID& source,
                                                                std::size_t limit = SIZE_MAX) const;
  std::expected<void, DocumentError> setTranscriptPart(const std::optional<std::string>& bytes,
                                                       const EntityID& source) const;
  // Moves the entry `name` of the "transcripts" folder aside, beside it, under a name no reader
  // takes ("<name>.aside", else "<name>.aside-2" and on): the name it has now. Nothing is removed.
  std::expected<std::string, DocumentError> setAside(std::string_view name) const;
  // Sets aside the parts heard of sources that are not among `sources`, and parts that are no
  // regular file (a folder, a pipe), which no pass could read, replace or remove: the names they
  // have now.
  std::vector<std::string> tidyTranscripts(const std::vector<EntityID>& sources) const;
  // Whether a transcription on this computer is under way, and its mark set or removed.
  bool hearsHere() const;
  std::expected<void, DocumentError> setHearsHere(bool under) const;

  // The package folder, opened; io with the system's error number when it cannot be.
  std::expected<Folder, DocumentError> folder() const;
  // The whole file at `path` (one the accessors gave, or any path inside the package folder),
  // read beneath the package.
  std::expected<std::string, DocumentError> readFile(const std::filesystem::path& path) const;
  std::expected<void, DocumentError> readFile(const std::filesystem::path& path, std::string& bytes) const;
  // A handle on the package file at `relative` (checked like `file`), found beneath the package
  // without opening it; its path() is what a library that opens files by path is given.
  std::expected<FileHandle, DocumentError> locate(std::string_view relative) const;

  // The recovery notes present ("recording-*.json"), in name order; empty when the folder
  // cannot be listed.
  std::vector<std::filesystem::path> recordingNotes() const;

  bool operator==(const EpisodePackage&) const = default;
};

}  // namespace VezuveVor
