/*
 * Walks a folder tree depth first and calls the visitor for regular files that are neither hidden
 * nor ignored. The ignore files met on the way down form a stack of levels, outermost first:
 * walk() fills it from the folders above the start, walkFolder() adds one level per folder and
 * takes it off again, and ignored() reads it from the deepest up. Folders and files are reached
 * through the descriptor of their parent. The last part finds the user's global ignore file by
 * reading git's configuration, and its rules are asked after the stack has no answer.
 */
#include "tools/search/Walker.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::search {
namespace {

// path must be base or lie below it: "/a/b" under "/a" gives "b", and base itself gives an empty
// view. The root is handled apart because its slash is already part of base.
std::string_view relativeTo(std::string_view base, std::string_view path) {
  if (base == "/") return path.substr(1);
  if (path.size() <= base.size()) return {};
  return path.substr(base.size() + 1);
}

std::string joinPath(const std::string& folder, std::string_view name) {
  std::string out;
  out.reserve(folder.size() + name.size() + 1);
  out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// A symbolic link is not followed and so counts as neither file nor folder.
bool exists(int dirFd, const char* name, bool folder) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The name is copied because a later readdir() may overwrite the one it returned.
struct Entry {
  std::string name;
  unsigned char type;
};

}  // namespace

Walker::Walker(std::string anchor, std::optional<std::string> globalIgnore, std::vector<std::string> hidden)
    : anchor_(std::move(anchor)), hidden_(std::move(hidden)) {
  if (globalIgnore) {
    auto file = std::make_shared<IgnoreFile>(IgnoreFile::readPath(*globalIgnore));
    // A file without rules leaves global_ null, so ignored() skips it.
    if (!file->empty()) global_ = std::move(file);
  }
}

// Adds the rules of one folder to the stack. The flags spare an open for files known to be absent;
// an absent or empty file leaves a null pointer, which ignored() passes over.
void Walker::pushLevel(int dirFd, const std::string& base, bool hasIgnore, bool hasGitignore, bool hasGit) {
  Level level{base, nullptr, nullptr, nullptr};
  auto load = [&](const char* name) -> std::shared_ptr<const IgnoreFile> {
    auto file = std::make_shared<IgnoreFile>(IgnoreFile::read(dirFd, name));
    return file->empty() ? nullptr : file;
  };
  if (hasIgnore) level.ignore = load(".ignore");
  if (hasGitignore) level.gitignore = load(".gitignore");
  if (hasGit) level.exclude = load(".git/info/exclude");
  levels_.push_back(std::move(level));
}

bool Walker::ignored(const std::string& path, bool isFolder) const {
  // .ignore beats .gitignore beats the repository's exclude file beats the global file; within
  // each kind the deepest folder that has a say decides.
  for (int kind = 0; kind < 3; ++kind) {
    // All levels are asked for one kind before the next kind gets a turn: "!a.log" in /w/.ignore
    // keeps /w/sub/a.log even when /w/sub/.gitignore has "*.log".
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
      const IgnoreFile* file = kind == 0 ? it->ignore.get() : kind == 1 ? it->gitignore.get() : it->exclude.get();
      if (!file) continue;
      if (auto d = file->decide(relativeTo(it->base, path), isFolder)) return *d;
    }
  }
  // The character after the anchor must be a slash, or "/work2/x" would pass as lying below
  // "/work".
  if (global_ && path.size() > anchor_.size() && path.starts_with(anchor_) &&
      (anchor_ == "/" || path[anchor_.size()] == '/'))
    if (auto d = global_->decide(relativeTo(anchor_, path), isFolder)) return *d;
  return false;
}

void Walker::walk(const std::string& start, const Visit& visit) {
  int fd = ::open(start.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  auto slash = start.rfind('/');
  std::string parent = slash == 0 ? "/" : start.substr(0, slash);
  int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  walk(start, fd, parentFd, visit);
  if (parentFd >= 0) ::close(parentFd);
}

// Takes over fd and closes it on every path, but leaves parentFd to the caller. start is an
// absolute path and is not itself put to the ignore rules, so a file named directly is visited
// even if a rule covers it.
void Walker::walk(const std::string& start, int fd, int parentFd, const Visit& visit) {
  levels_.clear();
  // The folders above the starting point bring their ignore files too.
  std::vector<std::string> ancestors;
  {
    std::string p = start;
    while (p.size() > 1) {
      auto slash = p.rfind('/');
      p = slash == 0 ? "/" : p.substr(0, slash);
      ancestors.push_back(p);
    }
  }
  // For "/a/b/c" the list is "/a/b", "/a", "/"; going through it backwards puts the root at the
  // bottom of the stack, as ignored() expects. A folder that cannot be opened adds no level.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    int dir = ::open(it->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) continue;
    pushLevel(dir, *it, exists(dir, ".ignore", false), exists(dir, ".gitignore", false), exists(dir, ".git", true));
    ::close(dir);
  }

  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    walkFolder(fd, start, visit);  // takes fd
  } else {
    ::close(fd);
    // The name is the tail of start after its last slash, so it is null-terminated without a copy.
    if (S_ISREG(st.st_mode) && parentFd >= 0) visit(parentFd, start.c_str() + start.rfind('/') + 1, start);
  }
  levels_.clear();
}

bool Walker::hidden(const std::string& path) const {
  // The slash test keeps a hidden "/h/.ssh" from also hiding "/h/.sshx".
  for (const auto& place : hidden_)
    if (path == place || (path.size() > place.size() && path.starts_with(place) && path[place.size()] == '/'))
      return true;
  return false;
}

// Takes over dirFd: closedir() closes it along with the stream, and until then it serves for
// opening the children. false means that the visitor asked to stop; a folder that cannot be read
// gives true, so the walk goes on.
bool Walker::walkFolder(int dirFd, const std::string& path, const Visit& visit) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return true;
  }
  // The folder is listed in full before any child is judged, since its ignore files can turn up
  // anywhere in the listing and their rules apply to all its entries.
  std::vector<Entry> entries;
  bool hasIgnore = false, hasGitignore = false, hasGit = false;
  while (dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    unsigned char type = e->d_type;
    // Some file systems do not report a type in the listing, so it is asked for separately.
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dirFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (n[0] == '.') {
      if (std::strcmp(n, ".git") == 0) {
        // .git is never entered; as a folder it just tells pushLevel() to look for the exclude
        // file.
        hasGit = type == DT_DIR;
        continue;
      }
      if (type == DT_REG && std::strcmp(n, ".ignore") == 0) hasIgnore = true;
      if (type == DT_REG && std::strcmp(n, ".gitignore") == 0) hasGitignore = true;
    }
    // Symbolic links are dropped here, so a link back to a parent cannot make the walk go round in
    // circles.
    if (type != DT_DIR && type != DT_REG) continue;
    entries.push_back({n, type});
  }
  std::size_t depth = levels_.size();
  pushLevel(dirFd, path, hasIgnore, hasGitignore, hasGit);
  bool goOn = true;
  for (const auto& entry : entries) {
    std::string child = joinPath(path, entry.name);
    bool folder = entry.type == DT_DIR;
    // An ignored folder is not entered at all, so a "!" rule for something inside it has no
    // effect.
    if (hidden(child) || ignored(child, folder)) continue;
    if (folder) {
      // O_NOFOLLOW makes this fail if the folder was replaced by a link after the listing.
      int fd = ::openat(dirFd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      if (!walkFolder(fd, child, visit)) {
        goOn = false;
        break;
      }
    } else if (!visit(dirFd, entry.name.c_str(), child)) {
      goOn = false;
      break;
    }
  }
  // Reached after an early stop too, so the caller finds the stack as it left it.
  levels_.resize(depth);
  ::closedir(dir);
  return goOn;
}

namespace {

std::string expandHome(std::string value, const std::optional<std::string>& home) {
  // substr(1) keeps the slash: "~/x" with home "/h" gives "/h/x". Other forms, such as "~name/x",
  // stay as written.
  if (home && value.starts_with("~/")) return *home + value.substr(1);
  return value;
}

// core.excludesFile of one git configuration file, when it sets it.
std::optional<std::string> excludesFrom(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  // Each later setting in the file replaces the one before it.
  std::optional<std::string> found;
  std::string line, section;
  while (std::getline(in, line)) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) continue;
    std::string_view rest(line);
    rest.remove_prefix(i);
    if (rest.front() == '#' || rest.front() == ';') continue;
    if (rest.front() == '[') {
      auto close = rest.find(']');
      section.clear();
      for (char c : rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1)) {
        if (c == ' ' || c == '"') break;
        section += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      // A key may follow the header on the same line, as in "[core] excludesFile = x", so the rest
      // of the line is read on.
      rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
      auto j = rest.find_first_not_of(" \t");
      if (j == std::string_view::npos) continue;
      rest.remove_prefix(j);
    }
    if (section != "core") continue;
    auto eq = rest.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key;
    for (char c : rest.substr(0, eq))
      if (c != ' ' && c != '\t') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key != "excludesfile") continue;
    std::string_view value = rest.substr(eq + 1);
    std::string out;
    bool quoted = false;
    for (std::size_t k = 0; k < value.size(); ++k) {
      char c = value[k];
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      // Outside quotes "#" and ";" start a comment, so "a;b" in quotes keeps its semicolon.
      if (!quoted && (c == '#' || c == ';')) break;
      // The escaped character is consumed here, so \" adds a quote without switching the quoted
      // state.
      if (c == '\\' && k + 1 < value.size()) {
        char n = value[++k];
        out += n == 'n' ? '\n' : n == 't' ? '\t' : n;
        continue;
      }
      out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    std::size_t lead = out.find_first_not_of(" \t");
    // A key set to nothing gives an empty string, which differs from nullopt for a file that does
    // not set it.
    found = lead == std::string::npos ? std::string() : out.substr(lead);
  }
  return found;
}

}  // namespace

std::optional<std::string> globalIgnoreFile(std::optional<std::string> home, std::optional<std::string> xdgConfigHome) {
  // An empty XDG_CONFIG_HOME counts as unset; otherwise the paths below would start at the root.
  if (xdgConfigHome && xdgConfigHome->empty()) xdgConfigHome.reset();
  std::optional<std::string> configDir;
  if (xdgConfigHome)
    configDir = *xdgConfigHome;
  else if (home)
    configDir = *home + "/.config";
  std::optional<std::string> value;
  if (configDir)
    if (auto v = excludesFrom(*configDir + "/git/config")) value = v;
  // Read second, so that a value in ~/.gitconfig wins over the one in the configuration folder.
  if (home)
    if (auto v = excludesFrom(*home + "/.gitconfig")) value = v;
  if (value && !value->empty()) return expandHome(*value, home);
  // The default place when no path is configured: with home "/h" and no XDG folder this is
  // "/h/.config/git/ignore". The file need not exist, as reading a missing one gives no rules.
  if (configDir) return *configDir + "/git/ignore";
  return std::nullopt;
}

}  // namespace ostrel::search
