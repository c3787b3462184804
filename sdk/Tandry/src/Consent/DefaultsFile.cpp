#include "Tandry/Consent/DefaultsFile.hpp"

#include "Tandry/Runtime/PrivateFolders.hpp"
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  Runtime::makePrivateFolders(folder);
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

// The file's bytes; empty when it is missing or cannot be read (a folder in the way, say). Read
// with one call into a buffer one byte longer than the file: a regular file's short read is its
// end, and only a file that grew meanwhile is read on.
std::string readText(const std::filesystem::path& path) {
  Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return {};
  struct stat status{};
  std::string text;
  if (::fstat(in.fd, &status) == 0 && status.st_size > 0) text.resize(static_cast<std::size_t>(status.st_size) + 1);
  if (text.size() < 4096) text.resize(4096);
  std::size_t got = 0;
  for (;;) {
    auto read = ::read(in.fd, text.data() + got, text.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return {};
    got += static_cast<std::size_t>(read);
    if (got < text.size()) break;
    text.resize(text.size() * 2);
  }
  text.resize(got);
  return text;
}

// The stored object; empty when the file is missing or is not one.
nlohmann::json objectOf(std::string_view text) {
  auto parsed = TandryJSON::parse(text);
  if (!parsed || !parsed->is_object()) return nlohmann::json::object();
  return std::move(*parsed);
}

// Whether a string's text is as a JSON parser reads it: printable ASCII without escapes. Eight
// bytes at a time: a byte below 0x20 borrows into its high bit, one above 0x7e has it set before or
// after adding one, a backslash is a zero byte once XORed with 0x5c (a
// borrow or carry only ever leaves a byte that was itself outside).
bool plainText(std::string_view text) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  std::uint64_t found = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t slash = word ^ (ones * '\\');
    found |= ((word - ones * 0x20) & ~word) | ((word + ones) | word) | ((slash - ones) & ~slash);
  }
  if (found & highs) return false;
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\\' || c < 0x20 || c > 0x7e) return false;
  }
  return true;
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
    const void* quote = std::memchr(text.data() + start, '"', text.size() - start);
    if (!quote) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    if (!plainText(text.substr(start, at - start))) return std::nullopt;
    return text.substr(start, at++ - start);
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
