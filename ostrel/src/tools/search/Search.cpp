/*
 * Runs one search: the arguments are checked and compiled into RE2 expressions, the starting path
 * is resolved and opened, and a Walker then calls back for each file that no ignore rule or hidden
 * place excludes. The callback filters by glob, reads the file whole and gives the text to
 * searchText, which collects the matching lines in a shared list. Once the list is full, a false
 * return travels back through the walker and ends the walk. Bad arguments give a failure before
 * any file is searched, while files that cannot be read are passed over.
 */
#include "tools/search/Search.hpp"

#include "tools/Texts.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/files/FileTools.hpp"
#include "tools/files/Paths.hpp"
#include "tools/search/Glob.hpp"
#include "tools/search/Walker.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::search {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// UTF-8 check with a fast path for ASCII runs.
bool validUtf8(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size(), i = 0;
  while (i + 8 <= n) {
    // The mask picks the top bit of each of the eight bytes; a set bit means a byte beyond ASCII.
    // memcpy reads the word without needing alignment.
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  if (i == n) return true;
  // Everything before i is ASCII, so the rest starts on a character boundary.
  return util::validUtf8(text.substr(i));
}

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Whether matching the whole text at once can only find more than matching line by line, so
// that a file without a whole-text match has no matching line. \A and \z (and turning multi-line
// mode off) would mean something else for the whole text.
bool wholeTextPrefilterSound(std::string_view pattern) {
  // The character after a backslash is skipped with it, so an escaped backslash followed by "A" is
  // not taken for \A. A "-m" in plain text, as in "a-map", also gives false; that costs speed but
  // no results.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      char c = pattern[i + 1];
      if (c == 'A' || c == 'z') return false;
      ++i;
    } else if (pattern[i] == '-' && pattern[i + 1] == 'm') {
      return false;
    }
  }
  return true;
}

struct Matcher {
  RE2* line;
  RE2* whole;  // may be null
};

}  // namespace

Settings userSettings() { return Settings{globalIgnoreFile(env("HOME"), env("XDG_CONFIG_HOME"))}; }

ToolOutput run(const std::filesystem::path& folder, const nlohmann::json& args, const Settings& settings) {
  auto pattern = files::text(args, {"pattern", "query", "regex"});
  if (!pattern) return ToolOutput::failure(std::string(msg::searchNeedsPattern));
  bool ignoreCase = files::anyFlag(args, {"ignore_case", "case_insensitive", "i"});

  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(!ignoreCase);
  options.set_max_mem(64 << 20);
  RE2 lineRe(*pattern, options);
  if (!lineRe.ok()) return ToolOutput::failure(msg::fill(msg::badPattern, {search::quoted(*pattern), lineRe.error()}));
  std::unique_ptr<RE2> wholeRe;
  if (wholeTextPrefilterSound(*pattern)) {
    // The group puts the whole pattern, alternatives included, under multi-line mode, so ^ and $
    // also match at line breaks. If this form does not compile, the search goes line by line
    // without it.
    wholeRe = std::make_unique<RE2>("(?m:" + *pattern + ")", options);
    if (!wholeRe->ok()) wholeRe.reset();
  }

  std::string given = files::text(args, {"path", "file_path", "file", "filename"}).value_or(".");
  auto resolved = files::resolve(folder, given, settings.hidden);
  if (!resolved) return ToolOutput::failure(resolved.error());

  std::unique_ptr<RE2> globRe;
  if (auto glob = files::text(args, {"glob", "include"})) {
    RE2::Options globOptions;
    globOptions.set_log_errors(false);
    globRe = std::make_unique<RE2>(globToRegex(*glob), globOptions);
    if (!globRe->ok()) return ToolOutput::failure(msg::fill(msg::badGlob, {search::quoted(*glob), globRe->error()}));
  }

  const std::string folderText = folder.string();
  std::vector<std::string> results;
  bool cut = false;
  std::string content;

  // Adds the matching lines of one file to results; false means the limit is reached and the walk
  // must stop.
  auto searchText = [&](const std::string& shownPath, std::string_view text) -> bool {
    std::size_t pos = 0, lineNumber = 1;
    // lineRe sees a line without its "\r", but $ in multi-line mode matches before "\n" and not
    // before "\r": "cat$" would be missed in "cat\r\n". Such texts are therefore searched line by
    // line.
    const bool prefilter = wholeRe && text.find('\r') == std::string_view::npos;
    const re2::StringPiece whole(text.data(), text.size());
    while (pos < text.size()) {
      if (prefilter) {
        // Jump to the line where the next whole-text match begins; none means no line matches.
        re2::StringPiece found;
        if (!wholeRe->Match(whole, pos, text.size(), RE2::UNANCHORED, &found, 1)) return true;
        std::size_t at = static_cast<std::size_t>(found.data() - text.data());
        std::size_t lineStart = at > pos ? text.rfind('\n', at - 1) : std::string_view::npos;
        lineStart = (lineStart == std::string_view::npos || lineStart < pos) ? pos : lineStart + 1;
        lineNumber += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos),
                                                          text.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
        pos = lineStart;
        // An empty match after the final newline belongs to no line.
        if (pos >= text.size()) return true;
      }
      std::size_t end = text.find('\n', pos);
      std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      // The whole-text match may run across a newline, so the line still has to match by itself.
      if (RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), lineRe)) {
        // The limit is tested when a further match turns up, so a search with exactly
        // searchResults matches is not reported as cut.
        if (results.size() >= files::searchResults) {
          cut = true;
          return false;
        }
        while (!line.empty() && isTrailingSpace(line.back())) line.remove_suffix(1);
        results.push_back(shownPath + ":" + std::to_string(lineNumber) + ": " +
                          util::clamp(line, files::searchLineCharacters));
      }
      pos = next;
      ++lineNumber;
    }
    return true;
  };

  // The starting point is opened beneath the work folder like every file tool's path.
  auto startFd = files::openBeneath(folder, *resolved, O_RDONLY | O_NONBLOCK);
  if (!startFd) return ToolOutput::ok(std::string(msg::noMatches));
  // The walker needs the parent when the start is a file, because files are visited by folder
  // descriptor and name. The work folder stands in for its own parent, which lies outside it.
  auto parentFd =
      files::openBeneath(folder, *resolved == folder ? folder : resolved->parent_path(), O_RDONLY | O_DIRECTORY);
  std::vector<std::string> hidden;
  for (const auto& place : settings.hidden) hidden.push_back(place.string());
  Walker walker(folderText, settings.globalIgnore, std::move(hidden));
  // walk() closes the starting descriptor, hence release(); the parent's stays owned here. In the
  // callback, true means go on, also for a file that is skipped.
  walker.walk(resolved->string(), startFd->release(), parentFd ? parentFd->get() : -1,
              [&](int dirFd, const char* name, const std::string& path) -> bool {
                std::string shownPath = files::shown(folder, path);
                if (globRe && !RE2::PartialMatch(shownPath, *globRe)) return true;
                // The entry may have changed since it was listed: O_NOFOLLOW refuses a link,
                // O_NONBLOCK keeps a FIFO from blocking, and type and size are taken from the open
                // descriptor.
                int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) return true;
                struct stat st {};
                if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                    static_cast<std::uint64_t>(st.st_size) > files::searchFileBytes) {
                  ::close(fd);
                  return true;
                }
                // The extra byte leaves room for the read that reports the end, so an unchanged
                // file needs no doubling, and an empty file still gets a buffer that can grow.
                content.resize(static_cast<std::size_t>(st.st_size) + 1);
                std::size_t have = 0;
                bool failed = false;
                for (;;) {
                  if (have == content.size()) content.resize(content.size() * 2);
                  ssize_t n = ::read(fd, content.data() + have, content.size() - have);
                  if (n > 0) {
                    have += static_cast<std::size_t>(n);
                    // The file can grow after fstat(), so the limit is checked against the bytes
                    // really read as well.
                    if (have > files::searchFileBytes) {
                      failed = true;
                      break;
                    }
                    continue;
                  }
                  if (n < 0 && errno == EINTR) continue;
                  failed = n < 0;
                  break;
                }
                ::close(fd);
                if (failed) return true;
                // The buffer is reused from file to file and may be longer than this one; the
                // first "have" bytes are its text.
                std::string_view text(content.data(), have);
                if (!validUtf8(text)) return true;
                return searchText(shownPath, text);
              });

  if (results.empty()) return ToolOutput::ok(std::string(msg::noMatches));
  std::string out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i) out += '\n';
    out += results[i];
  }
  if (cut) out += msg::fill(msg::moreMatches, {std::to_string(files::searchResults)});
  return ToolOutput::ok(std::move(out));
}

}  // namespace ostrel::search

namespace ostrel::files {

// Joins the caller's hidden places with ignore settings that are read from the environment anew on
// each call.
event::ToolOutput search(const std::filesystem::path& folder, const nlohmann::json& args,
                         const std::vector<std::filesystem::path>& hidden) {
  auto settings = search::userSettings();
  settings.hidden = hidden;
  return search::run(folder, args, settings);
}

}  // namespace ostrel::files
