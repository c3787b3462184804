/*
 * Reads a text file below the work folder and returns a window of its lines. The path is resolved,
 * opened and checked on the open descriptor, then the whole content is loaded, validated as UTF-8
 * and split, and lines are joined until the line or byte limit is met. A header with the line
 * range is added only when part of the file was left out.
 */
#include "tools/files/FileIo.hpp"
#include "tools/files/FileTools.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/Texts.hpp"
#include "util/Json.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace ostrel::files {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

namespace {
const Keys pathKeys = {"path", "file_path", "file", "filename"};
}

// The lines are views into text, which must outlive them. A final newline adds no empty line and
// empty text gives none: "a\r\nb\n" yields "a" and "b". A '\r' is dropped only before a '\n', so
// one at the very end of the text stays.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

ToolOutput read(const fs::path& folder, const nlohmann::json& args, const std::vector<fs::path>& hidden) {
  auto given = text(args, pathKeys);
  if (!given) return ToolOutput::failure(std::string(msg::readNeedsPath));
  auto resolved = resolve(folder, *given, hidden);
  if (!resolved) return ToolOutput::failure(resolved.error());

  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the type checks below
  // then turn such a file away.
  auto fd = openBeneath(folder, *resolved, O_RDONLY | O_NONBLOCK);
  if (!fd) {
    int e = fd.error().value();
    if (e == ENOENT || e == ENOTDIR) return ToolOutput::failure(msg::fill(msg::notThere, {*given}));
    if (e == ELOOP || e == EXDEV) return ToolOutput::failure(msg::fill(msg::outside, {*given}));
    return ToolOutput::failure(msg::fill(msg::couldNotRead, {*given, errorText(fd.error())}));
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return ToolOutput::failure(msg::fill(msg::notThere, {*given}));
  if (S_ISDIR(st.st_mode)) return ToolOutput::failure(msg::fill(msg::isFolderList, {*given}));
  if (!S_ISREG(st.st_mode))
    return ToolOutput::failure(msg::fill(msg::couldNotRead, {*given, errorText(notPlainFile())}));
  int flags = ::fcntl(fd->get(), F_GETFL);
  // The flag served the open alone; readAll() gets a descriptor in ordinary blocking mode.
  if (flags >= 0) ::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK);
  auto content = readAll(fd->get());
  if (!content) return ToolOutput::failure(msg::fill(msg::couldNotRead, {*given, errorText(content.error())}));
  if (!util::validUtf8(*content))
    return ToolOutput::failure(msg::fill(msg::notText, {*given, std::to_string(st.st_size)}));

  auto lines = splitLines(*content);
  std::size_t total = lines.size();
  std::size_t first = 0;
  // Offsets count from 1, and 0 is taken as 1. One past the end is capped: offset 9 in a 3-line
  // file gives first = 3, which leaves no lines to take.
  if (auto n = number(args, {"offset", "from", "start"})) first = *n == 0 ? 0 : std::min<std::uint64_t>(total, *n - 1);
  std::size_t limit = readLines;
  // A request can only lower the limit; anything from readLines upwards keeps the default.
  if (auto n = number(args, {"limit", "lines", "count"}); n && *n < readLines) limit = static_cast<std::size_t>(*n);

  std::string joined;
  std::size_t taken = 0, bytes = 0;
  for (std::size_t i = first; i < total && taken < limit; ++i) {
    std::size_t cost = lines[i].size() + 1;
    // The first line is taken whatever its size, so one line longer than readBytes is still
    // returned whole instead of an empty answer.
    if (taken > 0 && bytes + cost > readBytes) break;
    if (taken > 0) joined += '\n';
    joined += lines[i];
    bytes += cost;
    ++taken;
  }
  // True when lines were skipped in front or remain behind; a file returned in full goes out bare.
  if (first != 0 || taken < total - first)
    return ToolOutput::ok(msg::fill(
        msg::linesHeader, {std::to_string(first + 1), std::to_string(first + taken), std::to_string(total), joined}));
  return ToolOutput::ok(std::move(joined));
}

}  // namespace ostrel::files
