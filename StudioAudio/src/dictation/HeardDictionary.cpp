/*
 * Builds a smaller pronunciation dictionary in memory, holding just the entries whose words a
 * language model knows, and offers it as a file path. The words come from the model file's tail,
 * the dictionary's lines are filtered against them, and the result is written to an anonymous
 * memory file. The object owns that file's descriptor, so the path works only while the object
 * lives.
 */
#include "StudioAudio/dictation/HeardDictionary.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>

namespace StudioAudio {
namespace {

constexpr std::string_view trieHeader = "Trie Language Model";
// No word of a language model is near this long; the words' block is looked for within it.
constexpr std::size_t longestWord = 256;

std::optional<std::string> readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::uint32_t littleEndian32(const char* at) {
  std::uint32_t value = 0;
  // Taken from the highest byte down, so bytes 5, 1, 0, 0 give 261 whatever the machine's own byte
  // order.
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(at[i]);
  return value;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote <= 0) return false;
    bytes.remove_prefix(std::size_t(wrote));
  }
  return true;
}

}  // namespace

// The words are taken to be zero-terminated strings at the very end of the file, with the block's
// length in the four bytes before them. Anything that does not fit this gives nullopt.
std::optional<std::unordered_set<std::string>> HeardDictionary::modelWords(const std::filesystem::path& languageModel) {
  std::ifstream in(languageModel, std::ios::binary);
  if (!in) return std::nullopt;
  // The header text, one byte that must not be zero, then the word count in four bytes: 24 bytes
  // in all.
  std::string head(trieHeader.size() + 1 + 4, '\0');
  if (!in.read(head.data(), std::streamsize(head.size())) || !head.starts_with(trieHeader) ||
      head[trieHeader.size()] == 0)
    return std::nullopt;
  const std::uint32_t count = littleEndian32(head.data() + trieHeader.size() + 1);
  in.seekg(0, std::ios::end);
  const auto size = std::uint64_t(in.tellg());
  if (count == 0 || !in || size <= head.size()) return std::nullopt;
  // The block is at most a longest word a word; its length comes just before it.
  const std::uint64_t tailSize = std::min<std::uint64_t>(size - head.size(), std::uint64_t(count) * longestWord + 4);
  std::string tail(std::size_t(tailSize), '\0');
  in.seekg(std::streamoff(size - tailSize));
  if (!in.read(tail.data(), std::streamsize(tail.size())) || tail.back() != 0) return std::nullopt;
  // The first word's end is the count-th zero byte from the end.
  std::size_t firstEnd = tail.size();
  // For two words "a" and "bc" the block is five bytes, and the second zero from the end is the
  // one closing "a".
  for (std::uint32_t seen = 0; seen < count;) {
    if (firstEnd == 0) return std::nullopt;
    if (tail[--firstEnd] == 0) ++seen;
  }
  // It begins where the length before it counts the block to the end.
  std::optional<std::size_t> begins;
  for (std::size_t at = firstEnd; at >= 4 && firstEnd - at <= longestWord; --at) {
    // Stepping back from that zero, the start of "a" is found where the stored length, 5, equals
    // the bytes left. This is tested before the stop at a zero byte, because the length's own top
    // byte is zero for any block under 16 MiB.
    if (littleEndian32(tail.data() + at - 4) == tail.size() - at) {
      begins = at;
      break;
    }
    if (tail[at - 1] == 0) break;
  }
  if (!begins || *begins == firstEnd) return std::nullopt;
  std::unordered_set<std::string> words;
  words.reserve(count);
  for (std::size_t at = *begins; at < tail.size();) {
    // An end is found each time, since the tail's last byte was checked to be zero.
    const std::size_t end = tail.find('\0', at);
    words.emplace(tail, at, end - at);
    at = end + 1;
  }
  return words;
}

// Lines are kept whole, so "read(2) R EH D" is looked up as "read" but copied with its "(2)". The
// number returned counts lines, not different words.
std::pair<std::string, std::size_t> HeardDictionary::keptLines(std::string_view dictionary,
                                                               const std::unordered_set<std::string>& known) {
  std::string kept;
  std::size_t entries = 0;
  std::string word;
  while (!dictionary.empty()) {
    const std::size_t end = dictionary.find('\n');
    const std::string_view line = dictionary.substr(0, end);
    dictionary.remove_prefix(end == std::string_view::npos ? dictionary.size() : end + 1);
    word.assign(line.substr(0, line.find_first_of(" \t")));
    // "word(2)" is the word's second pronunciation.
    if (const auto open = word.find('('); open != std::string::npos && open > 0 && word.ends_with(')'))
      word.resize(open);
    if (word.empty() || !known.contains(word)) continue;
    kept.append(line).push_back('\n');
    ++entries;
  }
  return {std::move(kept), entries};
}

std::optional<HeardDictionary> HeardDictionary::make(const std::filesystem::path& dictionary,
                                                     const std::filesystem::path& languageModel) {
  const auto known = modelWords(languageModel);
  if (!known) return std::nullopt;
  const auto text = readWhole(dictionary);
  if (!text) return std::nullopt;
  auto [kept, entries] = keptLines(*text, *known);
  // A dictionary with no entry left counts as a failure, like an unreadable file.
  if (entries == 0) return std::nullopt;
  const int fd = ::memfd_create("corvane-heard-dictionary", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The object takes the descriptor before the write, so a failed write still closes it.
  HeardDictionary made(fd, entries);
  if (!writeAll(fd, kept)) return std::nullopt;
  return made;
}

HeardDictionary::~HeardDictionary() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so just one of the two destructors closes the descriptor.
HeardDictionary::HeardDictionary(HeardDictionary&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), entries_(other.entries_) {}

// Opening this path gives a fresh read position at the start, although the descriptor's own stands
// at the end after writing. It names the calling process, so another process cannot use it.
std::string HeardDictionary::path() const { return "/proc/self/fd/" + std::to_string(fd_); }

}  // namespace StudioAudio
