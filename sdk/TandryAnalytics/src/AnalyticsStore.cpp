#include "TandryAnalytics/AnalyticsStore.hpp"

#include "TandryAnalytics/AnalyticsTime.hpp"

#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Runtime/PrivateFolders.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace TandryAnalytics {

namespace fs = std::filesystem;
using namespace Tandry;

nlohmann::json encode(const AnalyticsIds& ids) {
  nlohmann::json json = {{"anonymous", ids.anonymous}};
  if (ids.session) json["session"] = *ids.session;
  if (ids.last) json["last"] = Coding::encode(*ids.last);
  if (ids.onceIn) json["onceIn"] = *ids.onceIn;
  if (ids.once) json["once"] = *ids.once;
  return json;
}

std::optional<AnalyticsIds> decodeIds(const nlohmann::json& json) {
  try {
    Coding::CodingPath path;
    const auto& object = Coding::objectOf(json, path);
    AnalyticsIds ids;
    Coding::required(object, "anonymous", path, ids.anonymous);
    Coding::optional(object, "session", path, ids.session);
    Coding::optional(object, "last", path, ids.last);
    Coding::optional(object, "onceIn", path, ids.onceIn);
    Coding::optional(object, "once", path, ids.once);
    return ids;
  } catch (const Coding::DecodingError&) {
    return std::nullopt;
  }
}

AnalyticsStore::AnalyticsStore(std::string_view scope, std::optional<fs::path> base)
    : marked_(std::make_shared<Locked<std::optional<Marked>>>()),
      identity_(std::make_shared<std::mutex>()),
      known_(std::make_shared<std::optional<Known>>()),
      reported_(std::make_shared<std::atomic<bool>>(false)),
      made_(std::make_shared<std::atomic<bool>>(false)),
      spares_(std::make_shared<Spares>()) {
  if (base) directory_ = *base / folderName(scope);
}

std::optional<fs::path> AnalyticsStore::defaultBase() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return fs::path(data) / "studio.tandry.analytics";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::nullopt;
  return fs::path(home) / ".local" / "share" / "studio.tandry.analytics";
}

std::string AnalyticsStore::folderName(std::string_view scope) {
  std::string name;
  const auto* bytes = reinterpret_cast<const uint8_t*>(scope.data());
  const int32_t length = static_cast<int32_t>(scope.size());
  int32_t at = 0;
  while (at < length) {
    const int32_t start = at;
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    if (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0)
      name.append(scope.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    else
      name += '_';
  }
  return name;
}

bool AnalyticsStore::makeFolder() const {
  if (!directory_) return false;
  // Each missing folder from the top is made 0700; the store's own two are set to 0700 as well.
  bool ok = Runtime::makePrivateFolders(*directory_);
  if (ok) {
    ::chmod(directory_->parent_path().c_str(), 0700);
    ok = ::chmod(directory_->c_str(), 0700) == 0;
  }
  if (!ok && !reported_->exchange(true))
    SystemLog::write(SystemLog::Level::error, "analytics",
                     "the analytics folder " + directory_->string() + " cannot be made: " + std::strerror(errno) +
                         "; nothing is kept on disk");
  return ok;
}

std::optional<std::string> AnalyticsStore::read(std::string_view name) const {
  if (!directory_) return std::nullopt;
  // Read in place into a string of the file's size, with no stream buffers between.
  const int fd = ::open((*directory_ / name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status{};
  std::string bytes(::fstat(fd, &status) == 0 && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

std::optional<AnalyticsStore::Stamp> AnalyticsStore::stampOf(std::string_view name) const {
  if (!directory_) return std::nullopt;
  struct stat status{};
  if (::stat((*directory_ / name).c_str(), &status) != 0) return std::nullopt;
  return Stamp{status.st_ino, status.st_size, status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec};
}

std::optional<fs::path> AnalyticsStore::Spares::take(std::string_view name) {
  return files.withLock([&](auto& held) -> std::optional<fs::path> {
    auto found = held.find(name);
    if (found == held.end()) return std::nullopt;
    auto path = std::move(found->second);
    held.erase(found);
    return path;
  });
}

AnalyticsStore::Spares::~Spares() {
  files.withLock([](auto& files) {
    for (const auto& [name, path] : files) ::unlink(path.c_str());
  });
}

namespace {

bool writeAll(int fd, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the bytes over a spare file of the folder, in its pages, and cuts it to their length.
bool rewrite(const fs::path& spare, std::string_view bytes) {
  const int fd = ::open(spare.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat status{};
  bool ok = ::fstat(fd, &status) == 0 && writeAll(fd, bytes);
  // Cut only when the old text was longer: a cut to the same length still costs ext4 a truncation.
  if (ok && status.st_size > static_cast<off_t>(bytes.size()))
    ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

// Puts `from` in the target's place in one step and leaves the old file at `from`.
bool exchange(const fs::path& from, const fs::path& target) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0;
}

// The temporary files (".NAME.PID.N") of processes that have ended: a process killed after it put
// a file out of place leaves it behind.
void sweep(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const auto name = entry.path().filename().string();
    if (name.size() < 2 || name[0] != '.') continue;
    const auto first = name.find('.', 1);
    const auto second = first == std::string::npos ? first : name.find('.', first + 1);
    // ".queue.json.PID.N": the pid stands between the name's own dot and the last one.
    const auto last = name.rfind('.');
    if (second == std::string::npos || last <= second) continue;
    const auto pidText = std::string_view(name).substr(second + 1, last - second - 1);
    pid_t pid = 0;
    auto [end, problem] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (problem != std::errc() || end != pidText.data() + pidText.size() || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
  }
}

}  // namespace

bool AnalyticsStore::save(std::string_view name, std::string_view bytes, Sync sync, Stamp* written) const {
  if (!directory_) return false;
  if (!made_->load() && !makeFolder()) return false;
  made_->store(true);
  if (!spares_->swept.exchange(true)) sweep(*directory_);
  const fs::path target = *directory_ / name;
  auto stamp = [&] {
    // The rename changes the file's change time: its identity is taken once it is in place.
    if (!written) return;
    struct stat status{};
    if (::stat(target.c_str(), &status) == 0)
      *written = {status.st_ino, status.st_size, status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec};
    else
      *written = {};
  };
  auto keepSpare = [&](const fs::path& spare) {
    auto extra = spares_->files.withLock([&](auto& files) -> std::optional<fs::path> {
      auto [at, fresh] = files.try_emplace(std::string(name), spare);
      if (fresh) return std::nullopt;
      return spare;
    });
    if (extra) ::unlink(extra->c_str());
  };
  // Without a sync the file is written over the one the last such save put out of place, and
  // exchanged with the target: the old file's pages and blocks are used again rather than a new
  // file made and the old one dropped, which costs the caller's thread more than the writing. A
  // rename over an existing file would also make ext4 write the new file's blocks at once (its
  // replace-by-rename safeguard). A killed process leaves the old or the new file in place.
  if (sync == Sync::none) {
    auto spare = spares_->take(name);
    if (spare) {
      if (rewrite(*spare, bytes) && exchange(*spare, target)) {
        keepSpare(*spare);
        stamp();
        return true;
      }
      ::unlink(spare->c_str());  // gone with the folder, or the target is: a new file below
    }
  }
  thread_local std::mt19937_64 random{std::random_device{}()};
  const fs::path temporary =
      *directory_ / ("." + std::string(name) + "." + std::to_string(::getpid()) + "." + std::to_string(random()));
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT) {
    // The folder went (removed when it emptied, or by another process): it is made again.
    made_->store(false);
    if (!makeFolder()) return false;
    made_->store(true);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  if (ok && sync == Sync::full && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && sync == Sync::none && exchange(temporary, target)) {
    keepSpare(temporary);
    stamp();
    return true;
  }
  // No target yet, a file system that cannot exchange, or a sync asked for: a plain rename.
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  if (ok) stamp();
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

void AnalyticsStore::remove(std::string_view name) const {
  if (!directory_) return;
  std::error_code ignored;
  fs::remove(*directory_ / name, ignored);
  auto spare = spares_->take(name);
  if (spare) fs::remove(*spare, ignored);
  if (fs::is_empty(*directory_, ignored) && !ignored && fs::remove(*directory_, ignored)) made_->store(false);
}

void AnalyticsStore::wipe() {
  clearOnceCache();
  if (!directory_) return;
  std::lock_guard lock(*identity_);
  known_->reset();
  made_->store(false);
  std::error_code ignored;
  fs::remove_all(*directory_, ignored);
}

std::optional<AnalyticsIds> AnalyticsStore::readIds() const {
  auto bytes = read(idsFile);
  if (!bytes) return std::nullopt;
  auto json = TandryJSON::parse(*bytes);
  if (!json) return std::nullopt;
  return decodeIds(*json);
}

std::optional<AnalyticsIds> AnalyticsStore::currentIds() {
  auto& known = *known_;
  const auto stamp = stampOf(idsFile);
  if (!stamp) {
    known.reset();
    return std::nullopt;
  }
  if (known && known->stamp == *stamp) return known->ids;
  auto ids = readIds();
  if (ids) known = Known{*ids, *stamp, ids->last};
  else known.reset();
  return ids;
}

AnalyticsIds AnalyticsStore::idsOrNew() {
  if (auto ids = currentIds()) return *ids;
  return AnalyticsIds{.anonymous = newAnonymousId()};
}

static std::string compact(const nlohmann::json& json) { return TandryJSON::encode(json).value_or("{}"); }

void AnalyticsStore::saveIds(const AnalyticsIds& ids, Sync sync) {
  Stamp stamp;
  if (save(idsFile, compact(encode(ids)), sync, &stamp) && stamp.size >= 0)
    *known_ = Known{ids, stamp, ids.last};
  else
    known_->reset();
}

AnalyticsStore::Touched AnalyticsStore::touch(double now) {
  std::lock_guard lock(*identity_);
  auto kept = currentIds();
  auto ids = kept ? *kept : AnalyticsIds{.anonymous = newAnonymousId()};
  const bool isNew = !ids.session || !ids.last || now - *ids.last > sessionGapMs;
  if (isNew) ids.session = newSessionId();
  ids.last = now;
  // A new identity or session goes to the disk at once. The activity time of one that goes on
  // is replaced whole without waiting for the disk, and only once a second: the file before it
  // holds the same identity and session, and its time is at most a second behind.
  auto& known = *known_;
  if (kept && !isNew && known && known->writtenLast && now - *known->writtenLast < activityWriteGapMs)
    known->ids.last = now;
  else
    saveIds(ids, kept && !isNew ? Sync::none : Sync::full);
  marked_->withLock([&](auto& marked) {
    if (isNew) marked.reset();
    else if (marked) marked->refreshed = now;
  });
  return {ids.anonymous, *ids.session, isNew};
}

void AnalyticsStore::settle() {
  std::lock_guard lock(*identity_);
  auto& known = *known_;
  if (!known || known->ids.last == known->writtenLast) return;
  if (stampOf(idsFile) != known->stamp) return;  // another writer's file stays
  saveIds(known->ids, Sync::none);
}

std::string AnalyticsStore::anonymousId() {
  std::lock_guard lock(*identity_);
  if (auto ids = currentIds()) return ids->anonymous;
  AnalyticsIds ids{.anonymous = newAnonymousId()};
  saveIds(ids, Sync::full);
  return ids.anonymous;
}

std::optional<std::string> AnalyticsStore::storedAnonymousId() const {
  std::lock_guard lock(*identity_);
  if (auto ids = readIds()) return ids->anonymous;
  return std::nullopt;
}

bool AnalyticsStore::markOnce(const std::string& key, const std::string& session, double now) {
  std::lock_guard lock(*identity_);
  auto ids = idsOrNew();
  std::vector<std::string> list;
  if (ids.onceIn == session) list = ids.once.value_or(std::vector<std::string>{});
  ids.onceIn = session;
  const bool fresh = std::find(list.begin(), list.end(), key) == list.end();
  if (fresh) {
    list.push_back(key);
    ids.once = list;
    saveIds(ids, Sync::full);
  }
  marked_->withLock([&](auto& marked) { marked = Marked{session, std::set<std::string>(list.begin(), list.end()), now}; });
  return fresh;
}

bool AnalyticsStore::knownOnce(const std::string& key, double now) {
  return marked_->withLock([&](const auto& marked) {
    return marked && marked->keys.contains(key) && now - marked->refreshed <= sessionGapMs;
  });
}

void AnalyticsStore::clearOnceCache() {
  marked_->withLock([](auto& marked) { marked.reset(); });
}

void AnalyticsStore::forgetIdentity() {
  std::lock_guard lock(*identity_);
  clearOnceCache();
  known_->reset();
  remove(idsFile);
}

}  // namespace TandryAnalytics
