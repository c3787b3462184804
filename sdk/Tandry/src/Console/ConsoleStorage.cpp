#include "Tandry/Console/ConsoleStorage.hpp"

#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/ConsoleCoding.hpp"
#include "Tandry/Runtime/PrivateFolders.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/SHA256.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace Tandry {

namespace fs = std::filesystem;

ConsoleFileAccess ConsoleFileAccess::system() {
  ConsoleFileAccess access;
  access.read = [](const std::string& path) -> std::expected<std::string, int> {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
      auto got = ::read(descriptor, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        int error = errno;
        ::close(descriptor);
        return std::unexpected(error);
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return bytes;
  };
  access.write = [](int descriptor, std::string_view bytes) -> int {
    while (!bytes.empty()) {
      auto wrote = ::write(descriptor, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return errno;
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
  };
  return access;
}

namespace {

bool isBlobKey(std::string_view key) {
  return key.size() == 64 &&
         std::ranges::all_of(key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The blob keys a session file's records name (their request and response bodies), read without
// building the records: a walk over each line's JSON that keeps only "network"'s two bodies'
// "blobKey". A line that does not read may leave its keys in, which only keeps a blob longer.
class BlobKeysOfLine : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit BlobKeysOfLine(std::set<std::string>& keys) : keys_(keys) {}

  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool start_object(std::size_t) override {
    path_.push_back(std::move(key_));
    key_.clear();
    return true;
  }
  bool end_object() override {
    if (!path_.empty()) path_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    path_.push_back(std::move(key_));
    key_.clear();
    return true;
  }
  bool end_array() override {
    if (!path_.empty()) path_.pop_back();
    return true;
  }
  bool string(string_t& value) override {
    if (key_ == "blobKey" && path_.size() == 3 && path_[1] == "network" &&
        (path_[2] == "requestBody" || path_[2] == "responseBody"))
      keys_.insert(value);
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::set<std::string>& keys_;
  std::vector<std::string> path_;
  std::string key_;
};

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Writes a session file's batch on a thread of its own, one batch at a time, so the store encodes
// the next batch while the last one is written. The thread starts with the first write. Each side
// looks for the other's turn a little while before it sleeps: batches that come one after another
// then cost no wake, which would take longer than the write. Once written, a batch's lines are
// taken out of every core's caches: the store encodes the batch after next into the same buffer,
// and each line this thread's core still held would first have to be taken back from it, which
// made the encoding take twice as long. A thread woken by another is often put on the waker's
// core, and two threads there take turns where they were meant to overlap: each one's wait for the
// other spins out while the other cannot run, and every batch after pays two wakes as well (the
// store took 1.8 times a plain loop of the same writes, 1.2 once this thread moved away). So this
// thread leaves the core of the thread that posted a batch as soon as it finds itself on it.
class BatchWriter {
 public:
  explicit BatchWriter(const ConsoleFileAccess& files) : files_(files) {}
  ~BatchWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  // Begins writing the bytes, which must stay as they are until `finish`; none may be under way.
  void begin(int descriptor, std::string_view bytes) {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    {
      std::lock_guard lock(mutex_);
      job_ = Job{descriptor, bytes, ::sched_getcpu()};
      posted_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
  }
  // Waits for the write begun last: 0, or the errno.
  int finish() {
    awhile([&] { return !posted_.load(std::memory_order_acquire); });
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return !posted_.load(std::memory_order_relaxed); });
    return result_;
  }

 private:
  struct Job {
    int descriptor;
    std::string_view bytes;
    // The core of the thread that posted it, or -1.
    int postedOn;
  };
  // Until `ready` holds or about 50 µs have gone by.
  template <class F>
  static void awhile(F ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (;;) {
      for (int i = 0; i < 64; ++i) {
        if (ready()) return;
#if defined(__SSE2__)
        _mm_pause();
#endif
      }
      if (std::chrono::steady_clock::now() > until) return;
    }
  }
#if defined(__x86_64__)
  [[gnu::target("clflushopt")]] static void evict(std::string_view bytes) {
    static const bool flushes = __builtin_cpu_supports("clflushopt");
    if (!flushes) return;
    auto* line = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(bytes.data()) & ~std::uintptr_t{63});
    for (const char* end = bytes.data() + bytes.size(); line < end; line += 64) __builtin_ia32_clflushopt(line);
    _mm_sfence();
  }
#else
  static void evict(std::string_view) {}
#endif
  // Moves this thread to another of its allowed cores when it runs on `core`: the allowed cores
  // without it, then all of them again at once, so the kernel is free to place it later.
  static void leave(int core) {
    if (core < 0 || ::sched_getcpu() != core) return;
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t others = allowed;
    CPU_CLR(core, &others);
    if (CPU_COUNT(&others) > 0 && ::sched_setaffinity(0, sizeof others, &others) == 0)
      ::sched_setaffinity(0, sizeof allowed, &allowed);
  }
  void run() {
    pthread_setname_np(pthread_self(), "tandry.store");
    for (;;) {
      awhile([&] { return posted_.load(std::memory_order_acquire); });
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return job_ || stopping_; });
      if (!job_) return;
      const Job job = *job_;
      job_.reset();
      lock.unlock();
      leave(job.postedOn);
      const int result = files_.write(job.descriptor, job.bytes);
      evict(job.bytes);
      lock.lock();
      result_ = result;
      posted_.store(false, std::memory_order_release);
      lock.unlock();
      done_.notify_one();
    }
  }

  const ConsoleFileAccess& files_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::optional<Job> job_;
  // What the last write gave, once `posted_` is false again.
  int result_ = 0;
  // A write is posted and not yet done: what each side looks at before it sleeps.
  std::atomic<bool> posted_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

struct ConsoleStorage::State {
  std::string root;
  ConsoleStorageLimits limits;
  ConsoleFileAccess files;
  int openHandle = -1;
  std::optional<UUID> openSessionID;
  // Where the open session file ends: read when it is opened, then moved on by each write.
  std::optional<std::int64_t> openHandleEnd;
  std::optional<std::int64_t> size;
  std::optional<UUID> live;
  bool full = false;
  std::optional<std::string> unrecordedOwner;
  std::optional<std::string> pendingClaim;
  // The folder's lock: unknown until first needed, then held or refused for this store's life.
  std::optional<bool> holdsFolder;
  int folderDescriptor = -1;
  // The lines of the batch being encoded, and those of the batch being written.
  std::string lines;
  std::string writing;
  static constexpr std::size_t keptBufferBytes = 1 << 20;
  // Whether the writer has a batch: it goes to the open session file, which stays open until the
  // batch is settled (every operation that could close it settles first).
  bool writeUnderWay = false;
  BatchWriter writer{files};

  ~State() {
    settle();
    if (openHandle >= 0) ::close(openHandle);
    if (folderDescriptor >= 0) ::close(folderDescriptor);
  }

  std::string path(std::string_view name) const { return root + "/" + std::string(name); }
  std::string sessionPath(const UUID& id) const { return path("sessions/" + id.text() + ".jsonl"); }
  std::string blobPath(std::string_view key) const { return path("blobs/" + std::string(key) + ".bin"); }

  static void makeFolder(const std::string& folder) { Runtime::makePrivateFolders(folder); }

  // The parents are made only when a folder's own making finds them missing.
  void ensureFolders() {
    for (const char* name : {"sessions", "blobs"}) {
      auto folder = path(name);
      if (::mkdir(folder.c_str(), 0700) != 0 && errno == ENOENT) makeFolder(folder);
    }
  }

  // Takes the folder's lock the first time it is needed; a store that cannot keeps to memory.
  bool ownsFolder() {
    if (holdsFolder) return *holdsFolder;
    makeFolder(root);
    folderDescriptor = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    holdsFolder = folderDescriptor >= 0 && ::flock(folderDescriptor, LOCK_EX | LOCK_NB) == 0;
    if (!*holdsFolder && folderDescriptor >= 0 && errno == EWOULDBLOCK)
      SystemLog::write(SystemLog::Level::error, "debug",
                       std::string(Texts::consoleFolderHeld) + root + std::string(Texts::consoleKeepsInMemory));
    return *holdsFolder;
  }

  // Temporary file beside the target, synced, moved into place, the folder synced; 0600.
  bool replaceFile(const std::string& target, std::string_view bytes) {
    auto temporary = target + ".tmp-" + UUID::random().text();
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    bool written = files.write(descriptor, bytes) == 0 && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    auto folder = fs::path(target).parent_path();
    if (int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
      ::fsync(directory);
      ::close(directory);
    }
    return true;
  }

  std::optional<std::string> ownerState() const {
    auto read = files.read(path("owner"));
    if (!read) {
      if (read.error() == ENOENT) return std::nullopt;
      if (read.error() == EACCES || read.error() == EPERM) return std::string(ConsoleOwnerState::locked);
      return std::string(ConsoleOwnerState::unreadable);
    }
    if (read->empty() || decodedUTF8(*read) != *read) return std::string(ConsoleOwnerState::unreadable);
    return std::move(*read);
  }

  std::vector<ConsoleSession> manifest() const {
    auto read = files.read(path("manifest.json"));
    if (!read) return {};
    auto sessions = ConsoleCoding::manifest(*read);
    if (!sessions) return {};
    std::stable_sort(sessions->begin(), sessions->end(),
                     [](const auto& a, const auto& b) { return a.startedAt > b.startedAt; });
    return std::move(*sessions);
  }

  void writeManifest(const std::vector<ConsoleSession>& sessions) {
    if (auto encoded = ConsoleCoding::encoded(sessions)) replaceFile(path("manifest.json"), *encoded);
  }

  std::vector<ConsoleStoredRecord> readRecords(const UUID& id) const {
    std::vector<ConsoleStoredRecord> records;
    auto read = files.read(sessionPath(id));
    if (!read) return records;
    std::string_view bytes = *read;
    while (!bytes.empty()) {
      auto end = bytes.find('\n');
      auto line = bytes.substr(0, end);
      if (!line.empty())
        if (auto record = ConsoleCoding::storedRecord(line)) records.push_back(std::move(*record));
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
    }
    return records;
  }

  std::int64_t diskUsage() const {
    std::int64_t total = 0;
    for (const char* folder : {"sessions", "blobs"}) {
      std::error_code error;
      for (fs::directory_iterator entry(path(folder), error), end; !error && entry != end; entry.increment(error)) {
        std::error_code sizeError;
        auto bytes = entry->file_size(sizeError);
        if (!sizeError) total += static_cast<std::int64_t>(bytes);
      }
    }
    return total;
  }

  void closeHandle() {
    if (openHandle >= 0) ::close(openHandle);
    openHandle = -1;
    openSessionID.reset();
    openHandleEnd.reset();
  }

  int handle(const UUID& id) {
    if (openSessionID == id && openHandle >= 0) return openHandle;
    closeHandle();
    int descriptor = ::open(sessionPath(id).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) return -1;
    openHandle = descriptor;
    openSessionID = id;
    if (struct stat status {}; ::fstat(descriptor, &status) == 0) openHandleEnd = status.st_size;
    return descriptor;
  }

  // Appends the lines to the open session file, as a batch is written.
  bool appendLines(int descriptor, std::string_view bytes) {
    return landed(descriptor, files.write(descriptor, bytes), static_cast<std::int64_t>(bytes.size()));
  }

  // After a write of that many bytes to the open session file gave `result` (0 or the errno): its
  // end moves on, or what the write put there (a full disk takes part of it) is cut off again, since
  // a line left cut short would swallow the first line written after it. Where the end is not
  // known, or cannot be put back, the file is opened afresh next time.
  bool landed(int descriptor, int result, std::int64_t bytes) {
    if (result == 0) {
      if (openHandleEnd) *openHandleEnd += bytes;
      return true;
    }
    if (!openHandleEnd || ::ftruncate(descriptor, *openHandleEnd) != 0) closeHandle();
    return false;
  }

  void removeOrphanBlobs(const std::vector<ConsoleSession>& kept) {
    std::set<std::string> keys;
    for (const auto& session : kept) {
      auto read = files.read(sessionPath(session.id));
      if (!read) continue;
      std::string_view bytes = *read;
      while (!bytes.empty()) {
        auto end = bytes.find('\n');
        auto line = bytes.substr(0, end);
        if (!line.empty()) {
          BlobKeysOfLine walk(keys);
          nlohmann::json::sax_parse(line, &walk, nlohmann::json::input_format_t::json, false);
        }
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
      }
    }
    std::error_code error;
    std::vector<fs::path> orphans;
    for (fs::directory_iterator entry(path("blobs"), error), end; !error && entry != end; entry.increment(error))
      if (!keys.contains(entry->path().stem().string())) orphans.push_back(entry->path());
    for (const auto& orphan : orphans) ::unlink(orphan.c_str());
  }

  bool evictOldest(std::vector<ConsoleSession>& sessions, const UUID& keeping) {
    auto oldest = std::find_if(sessions.rbegin(), sessions.rend(), [&](const auto& s) { return s.id != keeping; });
    if (oldest == sessions.rend()) return false;
    auto id = oldest->id;
    if (openSessionID == id) closeHandle();
    ::unlink(sessionPath(id).c_str());
    std::erase_if(sessions, [&](const auto& s) { return s.id == id; });
    writeManifest(sessions);
    removeOrphanBlobs(sessions);
    return true;
  }

  void prune(const UUID& keeping) {
    ensureFolders();
    auto sessions = manifest();
    while (static_cast<int>(sessions.size()) > limits.maxSessions && evictOldest(sessions, keeping)) {
    }
    while (diskUsage() > limits.diskBudgetBytes && evictOldest(sessions, keeping)) {
    }
  }

  void registerSession(const ConsoleSession& session) {
    ensureFolders();
    auto sessions = manifest();
    std::erase_if(sessions, [&](const auto& s) { return s.id == session.id; });
    sessions.push_back(session);
    writeManifest(sessions);
  }

  void clearAll() {
    closeHandle();
    std::error_code ignored;
    for (const char* name : {"sessions", "blobs", "manifest.json", "exports"}) fs::remove_all(path(name), ignored);
    size.reset();
    full = false;
    ensureFolders();
  }

  void wipeKeepingLive() {
    std::optional<ConsoleSession> kept;
    if (live)
      for (const auto& session : manifest())
        if (session.id == *live) {
          kept = session;
          break;
        }
    clearAll();
    if (kept) registerSession(*kept);
  }

  bool writeOwner(const std::string& digest) {
    makeFolder(root);
    return replaceFile(path("owner"), digest);
  }

  bool claim(const std::string& owner) {
    auto digest = hexString(sha256(owner));
    auto state = ownerState();
    if (state == digest) {
      unrecordedOwner.reset();
      pendingClaim.reset();
      return false;
    }
    if (state == ConsoleOwnerState::locked) {
      pendingClaim = owner;
      return false;
    }
    pendingClaim.reset();
    ensureFolders();
    if (writeOwner(digest)) {
      unrecordedOwner.reset();
    } else {
      unrecordedOwner = digest;
    }
    return state.has_value();
  }

  bool resolvePendingClaim() {
    if (!pendingClaim) return true;
    if (ownerState() == ConsoleOwnerState::locked) return false;
    auto owner = std::move(*pendingClaim);
    pendingClaim.reset();
    if (claim(owner)) wipeKeepingLive();
    return true;
  }

  bool prepareForWrite() {
    if (!resolvePendingClaim()) return false;
    if (unrecordedOwner) {
      if (!writeOwner(*unrecordedOwner)) return false;
      unrecordedOwner.reset();
    }
    return true;
  }

  void account(std::int64_t bytes, const std::optional<UUID>& session) {
    if (!size) {
      size = diskUsage();
    } else {
      *size += bytes;
    }
    if (*size <= limits.diskBudgetBytes) return;
    if (!session || session != live) return;
    prune(*session);
    size = diskUsage();
    if (*size > limits.diskBudgetBytes && !full) {
      writeBudgetWarning(*session);
      full = true;
    }
  }

  void writeBudgetWarning(const UUID& session) {
    TDLogEntry warning{UUID::random(), Date{secondsNow()}, TDLogLevel::warning, "tandry.debug",
                       std::string(Texts::consoleBudgetSpent), {}, "", "", 0};
    auto line = ConsoleCoding::encoded(ConsoleStoredRecord::of(std::move(warning)));
    int descriptor = handle(session);
    if (line && descriptor >= 0) appendLines(descriptor, *line + "\n");
  }

  // The batch's lines are encoded while the last batch is still being written, then written in
  // their turn: the store's other operations, and the destructor, first wait for that write.
  void append(const std::vector<ConsoleStoredRecord>& records, const UUID& session) {
    if (!ownsFolder() || full) return;
    // One buffer for every batch, so its room is made once.
    auto& buffer = lines;
    buffer.clear();
    for (const auto& record : records)
      if (ConsoleCoding::appendEncoded(buffer, record)) buffer += '\n';
    settle();
    if (buffer.empty() || full || !prepareForWrite()) return;
    // With the session's file open the folders are there to write it (a blob makes its own).
    if (openSessionID != session || openHandle < 0) ensureFolders();
    int descriptor = handle(session);
    if (descriptor < 0) return;
    std::swap(writing, buffer);
    writer.begin(descriptor, writing);
    writeUnderWay = true;
  }

  // Once the batch being written is out, it is counted; what a failed write put there is cut off
  // again, and the write adds nothing to the disk, as the budget counts it.
  void settle() {
    if (!writeUnderWay) return;
    writeUnderWay = false;
    const int result = writer.finish();
    const auto bytes = static_cast<std::int64_t>(writing.size());
    // A batch far larger than usual does not keep its room for the rest of the launch.
    if (writing.capacity() > keptBufferBytes) std::string().swap(writing);
    if (!landed(openHandle, result, bytes)) return;
    // A copy: counting may prune, which may close the file.
    const std::optional<UUID> session = openSessionID;
    account(bytes, session);
  }

  void writeBlob(const std::string& key, const std::string& bytes) {
    if (!isBlobKey(key) || !ownsFolder() || full || !prepareForWrite()) return;
    ensureFolders();
    auto target = blobPath(key);
    if (::access(target.c_str(), F_OK) == 0) return;
    if (!replaceFile(target, bytes)) return;
    account(static_cast<std::int64_t>(bytes.size()), std::nullopt);
  }

  void beginLaunch(const ConsoleSession& session, bool sweep) {
    live = session.id;
    if (!ownsFolder()) return;
    registerSession(session);
    if (sweep) prune(session.id);
  }

  std::optional<std::string> loadBody(const TDBodyRef& body) {
    if (body.inlineBytes) return body.inlineBytes;
    if (!resolvePendingClaim() || !body.blobKey || !isBlobKey(*body.blobKey)) return std::nullopt;
    auto read = files.read(blobPath(*body.blobKey));
    if (!read) return std::nullopt;
    return std::move(*read);
  }

  std::expected<std::string, std::error_code> exportPath(const std::string& name, Date now) {
    if (!isFileName(name)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    auto exports = path("exports");
    makeFolder(exports);
    struct stat status {};
    if (::stat(exports.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
      return std::unexpected(std::error_code(errno ? errno : ENOTDIR, std::generic_category()));
    std::error_code error;
    std::vector<fs::path> old;
    for (fs::directory_iterator entry(exports, error), end; !error && entry != end; entry.increment(error)) {
      struct stat entryStatus {};
      double changed = ::lstat(entry->path().c_str(), &entryStatus) == 0
                           ? static_cast<double>(entryStatus.st_mtim.tv_sec) + entryStatus.st_mtim.tv_nsec / 1e9
                           : -1e300;
      if (now.secondsSince1970 - changed > 600) old.push_back(entry->path());
    }
    for (const auto& each : old) fs::remove_all(each, error);
    auto folder = exports + "/" + UUID::random().text();
    if (::mkdir(folder.c_str(), 0700) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    return folder + "/" + name;
  }
};

ConsoleStorage::ConsoleStorage(std::string root, ConsoleStorageLimits limits, ConsoleFileAccess files,
                               Runtime::Executor executor)
    : state_(std::make_unique<State>()), actor_(executor) {
  state_->root = std::move(root);
  state_->limits = limits;
  state_->files = std::move(files);
}

ConsoleStorage::~ConsoleStorage() = default;

const std::string& ConsoleStorage::root() const { return state_->root; }

std::optional<std::string> ConsoleStorage::ownerState() const { return state_->ownerState(); }

Runtime::Task<void> ConsoleStorage::beginLaunch(ConsoleSession session, bool sweep) {
  auto work = [this, session = std::move(session), sweep]() -> Runtime::Task<void> {
    state_->settle();
    state_->beginLaunch(session, sweep);
    co_return;
  };
  co_await actor_.run(std::move(work));
}

Runtime::Task<std::vector<ConsoleStoredRecord>> ConsoleStorage::append(std::vector<ConsoleStoredRecord> records,
                                                                       UUID session) {
  auto work = [this, records = std::move(records), session]() mutable -> Runtime::Task<std::vector<ConsoleStoredRecord>> {
    state_->append(records, session);
    co_return std::move(records);
  };
  co_return co_await actor_.run(std::move(work));
}

Runtime::Task<void> ConsoleStorage::flush() {
  auto work = [this]() -> Runtime::Task<void> {
    state_->settle();
    co_return;
  };
  co_await actor_.run(std::move(work));
}

Runtime::Task<std::string> ConsoleStorage::writeBlob(std::string key, std::string bytes) {
  auto work = [this, key = std::move(key), bytes = std::move(bytes)]() mutable -> Runtime::Task<std::string> {
    state_->settle();
    state_->writeBlob(key, bytes);
    co_return std::move(bytes);
  };
  co_return co_await actor_.run(std::move(work));
}

Runtime::Task<bool> ConsoleStorage::claim(std::string owner) {
  auto work = [this, owner = std::move(owner)]() -> Runtime::Task<bool> {
    state_->settle();
    if (!state_->ownsFolder()) co_return false;
    co_return state_->claim(owner);
  };
  co_return co_await actor_.run(std::move(work));
}

Runtime::Task<void> ConsoleStorage::clearAll() {
  auto work = [this]() -> Runtime::Task<void> {
    state_->settle();
    if (state_->ownsFolder()) state_->clearAll();
    co_return;
  };
  co_await actor_.run(std::move(work));
}

Runtime::Task<void> ConsoleStorage::registerSession(ConsoleSession session) {
  auto work = [this, session = std::move(session)]() -> Runtime::Task<void> {
    state_->settle();
    if (state_->ownsFolder()) state_->registerSession(session);
    co_return;
  };
  co_await actor_.run(std::move(work));
}

Runtime::Task<std::vector<ConsoleSession>> ConsoleStorage::sessions() {
  auto work = [this]() -> Runtime::Task<std::vector<ConsoleSession>> {
    state_->settle();
    if (!state_->ownsFolder() || !state_->resolvePendingClaim()) co_return std::vector<ConsoleSession>{};
    co_return state_->manifest();
  };
  co_return co_await actor_.run(std::move(work));
}

Runtime::Task<std::vector<ConsoleStoredRecord>> ConsoleStorage::records(UUID session) {
  auto work = [this, session]() -> Runtime::Task<std::vector<ConsoleStoredRecord>> {
    state_->settle();
    if (!state_->ownsFolder() || !state_->resolvePendingClaim()) co_return std::vector<ConsoleStoredRecord>{};
    co_return state_->readRecords(session);
  };
  co_return co_await actor_.run(std::move(work));
}

Runtime::Task<std::optional<std::string>> ConsoleStorage::loadBody(TDBodyRef body) {
  auto work = [this, body = std::move(body)]() -> Runtime::Task<std::optional<std::string>> {
    state_->settle();
    if (!body.inlineBytes && !state_->ownsFolder()) co_return std::nullopt;
    co_return state_->loadBody(body);
  };
  co_return co_await actor_.run(std::move(work));
}

Runtime::Task<std::expected<std::string, std::error_code>> ConsoleStorage::exportPath(std::string name, Date now) {
  auto work = [this, name = std::move(name), now]() -> Runtime::Task<std::expected<std::string, std::error_code>> {
    state_->settle();
    co_return state_->exportPath(name, now);
  };
  co_return co_await actor_.run(std::move(work));
}

}  // namespace Tandry
