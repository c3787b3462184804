#include "Tandry/Configuration/ConsentKeyInfo.hpp"
#include "Tandry/Configuration/ConsentKeys.hpp"
#include "Tandry/Configuration/ConsentState.hpp"
#include "Tandry/Consent/ConsentChoices.hpp"
#include "Tandry/Consent/ConsentStorage.hpp"
#include "Tandry/Consent/DefaultsFile.hpp"
#include "Tandry/Consent/Kept.hpp"
#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_set>

using namespace Tandry;

namespace {

TEST(ConsentKeys, PlatformAndCustomFormsAreWholeMatches) {
  enum Form { none, platform, custom };
  const struct {
    std::string key;
    Form form;
  } cases[] = {
      {"analytics", platform},
      {"a", platform},
      {"ad_personalization_2", platform},
      {std::string(64, 'q'), platform},
      {"custom", platform},
      {"Analytics", none},
      {"_x", none},
      {"2fa", none},
      {"ad-id", none},
      {"", none},
      {std::string(65, 'q'), none},
      {"analytics\n", none},
      {"custom.a", custom},
      {"custom.my_key_1", custom},
      {"custom." + std::string(48, 'z'), custom},
      {"custom.", none},
      {"custom.A", none},
      {"custom.x.y", none},
      {"custom.a-b", none},
      {"custom." + std::string(49, 'z'), none},
      {"xcustom.a", none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPlatformConsentKey(c.key), c.form == platform) << c.key;
    EXPECT_EQ(isCustomConsentKey(c.key), c.form == custom) << c.key;
    EXPECT_EQ(isConsentKey(c.key), c.form != none) << c.key;
  }
}

TEST(ConsentKeys, StatesAreTheirRawTextsAndNothingElse) {
  EXPECT_EQ(consentState("granted"), ConsentState::granted);
  EXPECT_EQ(consentState("denied"), ConsentState::denied);
  EXPECT_EQ(consentState("unset"), std::nullopt);
  EXPECT_EQ(consentState("Granted"), std::nullopt);
  EXPECT_EQ(nlohmann::json(ConsentState::denied), "denied");
  EXPECT_EQ(TandryJSON::decode<ConsentState>(R"("granted")").value(), ConsentState::granted);
  EXPECT_FALSE(TandryJSON::decode<ConsentState>(R"("unset")"));
  EXPECT_FALSE(TandryJSON::decode<ConsentState>("1"));
}

TEST(ConsentKeys, AChoiceMapWithOneBadKeyIsRefusedWhole) {
  EXPECT_TRUE(checkChoiceKeys({{"analytics", ConsentState::granted}, {"custom.unlisted", ConsentState::denied}}));
  auto refused = checkChoiceKeys({{"analytics", ConsentState::granted}, {"Bad", ConsentState::denied}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (TandryError{.op = "consent.set",
                                          .status = 0,
                                          .code = "invalid_consent_key",
                                          .message = "Bad is not a consent key (a platform key, or custom.<name>)"}));
}

TEST(ConsentKeys, KeyInfoComparesAndHashesEveryField) {
  auto custom = ConsentKeyInfo::custom("custom.a");
  EXPECT_EQ(custom, (ConsentKeyInfo{"custom.a", "custom", {}, {}, false}));
  ConsentKeyInfo ads{"ads", "advertising", {{"en", "Ads"}}, {{"en", "Ads we show"}}, true};
  auto titled = ads;
  titled.title = {};
  titled.description = {{"en", "Ads"}};
  std::unordered_set<ConsentKeyInfo> set{custom, ads, titled};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_NE(ads, titled);
  EXPECT_TRUE(set.contains(ads));
}

}  // namespace

// The consent document.
namespace {

Entry entry(Stored state, std::int64_t at, bool provisional = false) {
  Entry made{state, "app", at, std::nullopt, std::nullopt, std::nullopt};
  if (provisional) made.provisional = true;
  return made;
}

Kept device(std::string install = "i7") {
  Kept kept;
  kept.install = std::move(install);
  return kept;
}

Kept user(std::string id) {
  Kept kept;
  kept.whose = std::move(id);
  return kept;
}

Unsent item(std::string key, Stored state, std::int64_t at, std::optional<std::string> user = std::nullopt) {
  Unsent made{std::move(key), state, at, std::nullopt, std::move(user), std::nullopt, std::nullopt};
  if (!made.user) made.device = "i7";
  return made;
}

TEST(ConsentDocument, ReadsAndWritesItsJSONForm) {
  const std::string full =
      R"({"whose":"u\/1","choices":{"analytics":{"state":"denied","source":"gpc","chosenAt":-42,"textVersion":"v2",)"
      R"("lastDeniedAt":-42,"provisional":false}},"unsent":[{"key":"ads","state":"unset","chosenAt":7,"user":"u\/1",)"
      R"("alone":true}],"done":["u|ads|granted|1"],"void":["ads|granted|3"],"unvoid":["ads|granted|3"],"link":"u2",)"
      R"("region":{"country":"DE","jurisdiction":"gdpr"},"keys":[{"ads":true,"category":"advertising",)"
      R"("description":{"en":"d"},"key":"ads","title":{"en":"t"}}],"unknown":{"on":true,"w":9},"note":"dropped"})";
  auto kept = Kept::decode(full);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->whose, "u/1");
  EXPECT_EQ(kept->choices.at("analytics"),
            (Entry{Stored::denied, "gpc", -42, "v2", -42, false}));
  EXPECT_EQ(kept->unsent.at(0).alone, true);
  EXPECT_EQ(kept->region->jurisdiction.rawValue, "gdpr");
  EXPECT_EQ(kept->keys->at(0).key, "ads");
  EXPECT_EQ(kept->unknown, (Mark{true, 9}));
  auto written = kept->encode();
  EXPECT_EQ(written.find("note"), std::string::npos);
  EXPECT_NE(written.find(R"("u\/1")"), std::string::npos);
  EXPECT_EQ(written.find(' '), std::string::npos);
  EXPECT_EQ(Kept::decode(written), kept);

  auto bare = Kept::decode(R"({"choices":{},"unsent":[],"link":null,"region":null})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, Kept{});
  EXPECT_EQ(bare->encode(), R"({"choices":{},"unsent":[]})");
}

TEST(ConsentDocument, AnythingOutsideTheFormatMakesItUnreadable) {
  const std::string entryOf = R"({"choices":{"a":)";
  const char* const cases[] = {
      "",
      "not json",
      "[]",
      R"({"unsent":[]})",
      R"({"choices":{}})",
      R"({"choices":[],"unsent":[]})",
      R"({"choices":{"a":{"state":"maybe","source":"app","chosenAt":1}},"unsent":[]})",
      R"({"choices":{"a":{"state":"granted","chosenAt":1}},"unsent":[]})",
      R"({"choices":{"a":{"state":"granted","source":"app","chosenAt":1.5}},"unsent":[]})",
      R"({"choices":{"a":{"state":"granted","source":"app","chosenAt":9223372036854775808}},"unsent":[]})",
      R"({"choices":{"a":{"state":"granted","source":"app","chosenAt":"1"}},"unsent":[]})",
      R"({"choices":{"a":{"state":"granted","source":"app","chosenAt":1,"provisional":1}},"unsent":[]})",
      R"({"choices":{},"unsent":[{"key":"a","state":"granted"}]})",
      R"({"choices":{},"unsent":[],"unknown":{"on":true}})",
      R"({"choices":{},"unsent":[],"done":["a",1]})",
      R"({"choices":{},"unsent":[],"resetAt":true})",
      R"({"choices":{},"unsent":[],"region":{"country":"DE"}})",
      R"({"choices":{},"unsent":[],"keys":[{"ads":true,"category":"x","description":{},"key":"k"}]})",
  };
  for (const char* bytes : cases) EXPECT_FALSE(Kept::decode(bytes)) << bytes;
  EXPECT_TRUE(Kept::decode(entryOf + R"({"state":"granted","source":"app","chosenAt":-9223372036854775808}},"unsent":[]})"));
}

TEST(ConsentDocument, HostileBytesAreReadOrRefusedWithoutHarm) {
  EXPECT_FALSE(Kept::decode(std::string(100000, '[') + std::string(100000, ']')));
  std::string nested = R"({"choices":{},"unsent":[],"extra":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_FALSE(Kept::decode(nested));

  // Ten megabytes of choices under keys far past any key's length: read whole, written back alike.
  std::string big = R"({"choices":{)";
  const std::string longKey(100000, 'k');
  for (int index = 0; big.size() < 10'000'000; ++index) {
    if (index) big += ',';
    big += '"' + longKey + std::to_string(index) + R"(":{"state":"granted","source":"app","chosenAt":1})";
  }
  big += R"(},"unsent":[]})";
  auto kept = Kept::decode(big);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->choices.begin()->first.size(), longKey.size() + 1);
  EXPECT_EQ(Kept::decode(kept->encode()), kept);
}

TEST(ConsentDocument, SignaturesAndChoiceLines) {
  EXPECT_EQ(entrySignature("analytics", entry(Stored::denied, 42)), "analytics|denied|42");
  EXPECT_EQ(entrySignature("analytics", entry(Stored::denied, 42, true)), "analytics|provisional|42");
  EXPECT_EQ(entrySignature("ads", entry(Stored::granted, -3, true)), "ads|provisional|-3");
  EXPECT_EQ(item("analytics", Stored::granted, 42, "u1").signature(), "u1|analytics|granted|42");
  EXPECT_EQ(item("analytics", Stored::granted, 42).signature(), "device:i7|analytics|granted|42");
  EXPECT_EQ(item("analytics", Stored::granted, 42, "u1").holder(), "user:u1");
  EXPECT_EQ(item("analytics", Stored::unset, 42).holder(), "device:i7");
  EXPECT_EQ(user("u1").holder(), "user:u1");
  EXPECT_EQ(Kept{}.holder(), "device:");

  std::map<std::string, Entry> choices{{"analytics", entry(Stored::granted, 42)}, {"ads", entry(Stored::unset, 7, true)}};
  auto lines = choiceLines(choices);
  std::ranges::sort(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"ads|provisional|7", "analytics|granted|42"}));
  auto keys = chosenKeys(choices);
  std::ranges::sort(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"ads", "analytics"}));
  EXPECT_TRUE(choiceLines({}).empty());
}

TEST(ConsentDocument, ListsKeepTheirFirstSightingAndTheLastHundred) {
  EXPECT_EQ(recentUnique({"a", "b", "a"}), (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> many;
  for (int index = 0; index < 101; ++index) many.push_back(std::to_string(index));
  auto kept = recentUnique(many);
  EXPECT_EQ(kept.front(), "1");
  EXPECT_EQ(kept.back(), "100");
  many.pop_back();
  EXPECT_EQ(recentUnique(many), many);

  auto first = item("a", Stored::granted, 5);
  auto again = first;
  again.alone = true;
  auto earlier = item("b", Stored::denied, 3);
  auto later = item("c", Stored::denied, 5);
  auto tidy = tidyUnsent({first, earlier, again, later});
  ASSERT_EQ(tidy.size(), 3u);
  EXPECT_EQ(tidy[0].key, "b");
  EXPECT_EQ(tidy[1].key, "a");
  EXPECT_EQ(tidy[1].alone, true);
  EXPECT_EQ(tidy[2].key, "c");
}

TEST(ConsentDocument, EqualTimesMergeToTheHigherRankThenTheFirstUnlessProvisional) {
  const struct {
    const char* name;
    Entry first;
    Entry second;
    Entry merged;
  } cases[] = {
      {"denied second", entry(Stored::granted, 10), entry(Stored::denied, 10), entry(Stored::denied, 10)},
      {"denied first", entry(Stored::denied, 10), entry(Stored::granted, 10), entry(Stored::denied, 10)},
      {"unset over granted", entry(Stored::granted, 10), entry(Stored::unset, 10), entry(Stored::unset, 10)},
      {"later wins", entry(Stored::denied, 10), entry(Stored::granted, 11), entry(Stored::granted, 11)},
      {"first provisional", entry(Stored::denied, 10, true), entry(Stored::denied, 10), entry(Stored::denied, 10)},
      {"neither provisional", Entry{Stored::denied, "gpc", 10, {}, {}, {}}, entry(Stored::denied, 10),
       Entry{Stored::denied, "gpc", 10, {}, {}, {}}},
  };
  for (const auto& c : cases) {
    auto a = device();
    auto b = device();
    a.choices["k"] = c.first;
    b.choices["k"] = c.second;
    EXPECT_EQ(Kept::merge(a, b, true, "device:i7").choices.at("k"), c.merged) << c.name;
    EXPECT_EQ(Kept::merge(a, b, false, "device:i7").choices.at("k"), c.merged) << c.name;
  }
}

TEST(ConsentDocument, RefusedChoicesBecomeProvisionalDenials) {
  auto a = device();
  a.choices["ads"] = Entry{Stored::granted, "app", 5, "v1", 2, std::nullopt};
  a.voided = std::vector<std::string>{"ads|granted|5"};
  auto merged = Kept::merge(a, device(), true, "device:i7");
  EXPECT_EQ(merged.choices.at("ads"), (Entry{Stored::denied, "app", 5, std::nullopt, 2, true}));
  EXPECT_EQ(merged.voided, a.voided);
  EXPECT_EQ(merged.unvoid, std::nullopt);

  auto b = device();
  b.unvoid = std::vector<std::string>{"ads|granted|5"};
  EXPECT_EQ(Kept::merge(a, b, true, "device:i7").choices.at("ads"), a.choices.at("ads"));

  b.unvoid.reset();
  b.voided = std::vector<std::string>{"ads|provisional|5"};
  EXPECT_FALSE(Kept::merge(a, b, true, "device:i7").choices.contains("ads"));

  // A refused choice with a valid one on the other side gives way to it.
  b.voided.reset();
  b.choices["ads"] = entry(Stored::granted, 3);
  EXPECT_EQ(Kept::merge(a, b, true, "device:i7").choices.at("ads"), entry(Stored::granted, 3));
}

TEST(ConsentDocument, DifferentHoldersKeepTheCurrentHoldersChoicesAndBothQueues) {
  auto mine = user("u1");
  mine.choices["analytics"] = entry(Stored::granted, 20);
  mine.unsent = {item("analytics", Stored::granted, 20, "u1")};
  mine.done = std::vector<std::string>{"u1|x|granted|1"};
  auto installation = device();
  installation.resetAt = 100;
  installation.choices["ads"] = entry(Stored::denied, 200);
  installation.unsent = {item("ads", Stored::denied, 200)};
  installation.done = std::vector<std::string>{"device:i7|y|denied|2"};
  installation.unknown = Mark{true, 4};

  for (bool preferSecond : {true, false}) {
    auto merged = Kept::merge(installation, mine, preferSecond, "user:u1");
    EXPECT_EQ(merged.whose, "u1");
    EXPECT_EQ(merged.install, std::nullopt);
    EXPECT_EQ(merged.resetAt, std::nullopt);
    EXPECT_EQ(merged.choices, mine.choices);
    EXPECT_EQ(merged.unknown, std::nullopt);
    EXPECT_EQ(merged.unsent.size(), 2u);
    EXPECT_EQ(merged.done, (std::vector<std::string>{"device:i7|y|denied|2", "u1|x|granted|1"}));
  }
  // Neither the current holder: the flag picks.
  EXPECT_EQ(Kept::merge(installation, mine, false, "user:u9").holder(), "device:i7");
  EXPECT_EQ(Kept::merge(installation, mine, true, "user:u9").holder(), "user:u1");
}

TEST(ConsentDocument, QueuedChoicesOfTheHolderShowInItsEntries) {
  auto held = device();
  held.choices["a"] = Entry{Stored::granted, "gpc", 50, std::nullopt, 7, std::nullopt};
  held.choices["b"] = Entry{Stored::granted, "gpc", 50, std::nullopt, 7, std::nullopt};
  held.choices["c"] = Entry{Stored::denied, "gpc", 50, std::nullopt, 7, std::nullopt};
  auto same = item("a", Stored::unset, 50);
  same.textVersion = "v3";
  held.unsent = {same, item("b", Stored::denied, 40), item("c", Stored::denied, 60), item("d", Stored::granted, 1, "u1")};
  auto merged = Kept::merge(device(), held, true, "device:i7");
  EXPECT_EQ(merged.choices.at("a"), (Entry{Stored::unset, "app", 50, "v3", 7, std::nullopt}));
  EXPECT_EQ(merged.choices.at("b"), held.choices.at("b"));
  EXPECT_EQ(merged.choices.at("c"), (Entry{Stored::denied, "app", 60, std::nullopt, 60, std::nullopt}));
  EXPECT_FALSE(merged.choices.contains("d"));

  // A queued item already settled is dropped.
  auto settled = device();
  settled.done = std::vector<std::string>{"device:i7|c|denied|60"};
  EXPECT_EQ(Kept::merge(settled, held, true, "device:i7").choices.at("c"), held.choices.at("c"));
}

TEST(ConsentDocument, ResetTimesAndMarkers) {
  auto kept = device();
  kept.resetAt = 1000;
  kept.choices["early"] = entry(Stored::granted, 999);
  kept.choices["at"] = entry(Stored::granted, 1000);
  EXPECT_EQ(kept.effectiveEntry("early"), nullptr);
  ASSERT_NE(kept.effectiveEntry("at"), nullptr);
  EXPECT_EQ(kept.effectiveEntry("missing"), nullptr);
  auto owned = kept;
  owned.whose = "u1";
  EXPECT_NE(owned.effectiveEntry("early"), nullptr);

  auto reset = [](std::optional<std::int64_t> first, std::optional<std::int64_t> second) {
    auto a = device();
    auto b = device();
    a.resetAt = first;
    b.resetAt = second;
    return Kept::merge(a, b, true, "device:i7").resetAt;
  };
  EXPECT_EQ(reset(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(reset(500, std::nullopt), 500);
  EXPECT_EQ(reset(-5, std::nullopt), 0);

  auto marked = [](std::optional<Mark> first, std::optional<Mark> second) {
    auto a = device();
    auto b = device();
    a.unknown = first;
    b.unknown = second;
    return Kept::merge(a, b, false, "device:i7").unknown;
  };
  EXPECT_EQ(marked(std::nullopt, Mark{true, 3}), (Mark{true, 3}));
  EXPECT_EQ(marked(Mark{false, 9}, Mark{true, 3}), (Mark{false, 9}));
  EXPECT_EQ(marked(Mark{false, 3}, Mark{true, 3}), (Mark{true, 3}));

  auto a = device();
  auto b = device();
  a.link = "u1";
  b.region = AuthAPI::ConsentRegion{std::nullopt, {"us"}};
  auto preferB = Kept::merge(a, b, true, "device:i7");
  EXPECT_EQ(preferB.link, std::nullopt);
  EXPECT_EQ(preferB.region, b.region);
  auto preferA = Kept::merge(a, b, false, "device:i7");
  EXPECT_EQ(preferA.link, "u1");
  EXPECT_EQ(preferA.region, b.region);
}

}  // namespace

// Storing the document on this computer.
namespace {

// A folder of its own under the temporary folder, gone afterwards.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string name = (std::filesystem::temp_directory_path() / "tandry-consent-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Counts a watcher's calls and waits, by time, for the count to reach a number.
struct Calls {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  std::function<void()> handler() {
    return [this] {
      std::lock_guard guard(mutex);
      ++count;
      changed.notify_all();
    };
  }
  bool reach(int wanted) {
    std::unique_lock guard(mutex);
    return changed.wait_for(guard, std::chrono::seconds(30), [&] { return count >= wanted; });
  }
  int now() {
    std::lock_guard guard(mutex);
    return count;
  }
};

// Runs the body in a child process and answers whether it ended with status 0.
template <class Body>
pid_t inChild(Body body) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(body() ? 0 : 1);
  return child;
}

bool endedWell(pid_t child) {
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ConsentStorage, ReadsWhatWasWrittenUnderEachKeyAlone) {
  Folder folder;
  auto memory = std::make_shared<MemorySecureStore>();
  auto intercepting = std::make_shared<InterceptingSecureStore>(memory);
  DefaultsConsentStorage defaults(std::make_shared<DefaultsFile>(folder.path));
  KeychainConsentStorage keychain(KeychainPlace{}, folder.path, intercepting);
  const std::string bytes = std::string("{\"choices\":{}}\0\xff", 16);
  for (ConsentStorage* storage : std::initializer_list<ConsentStorage*>{&defaults, &keychain}) {
    EXPECT_EQ(storage->read("studio.tandry.consent.a.example.i1"), ConsentStorageRead::missing());
    EXPECT_TRUE(storage->write("studio.tandry.consent.a.example.i1", bytes));
    EXPECT_TRUE(storage->write("studio.tandry.consent.b.example.i1", "other"));
    EXPECT_EQ(storage->read("studio.tandry.consent.a.example.i1"), ConsentStorageRead::found(bytes));
    EXPECT_EQ(storage->read("studio.tandry.consent.b.example.i1"), ConsentStorageRead::found("other"));
  }
  intercepting->fail(SecureItemOperation::fetch, -25308);
  EXPECT_EQ(keychain.read("studio.tandry.consent.a.example.i1"), ConsentStorageRead::unreadable());

  // A defaults file that is not JSON reads as holding nothing, and is replaced whole by a write.
  std::ofstream(folder.path / "tandry-defaults.json") << "{not json";
  EXPECT_EQ(defaults.read("studio.tandry.consent.a.example.i1"), ConsentStorageRead::missing());
  EXPECT_TRUE(defaults.write("studio.tandry.consent.a.example.i1", bytes));
  EXPECT_EQ(defaults.read("studio.tandry.consent.a.example.i1"), ConsentStorageRead::found(bytes));
}

TEST(ConsentStorage, EveryWatcherOfEveryProcessHearsOfAWrite) {
  Folder folder;
  DefaultsConsentStorage storage(std::make_shared<DefaultsFile>(folder.path));
  Calls first, second;
  auto stopFirst = storage.watch(first.handler());
  auto stopSecond = storage.watch(second.handler());
  ASSERT_TRUE(storage.write("studio.tandry.consent.x.i1", "one"));
  EXPECT_TRUE(first.reach(1));
  EXPECT_TRUE(second.reach(1));

  stopFirst();
  stopFirst();
  auto writer = inChild([&] { return DefaultsConsentStorage(std::make_shared<DefaultsFile>(folder.path)).write("studio.tandry.consent.x.i1", "two"); });
  ASSERT_TRUE(endedWell(writer));
  EXPECT_TRUE(second.reach(2));
  EXPECT_EQ(first.now(), 1);

  // Every handler gone, then one more: still told, through the one registration.
  stopSecond();
  Calls third;
  auto stopThird = storage.watch(third.handler());
  ASSERT_TRUE(storage.write("studio.tandry.consent.y.i1", "three"));
  EXPECT_TRUE(third.reach(1));
  EXPECT_EQ(second.now(), 2);
  stopThird();
}

TEST(ConsentStorage, TwoProcessesWritingAtOnceLoseNothing) {
  Folder folder;
  auto writeMany = [&](char process) {
    return inChild([&, process] {
      DefaultsConsentStorage storage(std::make_shared<DefaultsFile>(folder.path));
      for (int index = 0; index < 200; ++index)
        if (!storage.write(std::string("key.") + process + std::to_string(index), std::to_string(index))) return false;
      return true;
    });
  };
  auto a = writeMany('a');
  auto b = writeMany('b');
  ASSERT_TRUE(endedWell(a));
  ASSERT_TRUE(endedWell(b));
  DefaultsConsentStorage storage(std::make_shared<DefaultsFile>(folder.path));
  for (char process : {'a', 'b'})
    for (int index = 0; index < 200; ++index)
      EXPECT_EQ(storage.read(std::string("key.") + process + std::to_string(index)),
                ConsentStorageRead::found(std::to_string(index)))
          << process << index;
}

TEST(ConsentStorage, AFailedWriteAnswersFalseAndTellsNoOne) {
  Folder folder;
  std::filesystem::create_directory(folder.path / "tandry-defaults.json");  // in the way of the file
  DefaultsConsentStorage defaults(std::make_shared<DefaultsFile>(folder.path));
  auto intercepting = std::make_shared<InterceptingSecureStore>(std::make_shared<MemorySecureStore>());
  intercepting->fail(SecureItemOperation::update, -25308);
  intercepting->fail(SecureItemOperation::add, -25308);
  KeychainConsentStorage keychain(KeychainPlace{}, folder.path, intercepting);
  Calls calls;
  auto stop = defaults.watch(calls.handler());
  EXPECT_FALSE(defaults.write("studio.tandry.consent.x.i1", "lost"));
  EXPECT_FALSE(keychain.write("studio.tandry.consent.x.i1", "lost"));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path / "tandry-defaults.json"));

  // A write that succeeds afterwards is the only one heard of.
  KeychainConsentStorage working(KeychainPlace{}, folder.path, std::make_shared<MemorySecureStore>());
  ASSERT_TRUE(working.write("studio.tandry.consent.x.i1", "kept"));
  ASSERT_TRUE(calls.reach(1));
  EXPECT_EQ(calls.now(), 1);
  stop();
}

TEST(ConsentStorage, TheDefaultsFileIsTheUsersAloneWhateverTheUmask) {
  Folder folder;
  auto previous = ::umask(0);
  bool written = DefaultsFile(folder.path / "app.corvane").setData("k", "v");
  ::umask(previous);
  ASSERT_TRUE(written);
  auto mode = std::filesystem::status(folder.path / "app.corvane" / "tandry-defaults.json").permissions();
  EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto lockMode = std::filesystem::status(folder.path / "app.corvane" / "tandry-defaults.lock").permissions();
  EXPECT_EQ(lockMode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
