#include "tools/sandbox/Policy.hpp"

#include <climits>
#include <cstdlib>

namespace ostrel::sandbox {
namespace {

std::filesystem::path canonicalOrAsWritten(const std::filesystem::path& p) {
  char buffer[PATH_MAX];
  if (::realpath(p.c_str(), buffer)) return buffer;
  return p;
}

// Whether p is base or lies below it, component by component.
bool within(const std::filesystem::path& base, const std::filesystem::path& p) {
  auto b = base.begin(), i = p.begin();
  for (; b != base.end(); ++b, ++i)
    if (i == p.end() || *i != *b) return false;
  return true;
}

}  // namespace

const std::vector<std::string>& hiddenInHome() {
  static const std::vector<std::string> list = {
      ".ssh", ".aws", ".azure", ".gnupg", ".kube", ".docker", ".netrc", ".npmrc", ".pypirc", ".git-credentials",
      ".cargo/credentials", ".cargo/credentials.toml", ".config/gh", ".config/gcloud", ".config/op", ".claude",
      ".claude.json", ".codex", ".bash_history", ".zsh_history", "Library/Keychains", "Library/Cookies",
      "Library/Application Support/ostrel", ".local/share/ostrel",
      // The same kinds of place as Linux keeps them: keyrings and password stores, browser
      // profiles, git's other credential file, the application's own folders, other shells' history.
      ".local/share/keyrings", ".password-store", ".pki", ".mozilla", ".config/google-chrome", ".config/chromium",
      ".config/BraveSoftware", ".config/microsoft-edge", ".config/vivaldi", ".config/opera", ".thunderbird",
      ".config/git/credentials", ".config/ostrel", ".local/share/corvane", ".local/share/Corvane", ".config/corvane",
      ".config/Corvane", ".cache/Corvane", ".cache/ostrel", ".local/share/fish/fish_history", ".python_history",
      ".psql_history",
      ".mysql_history", ".lesshst", ".viminfo", ".config/containers/auth.json", ".local/share/containers",
      // git's own configuration can carry credentials (credential helpers with tokens, URLs with passwords).
      ".gitconfig"};
  return list;
}

Policy Policy::forSession(const std::filesystem::path& folder, const util::Env& env,
                          const std::filesystem::path& dataDir, bool network, const std::filesystem::path& sockets) {
  Policy policy;
  policy.folder = folder;
  policy.network = network;
  auto home = util::lookup(env, "HOME");
  if (home && !home->empty()) {
    std::filesystem::path base = canonicalOrAsWritten(*home);
    for (const auto& entry : hiddenInHome()) policy.hidden.push_back(canonicalOrAsWritten(base / entry));
  }
  policy.hidden.push_back(canonicalOrAsWritten(dataDir));
  if (!sockets.empty()) {
    auto base = canonicalOrAsWritten(sockets);
    bool private_ = within("/tmp", base) || within("/run", base) || within("/var/run", base);
    if (!private_ && !within(base, folder)) {
      policy.hidden.push_back(base);
    } else if (!private_) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(base, ec))
        if (entry.path().filename().string().starts_with("ostrel-")) policy.hidden.push_back(entry.path());
    }
  }

  // The user's cache folder; the user's temporary folder is the private /tmp of the sandbox.
  std::optional<std::filesystem::path> cache;
  if (auto xdg = util::lookup(env, "XDG_CACHE_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
    cache = *xdg;
  else if (home && !home->empty())
    cache = std::filesystem::path(*home) / ".cache";
  if (cache) {
    std::error_code ec;
    if (std::filesystem::is_directory(*cache, ec)) policy.writable.push_back(canonicalOrAsWritten(*cache));
  }
  if (auto tmp = util::lookup(env, "TMPDIR"); tmp && !tmp->empty() && tmp->front() == '/') {
    auto t = canonicalOrAsWritten(*tmp);
    if (t != "/tmp") policy.writable.push_back(t);
  }
  policy.writable.push_back("/tmp");
  return policy;
}

}  // namespace ostrel::sandbox
