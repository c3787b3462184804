/*
 * Holds what the agent providers share: finding a command-line program, reading its version,
 * composing the text it is given, picking values from JSON and running it. Folder lists from the
 * environment pass through distinct, which drops repeats but keeps the order, and that order
 * decides which program find returns. runAgent takes a Running from start to finish and couples it
 * to the toolbox while lines are read. cliEnv turns the same kind of folder list into an agent's
 * PATH.
 */
#include "providers/Common.hpp"

#include "process/Environment.hpp"
#include "providers/Texts.hpp"
#include "tools/mod/Toolbox.hpp"
#include "util/Text.hpp"

#include <sys/stat.h>

#include <charconv>

namespace ostrel::providers {

namespace fs = std::filesystem;

namespace {

// Empty parts are kept: "a::b" gives a, an empty part and b, and empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(at, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Paths compared component by component ("/usr/bin/" equals "/usr/bin").
bool samePath(const fs::path& a, const fs::path& b) {
  // A trailing slash shows up as an empty last component, which skip passes over. Only the
  // spelling is compared: links and ".." are not resolved.
  auto ia = a.begin(), ib = b.begin();
  auto skip = [](fs::path::iterator& it, const fs::path& p) {
    while (it != p.end() && it->empty()) ++it;
  };
  while (true) {
    skip(ia, a);
    skip(ib, b);
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (*ia != *ib) return false;
    ++ia;
    ++ib;
  }
}

// Absolute folders in their order, each once.
std::vector<fs::path> distinct(const std::vector<std::string>& candidates) {
  std::vector<fs::path> kept;
  for (const auto& candidate : candidates) {
    if (candidate.empty() || candidate.front() != '/') continue;
    fs::path path(candidate);
    bool seen = false;
    for (const auto& earlier : kept) seen = seen || samePath(earlier, path);
    if (!seen) kept.push_back(path);
  }
  return kept;
}

// PATH, the user's .local/bin and the usual folders.
std::vector<std::string> usualFolders(const util::Env& env) {
  std::vector<std::string> candidates;
  if (auto path = util::lookup(env, "PATH"))
    for (auto& part : split(*path, ':')) candidates.push_back(part);
  if (auto home = util::lookup(env, "HOME")) candidates.push_back((fs::path(*home) / ".local/bin").string());
  for (const char* fixed : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"}) candidates.emplace_back(fixed);
  return candidates;
}

std::vector<std::string> cliFolders(const std::string& cli) {
  std::vector<std::string> candidates;
  for (auto& part : split(cli, ':'))
    if (!part.empty() && part.front() == '/') candidates.push_back(part);
  return candidates;
}

}  // namespace

// Once OSTREL_CLI_PATH is set it is the whole search, even when it names no absolute folder and
// the list comes out empty.
std::vector<fs::path> searchPath(const util::Env& env) {
  if (auto cli = util::lookup(env, "OSTREL_CLI_PATH")) return distinct(cliFolders(*cli));
  return distinct(usualFolders(env));
}

// Puts the override's folders in front of the usual ones instead of replacing them, as searchPath
// does.
std::vector<fs::path> programPath(const util::Env& env) {
  std::vector<std::string> candidates;
  if (auto cli = util::lookup(env, "OSTREL_CLI_PATH")) candidates = cliFolders(*cli);
  for (auto& folder : usualFolders(env)) candidates.push_back(std::move(folder));
  return distinct(candidates);
}

std::optional<fs::path> find(std::string_view program, const util::Env& env) {
  for (const auto& folder : searchPath(env)) {
    fs::path candidate = folder / std::string(program);
    struct stat info {};
    // stat follows links, so a link to an executable file counts, and a broken one is passed over.
    if (::stat(candidate.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return candidate;
  }
  return std::nullopt;
}

// Tries each run of digits and dots in turn: "tool 2.1 build 1.20.3" passes over 2.1, which has
// two parts, and gives 1, 20, 3. Parts after the third are ignored. An empty part, or a number too
// large for 32 bits, rejects the run and the scan goes on behind it.
std::optional<std::array<std::uint32_t, 3>> version(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto isRun = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (!isRun(text[i])) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && isRun(text[i])) ++i;
    auto parts = split(text.substr(start, i - start), '.');
    if (parts.size() < 3) continue;
    std::array<std::uint32_t, 3> numbers{};
    bool ok = true;
    for (std::size_t k = 0; k < 3 && ok; ++k) {
      const auto& part = parts[k];
      if (part.empty()) {
        ok = false;
        break;
      }
      auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), numbers[k]);
      ok = ec == std::errc() && end == part.data() + part.size();
    }
    if (ok) return numbers;
  }
  return std::nullopt;
}

std::string versionText(const std::array<std::uint32_t, 3>& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]);
}

std::string workingNotes(const fs::path& folder, bool helper, bool replaced,
                         const std::optional<std::string>& instructions) {
  std::string out = texts::notesStart + folder.string() + texts::notesStartEnd;
  if (replaced) out += texts::notesReplaced;
  out += helper ? texts::notesHelper : texts::notesNotHelper;
  if (instructions) {
    std::string trimmed = util::trim(*instructions);
    if (!trimmed.empty()) out += "\n\n" + trimmed;
  }
  return out;
}

// The catch-up text goes first and the new text last, with carryOn right before it when the turn
// continues. With neither, the text is passed on unchanged.
std::string opening(const std::string& text, const std::optional<std::string>& catchUp, bool continues) {
  if (catchUp) {
    if (continues) return *catchUp + "\n\n## Now\n" + texts::carryOn + "\n" + text;
    return *catchUp + "\n\n## Now\nThe person asks:\n" + text;
  }
  if (continues) return std::string(texts::carryOn) + "\n" + text;
  return text;
}

std::optional<std::string> textAt(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A missing, negative, floating-point or non-numeric value counts as 0.
std::uint64_t count(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return 0;
}

std::string lastLine(const std::string& text) {
  std::string last;
  std::size_t start = 0;
  // After a final newline start equals the size, where substr still gives an empty line; empty
  // lines do not replace last, so "a\nb\n" gives b.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = util::trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!line.empty()) last = line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return last;
}

std::expected<AgentRun, Error> runAgent(const process::Command& command, const std::string& prompt,
                                        tools::Toolbox& toolbox, const std::function<void(const std::string&)>& read,
                                        const char* couldNotStart) {
  auto running = process::Running::start(command, prompt);
  if (!running) return std::unexpected(Error::message(couldNotStart + Error::io(running.error()).text()));
  AgentRun run;
  // The toolbox has the run's Caught only while lines are read. The loop ends when next gives
  // nothing, which is the state finish needs.
  toolbox.hearAfter((*running)->caught());
  while (auto line = (*running)->next(*toolbox.stop())) read(*line);
  toolbox.hearAfter(nullptr);
  run.killed = (*running)->killed();
  run.finished = (*running)->finish();
  return run;
}

namespace claude_code {

util::Env cliEnv(const util::Env& env) {
  std::string path;
  bool colon = false;
  for (const auto& folder : programPath(env)) {
    std::string text = util::lossyUtf8(folder.string());
    // A colon inside a folder, as with HOME=/home/a:b, cannot be expressed in PATH and would read
    // as two folders; PATH is then given as empty.
    colon = colon || text.find(':') != std::string::npos;
    if (!path.empty()) path += ':';
    path += text;
  }
  return process::agentEnvironment(env, colon ? std::string() : path);
}

}  // namespace claude_code

}  // namespace ostrel::providers
