#include "Tandry/Consent/DefaultsFile.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>

namespace Tandry {

namespace {

// An open descriptor, closed when it goes.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The folders whose lock this thread holds through `exclusively`.
thread_local std::set<std::filesystem::path> heldFolders;

// The lock beside the file, held until the descriptor is closed; none when it cannot be had, -1
// when this thread holds it already.
std::optional<int> lockFile(const std::filesystem::path& folder, int operation) {
  if (heldFolders.contains(folder)) return -1;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  auto path = folder / "tandry-defaults.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  while (::flock(fd, operation) != 0)
    if (errno != EINTR) {
      ::close(fd);
      return std::nullopt;
    }
  return fd;
}

// The file's bytes; empty when it is missing or cannot be read (a folder in the way, say).
std::string readText(const std::filesystem::path& path) {
  Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return {};
  std::string text;
  struct stat status{};
  if (::fstat(in.fd, &status) == 0 && status.st_size > 0) text.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[65536];
  for (;;) {
    auto got = ::read(in.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {};
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

// The stored object; empty when the file is missing or is not one.
nlohmann::json objectOf(std::string_view text) {
  auto parsed = TandryJSON::parse(text);
  if (!parsed || !parsed->is_object()) return nlohmann::json::object();
  return std::move(*parsed);
}

// The file as this store writes it: one object whose names and values are all strings of
// printable ASCII without escapes. Its member under `key` (the last one, as a parser keeps it) is
// found without building the whole object; none when the text is not of that form, and the
// caller parses it whole.
struct PlainMember {
  std::optional<std::string_view> value;
};

std::optional<PlainMember> plainMember(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  auto space = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  };
  auto literal = [&](char c) {
    space();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  auto string = [&]() -> std::optional<std::string_view> {
    if (!literal('"')) return std::nullopt;
    const std::size_t start = at;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') return text.substr(start, at++ - start);
      if (c == '\\' || c < 0x20 || c > 0x7e) return std::nullopt;
    }
    return std::nullopt;
  };
  PlainMember found;
  if (!literal('{')) return std::nullopt;
  space();
  if (at < text.size() && text[at] == '}') {
    ++at;
  } else {
    for (;;) {
      auto name = string();
      if (!name || !literal(':')) return std::nullopt;
      auto value = string();
      if (!value) return std::nullopt;
      if (*name == key) found.value = *value;
      if (literal('}')) break;
      if (!literal(',')) return std::nullopt;
    }
  }
  space();
  if (at != text.size()) return std::nullopt;
  return found;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void DefaultsFile::exclusively(const std::filesystem::path& folder, const std::function<void()>& body) {
  auto lock = lockFile(folder, LOCK_EX);
  if (!lock || *lock < 0) {
    body();
    return;
  }
  Descriptor held(*lock);
  heldFolders.insert(folder);
  struct Release {
    const std::filesystem::path& folder;
    ~Release() { heldFolders.erase(folder); }
  } release{folder};
  body();
}

DefaultsFile::DefaultsFile(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path DefaultsFile::folderFor(std::string_view appId) {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / appId;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/") / ".config" / appId;
}

std::optional<std::string> DefaultsFile::data(std::string_view key) const {
  auto lock = lockFile(folder_, LOCK_SH);
  if (!lock) return std::nullopt;
  Descriptor held(*lock);
  const auto text = readText(folder_ / fileName);
  if (auto plain = plainMember(text, key)) {
    if (!plain->value) return std::nullopt;
    return base64Decoded(*plain->value);
  }
  auto object = objectOf(text);
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return base64Decoded(found->get_ref<const std::string&>());
}

bool DefaultsFile::setData(std::string_view key, std::string_view bytes) const {
  auto lock = lockFile(folder_, LOCK_EX);
  if (!lock) return false;
  Descriptor held(*lock);
  auto path = folder_ / fileName;
  auto object = objectOf(readText(path));
  object[std::string(key)] = base64Encoded(bytes);
  auto text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  auto temporary = folder_ / (std::string(fileName) + ".XXXXXX");
  std::string name = temporary.string();
  Descriptor out(::mkostemp(name.data(), O_CLOEXEC));
  if (out.fd < 0) return false;
  // mkostemp makes the file 0600 whatever the umask; fchmod says so once more.
  bool stored = ::fchmod(out.fd, 0600) == 0 && writeAll(out.fd, text) && ::fsync(out.fd) == 0 &&
                ::rename(name.c_str(), path.c_str()) == 0;
  if (!stored) ::unlink(name.c_str());
  return stored;
}

}  // namespace Tandry
