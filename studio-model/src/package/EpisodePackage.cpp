#include "VezuveVor/package/EpisodePackage.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>
#include <unicode/utf8.h>

#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

namespace VezuveVor {

namespace fs = std::filesystem;

namespace {

constexpr int noSuchFile = 2;  // ENOENT: what a failed read of the document reports
constexpr int ioFailure = 5;   // EIO: what a folder that cannot be made reports

std::optional<fs::path> named(const fs::path& folder, const EntityID& id, std::string_view prefix,
                              std::string_view suffix) {
  if (!id.isUsableAsName()) return std::nullopt;
  std::string name(prefix);
  name += id.value;
  name += suffix;
  return folder / name;
}

bool makeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return false;
  return fs::is_directory(folder, error);
}

// The whole file, or nothing when it cannot be read (missing, a folder, a read error).
std::optional<std::string> readAll(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool isUtf8(std::string_view text) {
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  if (static_cast<std::size_t>(length) != text.size()) return false;
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

} // namespace

std::optional<fs::path> EpisodePackage::transcript(const EntityID& source) const {
  return named(transcripts(), source, "", ".json");
}

std::optional<fs::path> EpisodePackage::transcriptJob(const EntityID& source) const {
  return named(transcripts(), source, "", ".job");
}

std::optional<fs::path> EpisodePackage::recordingNote(const EntityID& id) const {
  return named(url, id, "recording-", ".json");
}

std::optional<fs::path> EpisodePackage::isolated(const EntityID& source) const {
  return named(sound(), source, "", ".clean.caf");
}

std::optional<fs::path> EpisodePackage::processed(const EntityID& source, const StudioSound::Amounts& amounts) const {
  return named(sound(), source, "", "-" + amounts.key() + ".caf");
}

std::optional<fs::path> EpisodePackage::processedNote(const EntityID& source,
                                                      const StudioSound::Amounts& amounts) const {
  return named(sound(), source, "", "-" + amounts.key() + ".json");
}

std::optional<fs::path> EpisodePackage::file(std::string_view relative) const {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  std::string_view rest = relative;
  while (true) {
    auto slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (segment == ".." || segment.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return url / fs::path(std::string(relative));
}

std::expected<EpisodePackage, DocumentError> EpisodePackage::create(const fs::path& url, const Episode& episode) {
  EpisodePackage package{url};
  for (const auto& folder : {package.url, package.media(), package.takes(), package.peaks()}) {
    if (!makeFolder(folder)) return std::unexpected(DocumentError::io(ioFailure));
  }
  auto written = package.write(episode);
  if (!written) return std::unexpected(written.error());
  return package;
}

std::expected<void, DocumentError> EpisodePackage::write(const Episode& episode) const {
  auto bytes = EpisodeCoding::encode(episode);
  if (!bytes) return std::unexpected(bytes.error());
  return writeDurably(*bytes, document());
}

std::expected<Episode, DocumentError> EpisodePackage::read() const {
  auto bytes = readAll(document());
  if (!bytes) return std::unexpected(DocumentError::io(noSuchFile));
  return EpisodeCoding::decode(*bytes);
}

std::map<EntityID, Transcript> EpisodePackage::readTranscripts(const std::vector<EntityID>& sources) const {
  std::map<EntityID, Transcript> transcripts;
  for (const auto& source : sources) {
    auto path = transcript(source);
    if (!path) continue;
    auto bytes = readAll(*path);
    if (!bytes) continue;
    auto read = TranscriptCoding::decode(*bytes);
    if (read) transcripts.insert_or_assign(source, std::move(*read));
  }
  return transcripts;
}

std::expected<void, DocumentError> EpisodePackage::write(const Transcript& transcript,
                                                         const EntityID& source) const {
  auto path = this->transcript(source);
  if (!path) return std::unexpected(DocumentError::io(EINVAL));  // an identifier that is no file name
  if (!makeFolder(transcripts())) return std::unexpected(DocumentError::io(ioFailure));
  auto bytes = TranscriptCoding::encode(transcript);
  if (!bytes) return std::unexpected(DocumentError::damaged(bytes.error().text));
  return writeDurably(*bytes, *path);
}

std::optional<std::string> EpisodePackage::pendingTranscript(const EntityID& source) const {
  auto path = transcriptJob(source);
  if (!path) return std::nullopt;
  auto text = readAll(*path);
  if (!text || text->empty() || !isUtf8(*text)) return std::nullopt;
  return text;
}

std::expected<void, DocumentError> EpisodePackage::setPendingTranscript(const std::optional<std::string>& job,
                                                                        const EntityID& source) const {
  auto path = transcriptJob(source);
  if (!job) {
    std::error_code ignored;
    if (path) fs::remove(*path, ignored);
    return {};
  }
  if (!path) return std::unexpected(DocumentError::io(EINVAL));  // an identifier that is no file name
  if (!makeFolder(transcripts())) return std::unexpected(DocumentError::io(ioFailure));
  return writeDurably(*job, *path);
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
  std::ranges::sort(names);
  std::vector<fs::path> notes;
  notes.reserve(names.size());
  for (const auto& name : names) notes.push_back(url / name);
  return notes;
}

} // namespace VezuveVor
