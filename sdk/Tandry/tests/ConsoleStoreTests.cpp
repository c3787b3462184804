/*
 * Runs the console's disk store against real files in a temporary folder, with its file reads and
 * writes routed through switches that can lock the owner file, fill the disk or fill it halfway. A
 * fixture test builds a store, runs its awaited steps inside a runTask lambda and compares what
 * the store answers with what lies on disk: the manifest, the session files, the blobs, the
 * exports and the owner file. Sessions are registered or begun before records are put to them.
 * Because an append returns before its write is over, the put helpers flush before a test looks at
 * a file or flips a switch back.
 */
#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/ConsoleCoding.hpp"
#include "Tandry/Console/ConsoleFolder.hpp"
#include "Tandry/Console/ConsoleStorage.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/SHA256.hpp"

#include "support/RunTask.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Tandry {
using Testing::runTask;
namespace fs = std::filesystem;

namespace {

// The random id is what lets a test tell records apart and follow their order. A body reference is
// passed only where a record has to keep a blob in use.
TDNetworkRecord exchange(std::optional<TDBodyRef> response = std::nullopt) {
  TDNetworkRecord record;
  record.id = UUID::random();
  record.label = "tandry";
  record.method = "GET";
  record.url = "https://h.example/x";
  record.responseBody = std::move(response);
  record.state = TDNetworkState::success;
  return record;
}

// Appends the exchanges as one batch and waits until its write is over, so the file can be read
// (or a failure of the disk taken back) right after; the batch is a named value, as arguments of
// awaited calls must be. It comes back as it was given, whether it was written or not.
Runtime::Task<void> put(ConsoleStorage& storage, UUID session, std::vector<TDNetworkRecord> exchanges) {
  std::vector<ConsoleStoredRecord> batch;
  for (auto& each : exchanges) batch.push_back(ConsoleStoredRecord::of(std::move(each)));
  // The append takes the batch by move, so the copy for the comparison has to be made before the
  // call.
  const auto given = batch;
  EXPECT_EQ(co_await storage.append(std::move(batch), session), given);
  co_await storage.flush();
}

Runtime::Task<void> putOne(ConsoleStorage& storage, UUID session) {
  std::vector<TDNetworkRecord> exchanges{exchange()};
  co_await put(storage, session, std::move(exchanges));
}

// Takes both strings by value, so they live in this coroutine's frame for the whole awaited write
// and the caller can go on using its own.
Runtime::Task<void> putBlob(ConsoleStorage& storage, std::string key, std::string bytes) {
  co_await storage.writeBlob(std::move(key), std::move(bytes));
}

// A chosen start time replaces the clock's, so the age order of sessions is fixed: sessionAt(1) is
// older than sessionAt(2) however fast the test runs.
ConsoleSession sessionAt(double seconds) {
  auto session = ConsoleSession::current("0.20.0");
  session.startedAt = Date{seconds};
  return session;
}

// A file that is missing or cannot be opened reads as an empty string, so a test that must tell
// missing from empty checks fs::exists as well.
std::string fileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

mode_t modeOf(const fs::path& path) {
  // Zeroed first, so that a failed stat gives mode 0, which matches neither of the modes the tests
  // expect.
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 0777;
}

// The hooks installed here capture the fixture and look at its flags on each call, so a flag
// flipped in mid-test also reaches stores that were built earlier. Stores are locals of the test
// body and are gone before the fixture is.
class ConsoleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This only names the folder and does not create it. The random part keeps runs at the same
    // time out of each other's files.
    root = fs::temp_directory_path() / ("console-store-" + UUID::random().text());
    files = ConsoleFileAccess::system();
    // The system's function is copied out before the member is replaced. Calling files.read from
    // inside the hook would make it call itself without end.
    auto read = files.read;
    files.read = [this, read](const std::string& path) -> std::expected<std::string, int> {
      // The lock applies only to an owner file that exists. A missing one still goes to the real
      // read, so a store without an owner is not mistaken for a locked one.
      if (ownerLocked && path.ends_with("/owner") && fs::exists(path)) return std::unexpected(EACCES);
      return read(path);
    };
    auto write = files.write;
    files.write = [this, write](int descriptor, std::string_view bytes) {
      if (diskFull) return ENOSPC;
      // A disk that fills partway through: the first half goes out, then the write fails.
      if (diskFillsPartway) {
        // A batch of 301 bytes leaves 150 in the file, usually ending inside a line. The result of
        // this half is ignored, as the caller is told ENOSPC either way.
        write(descriptor, bytes.substr(0, bytes.size() / 2));
        return ENOSPC;
      }
      return write(descriptor, bytes);
    };
  }
  // Removing a folder that was never made is no error, so tests that write nothing need no special
  // case.
  void TearDown() override { fs::remove_all(root); }

  // Each call opens the same root, so two calls in one test give two stores competing for one
  // folder. The access table is passed as it stands now: a test that swaps a hook does so before
  // calling this. The pointer lets a test end a store early with reset().
  std::unique_ptr<ConsoleStorage> store(ConsoleStorageLimits limits = {}) {
    return std::make_unique<ConsoleStorage>(root.string(), limits, files);
  }
  std::vector<std::string> lines(const UUID& session) {
    auto text = fileText(root / "sessions" / (session.text() + ".jsonl"));
    std::vector<std::string> out;
    // The end of the text closes a last line that has no newline, and a final newline adds no
    // empty line: both "a\nb" and "a\nb\n" give two lines. A missing file gives none.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
    }
    return out;
  }

  fs::path root;
  ConsoleFileAccess files;
  // The flags are atomic because batches are written on the store's own thread while the test body
  // flips them.
  std::atomic<bool> ownerLocked = false;
  std::atomic<bool> diskFull = false;
  std::atomic<bool> diskFillsPartway = false;
};

}  // namespace

// Characters that could split or leave the folder become underscores one for one, so "::1" gives
// "__1", while dots and bytes beyond ASCII stay. In "../etc" the slash is replaced, which leaves a
// single name below TandryConsole instead of a step upwards.
TEST(ConsoleFolder, NamesAreMadeSafeForOneFolder) {
  EXPECT_EQ(safeFolderName("api.tandry-1.example"), "api.tandry-1.example");
  EXPECT_EQ(safeFolderName("a b/c:d"), "a_b_c_d");
  EXPECT_EQ(safeFolderName("::1"), "__1");
  EXPECT_EQ(safeFolderName("h\xC3\xA9te"), "h\xC3\xA9te");
  EXPECT_TRUE(consoleFolder(std::nullopt).ends_with("/TandryConsole/default"));
  EXPECT_TRUE(consoleFolder("../etc").ends_with("/TandryConsole/.._etc"));
}

TEST_F(ConsoleStoreTest, ALaunchSweepsDownToTheMostSessionsAndTheBudget) {
  auto storage = store();
  std::vector<ConsoleSession> earlier;
  runTask([&]() -> Runtime::Task<void> {
    for (int i = 0; i < 24; ++i) {
      // Start times run from 1000 to 1023, so a lower index is an older session.
      earlier.push_back(sessionAt(1000 + i));
      co_await storage->registerSession(earlier.back());
      co_await putOne(*storage, earlier.back().id);
    }
    auto live = sessionAt(5000);
    co_await storage->beginLaunch(live, true);
    auto listed = co_await storage->sessions();
    // There are 24 earlier sessions and the live one, 25 in all, and 20 may stay: the live one and
    // the 19 newest, earlier[5] to earlier[23]. The list runs from newest to oldest, and the five
    // that drop out lose their record files too.
    EXPECT_EQ(listed.size(), 20u);
    EXPECT_EQ(listed.front().id, live.id);
    EXPECT_EQ(listed.back().id, earlier[5].id);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(fs::exists(root / "sessions" / (earlier[i].id.text() + ".jsonl")));
    EXPECT_TRUE(fs::exists(root / "sessions" / (earlier[5].id.text() + ".jsonl")));
  });
}

TEST_F(ConsoleStoreTest, ASpentBudgetIsWarnedOnceAndKeepsNothingUntilCleared) {
  ConsoleStorageLimits limits;
  // Small enough for twenty one-record batches to overrun. The older session is given up first to
  // make room, and only then does the live one get its warning.
  limits.diskBudgetBytes = 4000;
  auto storage = store(limits);
  auto older = sessionAt(1), live = sessionAt(2);
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->registerSession(older);
    co_await putOne(*storage, older.id);
    co_await storage->beginLaunch(live, true);
    for (int i = 0; i < 20; ++i) co_await putOne(*storage, live.id);
    auto written = lines(live.id);
    EXPECT_FALSE(written.empty());
    // The ASSERT macros leave with a plain return, which a coroutine does not allow. Stopping by
    // hand keeps back() from being called on an empty vector.
    if (written.empty()) co_return;
    EXPECT_NE(written.back().find("disk budget is spent"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "sessions" / (older.id.text() + ".jsonl")));
    // After the warning neither a record nor a blob may leave a trace, and the warning is not
    // repeated. The blob alone is ten times the budget.
    co_await putOne(*storage, live.id);
    auto key = std::string(64, 'b');
    auto bytes = std::string(40000, 'x');
    co_await putBlob(*storage, key, bytes);
    EXPECT_EQ(lines(live.id), written);
    EXPECT_FALSE(fs::exists(root / "blobs" / (std::string(64, 'b') + ".bin")));
    auto warnings = std::ranges::count_if(written, [](auto& l) { return l.find("disk budget") != std::string::npos; });
    EXPECT_EQ(warnings, 1);

    // Clearing opens the budget again. The session is registered anew before its next record, and
    // the single line left is that record, without the old lines or the warning.
    co_await storage->clearAll();
    co_await storage->registerSession(live);
    co_await putOne(*storage, live.id);
    EXPECT_EQ(lines(live.id).size(), 1u);
  });
}

TEST_F(ConsoleStoreTest, ClaimsRecordTheOwnerAndAskForAWipeOnlyForAnother) {
  auto storage = store();
  auto live = sessionAt(1);
  // The owner file holds the hex SHA-256 of the owner and not the name, so the test builds its
  // expected values the same way.
  auto digest = [](const std::string& owner) { return hexString(sha256(owner)); };
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->beginLaunch(live, true);
    EXPECT_FALSE(co_await storage->claim("user-1"));
    EXPECT_EQ(storage->ownerState(), digest("user-1"));
    EXPECT_FALSE(co_await storage->claim("user-1"));
    // True asks the caller for a wipe. By the time the claim returns, the file already names the
    // new owner, so repeating the claim would not ask again.
    EXPECT_TRUE(co_await storage->claim("user-2"));
    EXPECT_EQ(fileText(root / "owner"), digest("user-2"));

    // An emptied owner file counts as unreadable and not as having no owner. The temporary stream
    // closes at the end of the statement, so the next line sees the finished file.
    std::ofstream(root / "owner", std::ios::trunc).flush();
    EXPECT_EQ(storage->ownerState(), ConsoleOwnerState::unreadable);
    // The digest is compared whole, without trimming: one extra newline makes it a different
    // owner, and even user-2 is then asked for a wipe.
    std::ofstream(root / "owner", std::ios::trunc) << digest("user-2") << "\n";
    EXPECT_NE(storage->ownerState(), digest("user-2"));
    EXPECT_TRUE(co_await storage->claim("user-2"));

    // A locked owner file: the claim waits, reads answer nothing and writes are dropped.
    ownerLocked = true;
    EXPECT_EQ(storage->ownerState(), ConsoleOwnerState::locked);
    // False here does not mean that the owner matches, only that no wipe is asked for yet. The
    // claim is kept for later.
    EXPECT_FALSE(co_await storage->claim("user-3"));
    EXPECT_TRUE((co_await storage->sessions()).empty());
    co_await putOne(*storage, live.id);
    EXPECT_FALSE(fs::exists(root / "sessions" / (live.id.text() + ".jsonl")));
    ownerLocked = false;
    // The first operation after the lock is gone settles the waiting claim, so this call has to
    // come before the owner is checked. The file then names user-3.
    auto listed = co_await storage->sessions();
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_EQ(storage->ownerState(), digest("user-3"));
  });
}

TEST_F(ConsoleStoreTest, BlobsAreWrittenOnceAndOrphansGoAfterAnEviction) {
  ConsoleStorageLimits limits;
  limits.maxSessions = 2;
  auto storage = store(limits);
  // At 40000 bytes storedBody gives a blob beside the reference, and the uses of blob->key and
  // blob->bytes below rest on that.
  auto shared = storedBody(std::string(40000, 's'), limits);
  auto own = storedBody(std::string(40000, 'o'), limits);
  auto first = sessionAt(1), second = sessionAt(2), third = sessionAt(3);
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->beginLaunch(first, false);
    co_await storage->writeBlob(own->blob->key, own->blob->bytes);
    co_await storage->writeBlob(shared->blob->key, shared->blob->bytes);
    // A key that is already on disk is not written again. The load further down still returns the
    // first bytes and not these.
    co_await putBlob(*storage, shared->blob->key, "never written again");
    // The first session refers to both blobs and the second only to the shared one, which decides
    // what may go when the first is evicted.
    std::vector<TDNetworkRecord> both{exchange(own->reference), exchange(shared->reference)};
    co_await put(*storage, first.id, std::move(both));
    co_await storage->beginLaunch(second, false);
    std::vector<TDNetworkRecord> one{exchange(shared->reference)};
    co_await put(*storage, second.id, std::move(one));
    EXPECT_EQ(co_await storage->loadBody(shared->reference), shared->blob->bytes);
    // A third session exceeds the limit of two, so the first is evicted. Nothing refers to its own
    // blob any longer and the file goes, while the second session's record keeps the shared one.
    co_await storage->beginLaunch(third, true);
    EXPECT_FALSE(fs::exists(root / "blobs" / (own->blob->key + ".bin")));
    EXPECT_EQ(co_await storage->loadBody(shared->reference), shared->blob->bytes);
    EXPECT_EQ(co_await storage->loadBody(own->reference), std::nullopt);
    // The key has to match in its exact case, so this finds nothing even on a file system that
    // ignores case in names.
    auto upper = shared->reference;
    for (auto& c : *upper.blobKey) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(co_await storage->loadBody(upper), std::nullopt);
    // An empty body needs no blob and loads as an empty string, which differs from the nullopt of
    // a body that is gone.
    EXPECT_EQ(co_await storage->loadBody(TDBodyRef::empty()), "");
  });
}

TEST_F(ConsoleStoreTest, ExportsAreOneFileNameAndOldOnesGo) {
  auto storage = store();
  runTask([&]() -> Runtime::Task<void> {
    // The name with a NUL inside needs its length given, or the string would end after the "a".
    const std::vector<std::string> names = {"a/b", ".", "..", "", std::string("a\0b", 3), "../x"};
    for (const auto& refused : names) {
      Date at{};
      auto place = co_await storage->exportPath(refused, at);
      EXPECT_FALSE(place) << refused;
    }
    // A refused name is turned down before any folder is made.
    EXPECT_FALSE(fs::exists(root / "exports"));
    auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    Date at{now};
    auto first = co_await storage->exportPath("a.json", at);
    auto second = co_await storage->exportPath("b.json", at);
    EXPECT_TRUE(first && second);
    if (!first || !second) co_return;
    EXPECT_EQ(fs::path(*first).filename(), "a.json");
    // Each export sits in a folder of its own, so the file can bear exactly the name asked for and
    // age is judged by folder.
    auto folderOf = [](const std::string& place) { return fs::path(place).parent_path(); };
    auto age = [&](const fs::path& folder, double seconds) {
      struct utimbuf times {};
      times.actime = times.modtime = static_cast<time_t>(now - seconds);
      ::utime(folder.c_str(), &times);
    };
    age(folderOf(*first), 601);
    age(folderOf(*second), 600);
    // Folder times are set in whole seconds, so the clock is cut to match. With now at 1000.7 the
    // folders get 399 and 400, and measured from 1000 they are 601 and 600 seconds old: only the
    // first is past the limit. Measured from 1000.7 the second would be 600.7 old and would go
    // too.
    Date later{std::floor(now)};
    co_await storage->exportPath("c.json", later);
    EXPECT_FALSE(fs::exists(folderOf(*first)));
    EXPECT_TRUE(fs::exists(folderOf(*second)));
  });
}

TEST_F(ConsoleStoreTest, CutLinesAndDamagedManifestsAreReadPast) {
  auto storage = store();
  auto live = sessionAt(1);
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->beginLaunch(live, true);
    co_await putOne(*storage, live.id);
    co_await putOne(*storage, live.id);
    // The tail of a line whose write was interrupted, with neither closing braces nor a newline.
    // The two whole records before it must still be read.
    std::ofstream(root / "sessions" / (live.id.text() + ".jsonl"), std::ios::app) << R"({"schemaVersion":1,"network":{"id":)";
    EXPECT_EQ((co_await storage->records(live.id)).size(), 2u);
    // A manifest that does not parse lists no sessions, and the next registration replaces it with
    // a readable one.
    std::ofstream(root / "manifest.json", std::ios::trunc) << "[{\"id\":";
    EXPECT_TRUE((co_await storage->sessions()).empty());
    co_await storage->registerSession(live);
    EXPECT_EQ((co_await storage->sessions()).size(), 1u);
  });
}

TEST_F(ConsoleStoreTest, AFullDiskLosesTheBatchAndTheStoreGoesOn) {
  auto storage = store();
  auto live = sessionAt(1);
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->beginLaunch(live, true);
    diskFull = true;
    // The append inside still hands the batch back unchanged, as put checks, although nothing
    // reaches the disk.
    co_await putOne(*storage, live.id);
    auto blob = storedBody(std::string(40000, 'f'), ConsoleStorageLimits{});
    co_await storage->writeBlob(blob->blob->key, blob->blob->bytes);
    EXPECT_FALSE(fs::exists(root / "blobs" / (blob->blob->key + ".bin")));
    diskFull = false;
    co_await putOne(*storage, live.id);
    // The failed attempt must not leave the key marked as written, or this second write would be
    // skipped.
    co_await storage->writeBlob(blob->blob->key, blob->blob->bytes);
    EXPECT_EQ((co_await storage->records(live.id)).size(), 1u);
    EXPECT_TRUE(fs::exists(root / "blobs" / (blob->blob->key + ".bin")));
    // A disk that fills partway through a batch: what it took is cut off again, so the next batch
    // reads whole rather than its first line joined to the cut one.
    const auto file = root / "sessions" / (live.id.text() + ".jsonl");
    const auto before = fileText(file);
    diskFillsPartway = true;
    co_await putOne(*storage, live.id);
    EXPECT_EQ(fileText(file), before);
    diskFillsPartway = false;
    std::vector<TDNetworkRecord> later{exchange(), exchange()};
    // The ids are copied out before the vector is moved away. The one record that got through
    // earlier comes first, so these are expected at places 1 and 2 of three.
    const std::vector<UUID> laterIds{later[0].id, later[1].id};
    co_await put(*storage, live.id, std::move(later));
    auto records = co_await storage->records(live.id);
    EXPECT_EQ(records.size(), 3u);
    if (records.size() != 3u) co_return;
    EXPECT_EQ(records[1].network->id, laterIds[0]);
    EXPECT_EQ(records[2].network->id, laterIds[1]);
  });
}

// The batch's write runs on the store's own thread: the append comes back while it is under way,
// and the next operation, or the store's end, waits for it and takes it as it went.
TEST_F(ConsoleStoreTest, AnAppendComesBackWhileItsBatchIsWrittenAndWhatFollowsWaitsForIt) {
  // Declared before the store, so it is still there when the store's last write looks at it
  // through the hook.
  std::atomic<bool> held = false;
  // This is the fixture's hook and not the bare system call, so the disk switches still apply once
  // the hold is over.
  auto write = files.write;
  files.write = [&held, write](int descriptor, std::string_view bytes) {
    while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return write(descriptor, bytes);
  };
  // Lets the held write go after two seconds, far longer than an append takes on a busy machine.
  auto releaseLater = [&held] {
    // Raised before the thread starts, so the next append's write is certain to meet it.
    held = true;
    return std::thread([&held] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      held = false;
    });
  };
  auto storage = store();
  auto live = sessionAt(1);
  const auto file = root / "sessions" / (live.id.text() + ".jsonl");
  std::string before;
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->beginLaunch(live, true);
    co_await putOne(*storage, live.id);
    before = fileText(file);
    auto release = releaseLater();
    std::vector<ConsoleStoredRecord> batch{ConsoleStoredRecord::of(exchange()), ConsoleStoredRecord::of(exchange())};
    co_await storage->append(std::move(batch), live.id);
    // Only the release thread lowers the flag, two seconds on. Had the append waited for its
    // write, the flag would be down by now.
    EXPECT_TRUE(held) << "the append waited for its write";
    // Reading waits for the batch under way: one record from before and two from the batch.
    EXPECT_EQ((co_await storage->records(live.id)).size(), 3u);
    // A thread must be joined before its object goes, or the process is terminated.
    release.join();
    before = fileText(file);
  });
  // A write that fails partway while the store goes: what it took is cut off again.
  diskFillsPartway = true;
  auto release = releaseLater();
  runTask([&]() -> Runtime::Task<void> {
    std::vector<ConsoleStoredRecord> batch{ConsoleStoredRecord::of(exchange()), ConsoleStoredRecord::of(exchange())};
    co_await storage->append(std::move(batch), live.id);
  });
  EXPECT_TRUE(held);
  // Ending the store waits for the held write. Once released, that write meets the partway switch,
  // puts out half and fails, and the file must return to its three whole lines.
  storage.reset();
  release.join();
  EXPECT_EQ(fileText(file), before);
}

TEST_F(ConsoleStoreTest, FoldersAre0700AndFiles0600WhateverTheUmask) {
  // With a mask of 0 the system takes no permission bits away, so modes that are too open would
  // show. The mask belongs to the whole process and is put back after the run.
  auto previous = ::umask(0);
  auto storage = store();
  auto live = sessionAt(1);
  runTask([&]() -> Runtime::Task<void> {
    co_await storage->beginLaunch(live, true);
    co_await putOne(*storage, live.id);
    auto blob = storedBody(std::string(40000, 'p'), ConsoleStorageLimits{});
    co_await storage->writeBlob(blob->blob->key, blob->blob->bytes);
    co_await storage->claim("user");
    Date at{};
    auto place = co_await storage->exportPath("x.json", at);
    EXPECT_TRUE(place);
  });
  ::umask(previous);
  // The iterator visits what lies below the root but not the root itself, which is why that is
  // checked separately.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    EXPECT_EQ(modeOf(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();
  EXPECT_EQ(modeOf(root), 0700u);
}

TEST_F(ConsoleStoreTest, ASecondHolderOfTheFolderKeepsToMemoryAndSaysSo) {
  std::vector<std::string> said;
  auto previous = SystemLog::setSink([&](SystemLog::Level, std::string_view, std::string_view message) {
    said.emplace_back(message);
  });
  // Both stores share one root, and the first to begin a launch holds it. The second accepts its
  // records without error but writes no session file and does not appear in the first one's list.
  auto first = store(), second = store();
  auto one = sessionAt(1), two = sessionAt(2);
  runTask([&]() -> Runtime::Task<void> {
    co_await first->beginLaunch(one, true);
    co_await second->beginLaunch(two, true);
    co_await putOne(*second, two.id);
    co_await putOne(*second, two.id);
    EXPECT_FALSE(fs::exists(root / "sessions" / (two.id.text() + ".jsonl")));
    auto listed = co_await first->sessions();
    EXPECT_EQ(listed.size(), 1u);
  });
  // The sink refers to a local vector, so the old one is put back before an assertion can leave
  // the test.
  SystemLog::setSink(previous);
  // Two batches went to the second store, yet it speaks only once.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("keeps its records in memory only"), std::string::npos);
}

}  // namespace Tandry
