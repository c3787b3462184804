/*
 * Parses ignore rules into a list in file order and answers for a path by trying them from the
 * last to the first. Parsing marks patterns that are a plain name, or a "*" with a plain ending,
 * so that decide() compares strings for these and leaves the rest to wildmatch().
 */
#include "tools/search/IgnoreFile.hpp"

#include "tools/search/Wildmatch.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel::search {
namespace {

// A backslash counts as wild, so a pattern with escapes goes to wildmatch() with the escapes still
// in it.
bool hasWild(std::string_view s) { return s.find_first_of("*?[\\") != std::string_view::npos; }

// Takes over fd and closes it; a negative fd gives an empty text and thus no rules.
std::string readFd(int fd) {
  std::string out;
  if (fd < 0) return out;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fd);
  return out;
}

}  // namespace

IgnoreFile IgnoreFile::read(int dirFd, const char* name) {
  // O_NONBLOCK keeps the open from hanging when the name belongs to a FIFO.
  return parse(readFd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK)));
}

IgnoreFile IgnoreFile::readPath(const std::string& path) {
  return parse(readFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)));
}

IgnoreFile IgnoreFile::parse(std::string_view text) {
  IgnoreFile file;
  std::size_t start = 0;
  // A last line without a newline leaves start at size + 1, which ends the loop; after a final
  // newline one empty line follows and is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Trailing spaces go unless a backslash keeps the last of them.
    while (!line.empty() && line.back() == ' ') {
      if (line.size() >= 2 && line[line.size() - 2] == '\\') break;
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    Rule rule;
    if (line.front() == '!') {
      rule.negated = true;
      line.remove_prefix(1);
    }
    // The trailing slash goes before the test for anchoring: "build/" matches a folder of that
    // name at any depth, while "/build/" and "a/b" are tied to the base folder.
    if (!line.empty() && line.back() == '/') {
      rule.folderOnly = true;
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    rule.anchored = line.find('/') != std::string_view::npos;
    if (!line.empty() && line.front() == '/') line.remove_prefix(1);
    if (line.empty()) continue;
    rule.pattern = std::string(line);
    if (!rule.anchored && !hasWild(line)) {
      rule.kind = Kind::literal;
    } else if (!rule.anchored && line.size() > 1 && line[0] == '*' && !hasWild(line.substr(1))) {
      // "*.o" is kept as the suffix ".o"; a lone "*" stays wild.
      rule.kind = Kind::suffix;
      rule.pattern = std::string(line.substr(1));
    }
    file.rules_.push_back(std::move(rule));
  }
  return file;
}

std::optional<bool> IgnoreFile::decide(std::string_view relative, bool isFolder) const {
  std::string_view name = relative;
  if (auto slash = relative.rfind('/'); slash != std::string_view::npos) name = relative.substr(slash + 1);
  // With "*.log" followed by "!keep.log", the name keep.log meets the second rule first and is
  // kept; a.log falls through to the first and is ignored.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    const Rule& rule = *it;
    if (rule.folderOnly && !isFolder) continue;
    bool hit;
    switch (rule.kind) {
      case Kind::literal:
        hit = name == rule.pattern;
        break;
      case Kind::suffix:
        hit = name.size() >= rule.pattern.size() && name.ends_with(rule.pattern);
        break;
      default:
        hit = wildmatch(rule.pattern, rule.anchored ? relative : name);
        break;
    }
    if (hit) return !rule.negated;
  }
  return std::nullopt;
}

}  // namespace ostrel::search
