#include "TandryAnalytics/AnalyticsMarks.hpp"
#include "TandryAnalytics/AnalyticsQueue.hpp"
#include "TandryAnalytics/AnalyticsStore.hpp"

#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TandryAnalytics {
namespace {

namespace fs = std::filesystem;
using namespace Tandry;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "analytics-store-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}
ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

const double t0 = 1700000000000;

class Store : public ::testing::Test {
 protected:
  TempFolder temp;
  fs::path base = temp.path / "studio.tandry.analytics";
  AnalyticsStore store{"https://api.example.org", base};
  fs::path folder = base / "https___api_example_org";
};

TEST(AnalyticsStoreFolder, NamesFromScopes) {
  const std::pair<const char*, const char*> rows[] = {
      {"abc123", "abc123"},
      {"https://api.example.org", "https___api_example_org"},
      {"https://127.0.0.1:8443/v1/", "https___127_0_0_1_8443_v1_"},
      {"https://bl\xc3\xa5" "b\xc3\xa6r.no", "https___bl\xc3\xa5" "b\xc3\xa6r_no"},  // letters beyond ASCII stay
      {"a\xcc\x81-\xd9\xa3", "a\xcc\x81_\xd9\xa3"},                            // a combining mark and an Arabic digit stay
      {"x\xf0\x9f\x8e\x99y", "x_y"},                                           // a symbol does not
      {"a\xffz", "a_z"},                                                       // nor a byte that is no UTF-8
  };
  for (const auto& [scope, name] : rows) EXPECT_EQ(AnalyticsStore::folderName(scope), name) << scope;
}

TEST(AnalyticsStoreFolder, BaseFromTheEnvironment) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedData = data ? data : "", savedHome = home ? home : "";
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(AnalyticsStore::defaultBase(), fs::path("/data/studio.tandry.analytics"));
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  ::setenv("HOME", "/home/me", 1);
  EXPECT_EQ(AnalyticsStore::defaultBase(), fs::path("/home/me/.local/share/studio.tandry.analytics"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(AnalyticsStore::defaultBase(), std::nullopt);
  if (data) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
}

// Sessions: exactly 30 minutes keeps one, a millisecond more starts another, a record without a
// last time always does; the anonymous id stays through all of them.
TEST_F(Store, SessionsByTheGap) {
  auto first = store.touch(t0);
  EXPECT_TRUE(first.isNew);
  EXPECT_TRUE(first.anonymous.starts_with("anon_") && first.anonymous.size() == 41) << first.anonymous;
  EXPECT_TRUE(first.session.starts_with("ses_") && first.session.size() == 40) << first.session;
  auto kept = store.touch(t0 + 1'800'000);
  EXPECT_FALSE(kept.isNew);
  EXPECT_EQ(kept.session, first.session);
  auto next = store.touch(t0 + 3'600'001);
  EXPECT_TRUE(next.isNew);
  EXPECT_NE(next.session, first.session);
  EXPECT_EQ(next.anonymous, first.anonymous);
  auto ids = store.readIds();
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->last, t0 + 3'600'001);

  writeFile(folder / "ids.json", R"({"anonymous":"anon_x","session":"ses_y"})");
  auto noLast = store.touch(t0);
  EXPECT_TRUE(noLast.isNew);
  EXPECT_EQ(noLast.anonymous, "anon_x");
}

// A damaged "ids.json" (not JSON, no "anonymous", a wrong type) reads as nothing and is replaced.
TEST_F(Store, DamagedIdentityIsReplaced) {
  for (const char* damaged : {"{not json", R"({"session":"ses_1","last":1})", R"({"anonymous":7})",
                              R"({"anonymous":"anon_1","once":"k"})"}) {
    SCOPED_TRACE(damaged);
    writeFile(folder / "ids.json", damaged);
    EXPECT_FALSE(store.readIds());
    auto touched = store.touch(t0);
    EXPECT_TRUE(touched.isNew);
    auto ids = store.readIds();
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->anonymous, touched.anonymous);
  }
  writeFile(folder / "ids.json", R"({"anonymous":"anon_1","extra":{"a":1},"last":5})");
  EXPECT_EQ(store.anonymousId(), "anon_1");
  EXPECT_EQ(store.readIds()->last, 5.0);
}

// Once-keys: true then false, the file written only the first time; a new session takes the key
// again and drops the old list; the cache answers a key of a fresh session without the file.
TEST_F(Store, OnceKeysPerSession) {
  auto session = store.touch(t0).session;
  EXPECT_TRUE(store.markOnce("k", session, t0));
  const auto written = inodeOf(folder / "ids.json");
  EXPECT_FALSE(store.markOnce("k", session, t0 + 1));
  EXPECT_EQ(inodeOf(folder / "ids.json"), written);
  EXPECT_TRUE(store.knownOnce("k", t0 + 1 + 1'800'000));  // refreshed by the second mark
  EXPECT_FALSE(store.knownOnce("k", t0 + 1 + 1'800'001));
  EXPECT_FALSE(store.knownOnce("other", t0));
  EXPECT_TRUE(store.markOnce("j", session, t0 + 2));
  EXPECT_EQ(store.readIds()->once, (std::vector<std::string>{"k", "j"}));

  auto later = store.touch(t0 + 4'000'000);
  ASSERT_TRUE(later.isNew);
  EXPECT_FALSE(store.knownOnce("k", t0 + 4'000'000));  // a new session empties the cache
  EXPECT_TRUE(store.markOnce("k", later.session, t0 + 4'000'000));
  auto ids = store.readIds();
  EXPECT_EQ(ids->onceIn, later.session);
  EXPECT_EQ(ids->once, (std::vector<std::string>{"k"}));

  store.forgetIdentity();
  EXPECT_FALSE(fs::exists(folder / "ids.json"));
  EXPECT_FALSE(store.knownOnce("k", t0 + 4'000'000));
}

// A session that goes on replaces "ids.json" for its activity time at most once a second, and
// `settle` writes what a touch left; a file another writer put in its place is read again.
TEST_F(Store, AGoingSessionWritesItsActivityAtMostOnceASecond) {
  auto first = store.touch(t0);
  const auto written = inodeOf(folder / "ids.json");
  auto again = store.touch(t0 + 400);
  EXPECT_EQ(again.session, first.session);
  EXPECT_FALSE(again.isNew);
  EXPECT_EQ(inodeOf(folder / "ids.json"), written);
  EXPECT_EQ(store.readIds()->last, t0);
  store.touch(t0 + 1000);
  EXPECT_NE(inodeOf(folder / "ids.json"), written);
  EXPECT_EQ(store.readIds()->last, t0 + 1000);
  store.touch(t0 + 1500);
  store.settle();
  EXPECT_EQ(store.readIds()->last, t0 + 1500);

  writeFile(folder / "ids.json", R"({"anonymous":"anon_other","session":"ses_other","last":)" +
                                     std::to_string(static_cast<long long>(t0 + 1550)) + "}");
  auto theirs = store.touch(t0 + 1600);
  EXPECT_FALSE(theirs.isNew);
  EXPECT_EQ(theirs.anonymous, "anon_other");
  EXPECT_EQ(theirs.session, "ses_other");
}

// Without a folder nothing is kept: every touch starts a session with a new anonymous id.
TEST(AnalyticsStoreFolder, WithoutAFolder) {
  AnalyticsStore store("https://api.example.org", std::nullopt);
  EXPECT_EQ(store.directory(), std::nullopt);
  auto a = store.touch(t0);
  auto b = store.touch(t0 + 1);
  EXPECT_TRUE(a.isNew && b.isNew);
  EXPECT_NE(a.anonymous, b.anonymous);
  EXPECT_NE(store.anonymousId(), store.anonymousId());
  EXPECT_FALSE(store.save("queue.json", "{}"));
  EXPECT_FALSE(store.read("queue.json"));
  store.remove("queue.json");
  store.wipe();
}

// Folder 0700, files 0600, even under a umask of 000; removing the last file takes the folder;
// a wipe takes everything.
TEST_F(Store, FilesArePrivate) {
  const mode_t old = ::umask(0);
  store.anonymousId();
  ASSERT_TRUE(store.save("queue.json", "{}", AnalyticsStore::Sync::none));
  ::umask(old);
  EXPECT_EQ(modeOf(base), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder / "ids.json"), 0600u);
  EXPECT_EQ(modeOf(folder / "queue.json"), 0600u);
  for (const auto& entry : fs::directory_iterator(folder))  // no temporary file left behind
    EXPECT_TRUE(entry.path().filename() == "ids.json" || entry.path().filename() == "queue.json") << entry.path();
  store.remove("queue.json");
  EXPECT_TRUE(fs::exists(folder));
  store.remove("ids.json");
  EXPECT_FALSE(fs::exists(folder));
  store.anonymousId();
  store.wipe();
  EXPECT_FALSE(fs::exists(folder));
}

// A folder that cannot be made is said once in the SDK's log; the store goes on keeping nothing.
TEST(AnalyticsStoreFolder, UnmakeableFolderIsLoggedOnce) {
  TempFolder temp;
  writeFile(temp.path / "blocked", "a file where the folder belongs");
  std::vector<std::string> lines;
  auto previous = SystemLog::setSink(
      [&](SystemLog::Level, std::string_view category, std::string_view message) {
        if (category == "analytics") lines.emplace_back(message);
      });
  AnalyticsStore store("https://api.example.org", temp.path / "blocked" / "studio.tandry.analytics");
  store.touch(t0);
  store.touch(t0 + 1);
  EXPECT_FALSE(store.save("queue.json", "{}"));
  SystemLog::setSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot be made"), std::string::npos) << lines[0];
}

// Saves without a sync, one after another and of every length, always leave the last text in
// place; what they keep out of place goes with the store, with the file's removal, and, left by a
// process that ended, with the next process's first save, while a live process's stays.
TEST_F(Store, UnsyncedSavesLeaveOnlyTheFile) {
  auto others = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != "queue.json") names.push_back(entry.path().filename());
    return names;
  };
  {
    AnalyticsStore writer("https://api.example.org", base);
    for (const std::string text : {"a much longer first text", "short", "", "middling text", "x"}) {
      ASSERT_TRUE(writer.save("queue.json", text, AnalyticsStore::Sync::none));
      EXPECT_EQ(writer.read("queue.json"), text);
      EXPECT_EQ(modeOf(folder / "queue.json"), 0600u);
    }
    writer.remove("queue.json");
    EXPECT_FALSE(fs::exists(folder));  // nothing else kept it
    ASSERT_TRUE(writer.save("queue.json", "again", AnalyticsStore::Sync::none));
    ASSERT_TRUE(writer.save("queue.json", "and again", AnalyticsStore::Sync::none));
  }
  EXPECT_TRUE(others().empty());
  EXPECT_EQ(store.read("queue.json"), "and again");

  pid_t ended = ::fork();
  if (ended == 0) _exit(0);
  ::waitpid(ended, nullptr, 0);
  const auto left = "." + std::string("queue.json.") + std::to_string(ended) + ".7";
  const auto live = "." + std::string("queue.json.") + std::to_string(::getppid()) + ".7";
  writeFile(folder / left, "old");
  writeFile(folder / live, "in use");
  AnalyticsStore next("https://api.example.org", base);
  ASSERT_TRUE(next.save("queue.json", "next", AnalyticsStore::Sync::none));
  EXPECT_EQ(next.read("queue.json"), "next");
  auto rest = others();
  EXPECT_EQ(std::count(rest.begin(), rest.end(), left), 0);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), live), 1);
}

AnalyticsQueue sampleQueue() {
  AnalyticsQueue queue;
  queue.events = {{.distinctId = "anon_1", .event = "a", .sessionId = "ses_1", .timestamp = t0},
                  {.event = "b", .properties = std::map<std::string, JSONValue>{{"i", JSONValue::number(2)}}}};
  queue.screens = {{.distinctId = "anon_1", .screenName = "Mix", .timestamp = t0 + 0.5}};
  queue.samples = {{.distinctId = "anon_1", .name = "GET https://x/a", .requestId = "req", .rowId = "r",
                    .timestamp = 1700000000000, .traceType = "network", .value = 12.5}};
  queue.log = {{{"schemaVersion", JSONValue::number(1)}}};
  queue.identify = true;
  queue.sending = {{.key = "key-1", .events = {{.event = "c"}}}};
  return queue;
}

// "queue.json" as written and read: every record kept, batches in flight with their keys, the log
// and identify never kept; a file without one of its five keys, or with an element its record
// refuses, is not read at all.
TEST_F(Store, QueueFile) {
  auto queue = sampleQueue();
  auto kept = queue.saved(true, true);
  EXPECT_TRUE(kept.log.empty());
  EXPECT_FALSE(kept.identify);
  ASSERT_TRUE(store.save("queue.json", encodeQueue(kept)));
  auto read = decodeQueue(*store.read("queue.json"));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, kept);
  EXPECT_EQ(read->sending[0].key, "key-1");
  EXPECT_EQ(read->count(), 5u);

  for (const char* key : {"events", "screens", "samples", "log", "identify"}) {
    auto json = *TandryJSON::parse(encodeQueue(kept));
    json.erase(key);
    EXPECT_FALSE(decodeQueue(json.dump())) << key;
  }
  EXPECT_FALSE(decodeQueue(R"({"events":[{"properties":{}}],"screens":[],"samples":[],"log":[],"identify":false})"));
  EXPECT_FALSE(decodeQueue(R"({"events":[],"screens":[],"samples":[],"log":[],"identify":false,"sending":[{"key":"k"}]})"));
  EXPECT_FALSE(decodeQueue("[1,2"));
  auto bare = decodeQueue(R"({"events":[],"screens":[],"samples":[],"log":[{"x":1}],"identify":true,"other":1})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->holdsNothingToSend());
}

// The shared coders' forms of the file, which it keeps to: its text as TandryJSON writes the
// document of its records, and its reading as their decoders read TandryJSON's parse.
std::string sharedText(const AnalyticsQueue& queue) {
  try {
    nlohmann::json json = {{"events", Coding::encode(queue.events)}, {"screens", Coding::encode(queue.screens)},
                           {"samples", Coding::encode(queue.samples)}, {"log", Coding::encode(queue.log)},
                           {"identify", queue.identify}};
    if (!queue.sending.empty()) {
      json["sending"] = nlohmann::json::array();
      for (const auto& batch : queue.sending)
        json["sending"].push_back({{"key", batch.key}, {"events", Coding::encode(batch.events)}});
    }
    return TandryJSON::encode(json).value_or("");
  } catch (const TandryJSON::DecodingFailure&) {
    return "";
  }
}

std::optional<AnalyticsQueue> sharedReading(std::string_view text) {
  auto json = TandryJSON::parse(text);
  if (!json) return std::nullopt;
  try {
    Coding::CodingPath path;
    const auto& object = Coding::objectOf(*json, path);
    AnalyticsQueue queue;
    Coding::required(object, "events", path, queue.events);
    Coding::required(object, "screens", path, queue.screens);
    Coding::required(object, "samples", path, queue.samples);
    Coding::required(object, "log", path, queue.log);
    Coding::required(object, "identify", path, queue.identify);
    if (auto found = object.find("sending"); found != object.end() && !found->is_null()) {
      if (!found->is_array()) return std::nullopt;
      for (const auto& element : *found) {
        AnalyticsQueue::Sending batch;
        const auto& members = Coding::objectOf(element, path);
        Coding::required(members, "key", path, batch.key);
        Coding::required(members, "events", path, batch.events);
        queue.sending.push_back(std::move(batch));
      }
    }
    return queue;
  } catch (const Coding::DecodingError&) {
    return std::nullopt;
  }
}

// Events of every text and number form are written byte for byte as the shared coders write
// them, and read back as they were.
TEST(AnalyticsQueueText, WrittenAsTheSharedCoderWritesIt) {
  using Properties = std::map<std::string, JSONValue>;
  const std::vector<std::string> texts = {
      "plain", "", "quote \" backslash \\ slash /", "lines\n\r\t\b\f", std::string("\x01\x1f\x7f", 3),
      std::string("nul \0 inside", 12), "é 漢字 😀", "\xff\xfe bad", "cut \xc3", "overlong \xc0\xaf",
      "surrogate \xed\xa0\x80", "\xf4\x90\x80\x80 past the last"};
  const std::vector<double> numbers = {0.0, -0.0, 1700000000000.0, 0.1, -2.5, 1e-7, 1e21, 123456789.125,
                                       1e15, 9.5e15, 0x1p63, -0x1p63, 5e-324, 1.7976931348623157e308};
  AnalyticsQueue queue;
  for (const auto& text : texts)
    queue.events.push_back({.appVersion = text, .distinctId = text, .event = text,
                            .properties = Properties{{text, JSONValue::string(text)}}, .sessionId = text,
                            .userId = text});
  for (double number : numbers)
    queue.events.push_back({.event = "n", .properties = Properties{{"n", JSONValue::number(number)}}, .sentAt = number,
                            .timestamp = number});
  queue.events.push_back(
      {.event = "values",
       .properties = Properties{{"null", JSONValue()},
                                {"yes", JSONValue::boolean(true)},
                                {"no", JSONValue::boolean(false)},
                                {"exact", JSONValue::unsignedNumber(18446744073709551615ull)},
                                {"list", JSONValue::array({JSONValue::number(1), JSONValue::array({}), JSONValue::object({})})},
                                {"nested", JSONValue::object({{"b", JSONValue::number(2)}, {"a", JSONValue::string("x")}})}}});
  queue.events.push_back({.event = "no properties", .properties = Properties{}});
  queue.screens = {{.distinctId = "anon_1", .screenName = "Mix", .timestamp = t0 + 0.5}};
  auto withBatches = queue;
  withBatches.sending = {{.key = "key \"1\"", .events = {queue.events.front(), queue.events.back()}}, {.key = "k2"}};

  for (const auto* each : {&queue, &withBatches}) {
    const auto text = encodeQueue(*each);
    EXPECT_EQ(text, sharedText(*each));
    auto read = decodeQueue(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, sharedReading(text));
    // Invalid UTF-8 comes back replaced, everything else as it was.
    EXPECT_EQ(read->events.back(), each->events.back());
    EXPECT_EQ(read->events[texts.size()], each->events[texts.size()]);
  }
  auto infinite = queue;
  infinite.events.push_back({.event = "x", .timestamp = std::numeric_limits<double>::infinity()});
  EXPECT_EQ(encodeQueue(infinite), "");
  EXPECT_EQ(sharedText(infinite), "");
}

// Files in forms this writer never makes are read as the shared decoders read them, or refused
// where they refuse them.
TEST(AnalyticsQueueText, ReadAsTheSharedDecodersReadIt) {
  const std::string rest = R"("screens":[],"samples":[],"log":[],"identify":false)";
  const std::string cases[] = {
      // read
      R"({"events":[{"event":"a","app_version":null,"zzz":[1,{"x":"\""}],"timestamp":1e3,"sent_at":3.0,)"
      R"("properties":{"n":-0,"u":18446744073709551615,"f":-1.5e-3,"tiny":1e-400}}],)" + rest + "}",
      R"({"events":[{"event":"a","event":"b","properties":{"x":1},"properties":null,"user_id":"u","user_id":null}],)" + rest + "}",
      "\xEF\xBB\xBF { \"events\" : [ { \"event\" : \"a\" } ] ,\n\t" + rest + " } \n",
      R"({"events":[{"event":"\u00e9\ud83d\ude00\/ \n","distinct_id":"caf\u00e9","session_id":"é"}],)" + rest + "}",
      R"({"events":[{"event":"a"}],"events":[],)" + rest + "}",
      R"({"\u0065vents":[{"event":"a"}],)" + rest + "}",
      R"({"events":[],"sending":null,)" + rest + "}",
      R"({"events":[],"sending":[{"key":"k","events":[{"event":"e","sent_at":5}],"extra":1},{"events":[],"key":"j"}],)" + rest + "}",
      R"({"events":[{"event":"a","timestamp":-9223372036854775808,"sent_at":18446744073709551616}],)" + rest + ",\"other\":{}}",
      // refused
      R"({"events":[{"event":5}],)" + rest + "}",
      R"({"events":[{"event":null}],)" + rest + "}",
      R"({"events":[{"event":"a","properties":[]}],)" + rest + "}",
      R"({"events":[{"event":"a","timestamp":"1"}],)" + rest + "}",
      R"({"events":[{"event":"a","session_id":1}],)" + rest + "}",
      R"({"events":{},)" + rest + "}",
      R"({"events":null,)" + rest + "}",
      R"({"events":[null],)" + rest + "}",
      R"({"events":[],"sending":[{"key":1,"events":[]}],)" + rest + "}",
      R"({"events":[],"sending":[{"key":"k","events":null}],)" + rest + "}",
      R"({"events":[],"sending":{},)" + rest + "}",
      R"({"events":[{"event":"a"}],)" + rest + "} x",
      R"({"events":[{"event":"a"}],"screens":[],"samples":[],"log":[]})",
      R"({"events":[{"event":"a\x"}],)" + rest + "}",
      "{\"events\":[{\"event\":\"a\",\"properties\":{\"x\":" + std::string(130, '[') + std::string(130, ']') + "}}]," + rest + "}",
      R"({"events":[{"event":"a","properties":{"x":1}])" + rest + "}",
      "{\"events\":[{\"event\":\"bad \xff\"}]," + rest + "}",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 160));
    EXPECT_EQ(decodeQueue(text), sharedReading(text));
  }
  EXPECT_TRUE(decodeQueue(cases[0]));
  EXPECT_FALSE(decodeQueue(cases[9]));
}

// An event put at the end of the waiting ones; answers its text.
std::string added(AnalyticsQueue& queue, AnalyticsAPI::CaptureRequest event) {
  queue.events.push_back(event);
  return *eventText(event);
}

// The kept text is the file of the whole saved queue after every change it is told of: events
// added at the end and taken from the front (enough to give back the room in front), batches
// taken and answered, screens and samples changed, everything gone, or made again after changes
// it is not told of one by one; and under each consent.
TEST(AnalyticsQueueConsent, KeptTextWritesTheSameFile) {
  struct Told {
    std::vector<std::string> added;
    std::size_t taken = 0;
    bool others = false, sending = false, whole = false;
  };
  using Change = Told (*)(AnalyticsQueue&);
  const std::vector<std::pair<const char*, Change>> changes = {
      {"added", [](AnalyticsQueue& q) { return Told{.added = {added(q, {.event = "d", .timestamp = t0 + 3})}}; }},
      {"front taken", [](AnalyticsQueue& q) {
         q.events.erase(q.events.begin());
         return Told{.taken = 1};
       }},
      {"many added", [](AnalyticsQueue& q) {
         Told told;
         for (int i = 0; i < 120; ++i)
           told.added.push_back(added(q, {.event = "e \"" + std::to_string(i) + "\" \xC3\xA9",
                                           .properties = std::map<std::string, JSONValue>{{"i", JSONValue::number(i)}},
                                           .timestamp = t0 + i}));
         return told;
       }},
      {"most taken", [](AnalyticsQueue& q) {
         q.events.erase(q.events.begin(), q.events.end() - 3);
         return Told{.taken = 120};
       }},
      {"batch taken", [](AnalyticsQueue& q) {
         q.sending.push_back({.key = "key-2", .events = {q.events.front()}});
         q.sending.back().events.front().sentAt = t0 + 10;
         q.events.erase(q.events.begin());
         return Told{.taken = 1, .sending = true};
       }},
      {"batch answered", [](AnalyticsQueue& q) {
         q.sending.erase(q.sending.begin());
         return Told{.sending = true};
       }},
      {"screen and sample", [](AnalyticsQueue& q) {
         q.screens.push_back({.distinctId = "anon_2", .screenName = "Edit", .timestamp = t0 + 4});
         q.samples.erase(q.samples.begin());
         return Told{.others = true};
       }},
      {"all gone", [](AnalyticsQueue& q) {
         const auto count = q.events.size();
         q.events.clear();
         return Told{.taken = count};
       }},
      {"added after none", [](AnalyticsQueue& q) { return Told{.added = {added(q, {.event = "f"})}}; }},
      {"none in flight", [](AnalyticsQueue& q) {
         q.sending.clear();
         q.screens.clear();
         return Told{.others = true, .sending = true};
       }},
      {"nothing left", [](AnalyticsQueue& q) {
         q.events.clear();
         return Told{.taken = 1};
       }},
      {"changed in place", [](AnalyticsQueue& q) {
         q.events = sampleQueue().events;
         q.events.front().properties = std::map<std::string, JSONValue>{};
         q.sending = sampleQueue().sending;
         return Told{.whole = true};
       }},
  };
  for (bool analytics : {true, false})
    for (bool performance : {true, false}) {
      auto queue = sampleQueue();
      queue.events.push_back({.event = "c2", .timestamp = t0 + 2});
      QueueText text;
      text.rebuild(queue.saved(analytics, performance));
      auto expect = [&](const char* step) {
        auto saved = queue.saved(analytics, performance);
        auto written = text.text();
        if (saved.holdsNothingToSend())
          EXPECT_FALSE(written) << step;
        else
          EXPECT_EQ(std::string(written.value_or("")), encodeQueue(saved)) << step << " " << analytics << performance;
      };
      expect("first");
      for (const auto& [step, change] : changes) {
        const auto told = change(queue);
        const auto saved = queue.saved(analytics, performance);
        if (told.whole) {
          text.rebuild(saved);
        } else {
          QueueChanges noted;
          if (analytics) {
            for (const auto& each : told.added) noted.add(each);
            noted.take(told.taken);
          }
          noted.others = told.others;
          noted.sending = told.sending;
          text.apply(noted, saved);
        }
        expect(step);
        expect(step);  // the text asked for twice is the same
      }
    }
  // A number JSON cannot carry writes no file, as encodeQueue writes none.
  AnalyticsQueue infinite;
  infinite.sending = {{.key = "k", .events = {{.event = "x", .sentAt = std::numeric_limits<double>::infinity()}}}};
  QueueText text;
  text.rebuild(infinite);
  EXPECT_EQ(encodeQueue(infinite), "");
  EXPECT_EQ(text.text(), std::optional<std::string_view>(""));
  EXPECT_EQ(eventText({.event = "x", .timestamp = std::numeric_limits<double>::infinity()}), std::nullopt);
}

// What the file gets under each consent, and what a restart takes back.
TEST(AnalyticsQueueConsent, SavedAndAdopted) {
  auto queue = sampleQueue();
  auto both = queue.saved(true, true);
  EXPECT_EQ(both.events.size(), 2u);
  EXPECT_EQ(both.samples[0].requestId, "req");
  auto analyticsOnly = queue.saved(true, false);
  EXPECT_EQ(analyticsOnly.events.size(), 2u);
  EXPECT_TRUE(analyticsOnly.samples.empty());
  auto performanceOnly = queue.saved(false, true);
  EXPECT_TRUE(performanceOnly.events.empty() && performanceOnly.screens.empty() && performanceOnly.sending.empty());
  ASSERT_EQ(performanceOnly.samples.size(), 1u);
  EXPECT_EQ(performanceOnly.samples[0].distinctId, std::nullopt);
  EXPECT_EQ(performanceOnly.samples[0].requestId, std::nullopt);
  EXPECT_TRUE(queue.saved(false, false).holdsNothingToSend());

  AnalyticsQueue live;
  live.log = {{{"kept", JSONValue::boolean(true)}}};
  live.adopt(queue.saved(true, true), false, true);
  EXPECT_TRUE(live.events.empty());
  ASSERT_EQ(live.samples.size(), 1u);
  EXPECT_EQ(live.samples[0].distinctId, std::nullopt);
  EXPECT_EQ(live.log.size(), 1u);

  auto withdrawn = queue;
  withdrawn.forgetPersonal();
  EXPECT_TRUE(withdrawn.events.empty() && withdrawn.screens.empty() && withdrawn.sending.empty());
  EXPECT_FALSE(withdrawn.identify);
  EXPECT_EQ(withdrawn.samples[0].requestId, std::nullopt);
  EXPECT_EQ(withdrawn.log.size(), 1u);
}

TEST(AnalyticsQueueConsent, LogAndCap) {
  AnalyticsQueue queue;
  for (int i = 0; i < 201; ++i) queue.appendLog({{"i", JSONValue::number(i)}}, 200);
  ASSERT_EQ(queue.log.size(), 200u);
  EXPECT_EQ(queue.log.front().at("i"), JSONValue::number(1));

  for (int i = 0; i < 8; ++i) queue.events.push_back({.event = "e" + std::to_string(i)});
  queue.sending = {{.key = "k", .events = {{.event = "s"}}}};
  EXPECT_EQ(queue.cap(10), 0u);
  EXPECT_EQ(queue.cap(6), 3u);
  EXPECT_EQ(queue.events.front().event, "e3");  // the oldest went
  EXPECT_EQ(queue.count(), 6u);
}

// The marks, under their keys in the defaults file: written, read back, one for each backend.
TEST(AnalyticsMarksStore, WrittenAndRead) {
  TempFolder temp;
  auto defaults = std::make_shared<DefaultsFile>(temp.path);
  AnalyticsMarks marks("https://api.example.org", defaults);
  AnalyticsMarks other("https://other.example.org", defaults);
  EXPECT_EQ(marks.install(), std::nullopt);
  marks.setInstall({.at = t0, .reinstall = true, .sent = false});
  EXPECT_EQ(marks.install(), (AnalyticsMarks::Install{t0, true, false}));
  EXPECT_EQ(other.install(), std::nullopt);
  marks.setVersion("0.1.0");
  marks.setTimezone("Europe/Oslo");
  EXPECT_EQ(marks.version(), "0.1.0");
  EXPECT_EQ(marks.timezone(), "Europe/Oslo");
  EXPECT_EQ(defaults->data("studio.tandry.analytics.version.https://api.example.org"), "0.1.0");
  EXPECT_EQ(*defaults->data("studio.tandry.analytics.install.https://api.example.org"),
            R"({"at":1700000000000,"reinstall":true,"sent":false})");
  defaults->setData("studio.tandry.analytics.install.https://api.example.org", R"({"at":1,"sent":true})");
  EXPECT_EQ(marks.install(), std::nullopt);  // undecodable reads as missing
}

}  // namespace
}  // namespace TandryAnalytics
