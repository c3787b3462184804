#include "Tandry/Client/ConsentFollow.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Configuration/ConsentKeyInfo.hpp"
#include "Tandry/Configuration/ConsentKeys.hpp"
#include "Tandry/Configuration/ConsentState.hpp"
#include "Tandry/Consent/Consent.hpp"
#include "Tandry/Consent/ConsentChoices.hpp"
#include "Tandry/Consent/ConsentStorage.hpp"
#include "Tandry/Consent/DefaultsFile.hpp"
#include "Tandry/Consent/Kept.hpp"
#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include "support/RealtimeServer.hpp"
#include "support/RunTask.hpp"
#include "support/SecureStores.hpp"
#include "support/TestBackend.hpp"
#include "support/Tokens.hpp"

#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/URL.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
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

// Numbers and texts that only an exact reading of the text decides: whole numbers written with a
// fraction or an exponent, times past 2^53 written so, escapes, a repeated name, deep nesting in a
// member no one reads.
TEST(ConsentDocument, NumbersAndEscapesAreReadExactly) {
  auto chosenAt = [](const std::string& bytes) -> std::optional<std::int64_t> {
    auto kept = Kept::decode(bytes);
    if (!kept || !kept->choices.contains("a")) return std::nullopt;
    return kept->choices.at("a").chosenAt;
  };
  auto at = [](const std::string& time, const std::string& extra = "") {
    return R"({"choices":{"a":{"state":"granted","source":"app","chosenAt":)" + time + R"(}},"unsent":[])" + extra + "}";
  };
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {at("3"), 3},
      {at("3.0"), 3},
      {at("1e2"), 100},
      {at("-2.0E1"), -20},
      {at("9007199254740993.0"), 9007199254740993},
      {at("9007199254740993"), 9007199254740993},
      {at("9.223372036854775807e18"), 9223372036854775807},
      {at("9.3e18"), std::nullopt},
      {at("3.5"), std::nullopt},
      {at("1e-1"), std::nullopt},
      {R"({"choices":{"a":{"state":"\u0067ranted","source":"app","chosenAt":4}},"unsent":[]})", 4},
      {at("5", R"(,"x":"\ud800")"), std::nullopt},
      {at("6", R"(,"x":"\ud83d\ude00")"), 6},
      {R"({"choices":{"a":{"state":"granted","source":"app","chosenAt":"x","chosenAt":7}},"unsent":[]})", 7},
      {at("8", R"(,"x":)" + std::string(100, '[') + std::string(100, ']')), 8},
      {at("9", R"(,"x":)" + std::string(129, '[') + std::string(129, ']')), std::nullopt},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(chosenAt(bytes), expected) << bytes.substr(0, 160);
  EXPECT_EQ(Kept::decode(at("10"))->choices.at("a").state, Stored::granted);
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

// Merging a stored document that is taken over, not copied: the same result as the copying merge,
// and whether it is the stored document unchanged.
TEST(ConsentDocument, AMergeTakingTheFirstDocumentOverAgreesWithTheCopyingOne) {
  auto held = device();
  for (int index = 0; index < 5; ++index) held.choices["k" + std::to_string(index)] = entry(Stored::granted, 10 + index);
  auto with = [&held](auto change) {
    Kept changed = held;
    change(changed);
    return changed;
  };
  const struct {
    const char* name;
    Kept first;
    Kept second;
  } cases[] = {
      {"equal", held, held},
      {"second later", held, with([](Kept& k) { k.choices["k2"] = entry(Stored::denied, 50); })},
      {"first later", with([](Kept& k) { k.choices["k2"] = entry(Stored::denied, 50); }), held},
      {"second has another key", held, with([](Kept& k) { k.choices["k9"] = entry(Stored::denied, 1); })},
      {"first has another key", with([](Kept& k) { k.choices["a"] = entry(Stored::denied, 1); }), held},
      {"equal times, second outranks", held, with([](Kept& k) { k.choices["k0"] = entry(Stored::denied, 10); })},
      {"first provisional", with([](Kept& k) { k.choices["k4"] = entry(Stored::granted, 14, true); }), held},
      {"second queues a choice", held, with([](Kept& k) { k.unsent.push_back(item("k1", Stored::denied, 99)); })},
      {"first queues what it shows", with([](Kept& k) {
         k.unsent.push_back(item("k1", Stored::denied, 99));
         k.choices["k1"] = Entry{Stored::denied, "app", 99, std::nullopt, 99, std::nullopt};
       }),
       held},
      {"second's marker later", with([](Kept& k) { k.unknown = Mark{false, 3}; }), with([](Kept& k) { k.unknown = Mark{true, 4}; })},
      {"a live void", held, with([](Kept& k) { k.voided = std::vector<std::string>{"k3|granted|13"}; })},
      {"another holder", user("u1"), held},
      {"the holder's own first", held, user("u1")},
  };
  for (const auto& c : cases)
    for (bool preferSecond : {false, true}) {
      const auto copied = Kept::merge(c.first, c.second, preferSecond, "device:i7");
      Kept taken = c.first;
      bool same = false;
      EXPECT_EQ(Kept::merge(std::move(taken), c.second, preferSecond, "device:i7", same), copied) << c.name;
      EXPECT_EQ(same, copied == c.first) << c.name;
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

// Files written by hand or by another program read as a JSON parser reads them: the key's last
// Base64 string, nothing for a text that is not one object, or a value that is not a string.
TEST(ConsentStorage, DefaultsFilesOfEveryShapeReadAsTheirJSON) {
  Folder folder;
  DefaultsFile defaults(folder.path);
  std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {R"({"k":"YWI="})", "ab"},
      {" \n{ \"o\" : \"eA==\" ,\t\"k\":\"YWI=\"\r}\n", "ab"},
      {R"({"k":"eA==","k":"YWI="})", "ab"},
      {R"({"k":"YWI=","o":1})", "ab"},
      {R"({"k":"Y\u0057I="})", "ab"},
      {R"({"\u006b":"YWI="})", "ab"},
      {R"({"k":"YWI=","o":"\u00e9"})", "ab"},
      {"{\"k\":\"YWI=\",\"o\":\"\xc3\xa9\"}", "ab"},
      {"{\"k\":\"YWI=\",\"o\":\"\xff\"}", std::nullopt},
      {R"({"o":"YWI="})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"k":1})", std::nullopt},
      {R"({"k":"YWI=",})", std::nullopt},
      {R"({"k":"YWI="} x)", std::nullopt},
      {R"({"k":"YWI=")", std::nullopt},
      {R"(["k","YWI="])", std::nullopt},
      {R"({"k":"not base64!"})", std::nullopt},
      {"", std::nullopt},
  };
  // Long texts, read eight bytes at a time, with the one byte that decides at every place of a word.
  const std::string bytes(60, 'x');
  const std::string encoded = base64Encoded(bytes);
  for (std::size_t at = 0; at < 24; ++at) {
    std::string escaped = encoded;
    escaped.insert(40 + at, "\\");
    std::string slashed = encoded;
    slashed.replace(40 + at, 1, "\\/");
    const std::string other = std::string(40, 'o');
    auto withOther = [&](const std::string& text) { return R"({"o":")" + other.substr(0, at) + text + other + R"(","k":")" + encoded + R"("})"; };
    cases.push_back({R"({"k":")" + escaped + R"("})", std::nullopt});
    cases.push_back({R"({"k":")" + slashed + R"("})", base64Decoded(encoded.substr(0, 40 + at) + "/" + encoded.substr(41 + at))});
    cases.push_back({withOther("\x01"), std::nullopt});
    cases.push_back({withOther("\x7f"), bytes});
    cases.push_back({withOther("\xff"), std::nullopt});
    cases.push_back({withOther("\\u0041"), bytes});
  }
  for (const auto& [text, expected] : cases) {
    std::ofstream(folder.path / "tandry-defaults.json", std::ios::trunc | std::ios::binary) << text;
    EXPECT_EQ(defaults.data("k"), expected) << text;
  }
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

// A handler stopped while the watching thread is telling the folder's handlers of a change (here held
// in the first of them) is not called for it: once its stop returns, what it reaches may go.
TEST(ConsentStorage, AHandlerStoppedWhileAChangeIsToldIsNotCalledForIt) {
  Folder folder;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  auto stopHolding = ConsentChangeObservers::watch(folder.path, [&] {
    if (first.exchange(false)) entered.set_value();
    released.wait();
  });
  Calls stopped, last;
  auto stopStopped = ConsentChangeObservers::watch(folder.path, stopped.handler());
  auto stopLast = ConsentChangeObservers::watch(folder.path, last.handler());
  ASSERT_TRUE(ConsentChangeObservers::post(folder.path));
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  stopStopped();
  release.set_value();
  EXPECT_TRUE(last.reach(1));
  EXPECT_EQ(stopped.now(), 0);
  stopLast();
  stopHolding();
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

// The file and its lock are 0600, and every folder made for them 0700 ($XDG_CONFIG_HOME when it is
// missing, the program's folder in it, the marker's folder), so no other user may replace them.
TEST(ConsentStorage, TheDefaultsFileIsTheUsersAloneWhateverTheUmask) {
  Folder folder;
  auto previous = ::umask(0);
  bool written = DefaultsFile(folder.path / "config" / "app.corvane").setData("k", "v");
  bool posted = ConsentChangeObservers::post(folder.path / "marker" / "app.corvane");
  ::umask(previous);
  ASSERT_TRUE(written);
  ASSERT_TRUE(posted);
  for (const auto& made : {folder.path / "config", folder.path / "config" / "app.corvane", folder.path / "marker",
                           folder.path / "marker" / "app.corvane"})
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all) << made;
  const auto app = folder.path / "config" / "app.corvane";
  auto mode = std::filesystem::status(app / "tandry-defaults.json").permissions();
  EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto lockMode = std::filesystem::status(app / "tandry-defaults.lock").permissions();
  EXPECT_EQ(lockMode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace

// The consent engine.
namespace {

// A clock the test moves by hand, and a signed-in user it sets.
// The signed-in user: set by a test while a service's saving and sync threads read it.
class SessionUser {
 public:
  SessionUser& operator=(std::string user) {
    std::lock_guard guard(lock_);
    user_ = std::move(user);
    return *this;
  }
  void reset() {
    std::lock_guard guard(lock_);
    user_.reset();
  }
  std::optional<std::string> get() const {
    std::lock_guard guard(lock_);
    return user_;
  }

 private:
  mutable std::mutex lock_;
  std::optional<std::string> user_;
};

struct Moment {
  std::int64_t now = 1'700'000'000'000;
  SessionUser user;
};

// A store that keeps bytes in memory, fails writes on demand and counts them.
// A service writes on its own thread: reads and writes take a lock (the fields are read by a test
// once the service has settled).
struct MemoryStorage final : ConsentStorage {
  MemoryStorage() = default;
  MemoryStorage(const MemoryStorage& other) : bytes(other.bytes), unreadable(other.unreadable), failWrites(other.failWrites), writes(other.writes) {}
  std::mutex mutex;
  std::map<std::string, std::string> bytes;
  bool unreadable = false;
  bool failWrites = false;
  int writes = 0;
  ConsentStorageRead read(const std::string& key) override {
    std::lock_guard guard(mutex);
    if (unreadable) return ConsentStorageRead::unreadable();
    auto found = bytes.find(key);
    return found == bytes.end() ? ConsentStorageRead::missing() : ConsentStorageRead::found(found->second);
  }
  bool write(const std::string& key, std::string_view value) override {
    std::lock_guard guard(mutex);
    if (failWrites) return false;
    ++writes;
    bytes[key] = std::string(value);
    return true;
  }
  std::function<void()> watch(std::function<void()>) override {
    return [] {};
  }
  // The one document stored.
  std::optional<Kept> stored() {
    std::lock_guard guard(mutex);
    if (bytes.size() != 1) return std::nullopt;
    return Kept::decode(bytes.begin()->second);
  }
  static constexpr const char* storeKey = "studio.tandry.consent.abc.example.i1";
};

ConsentEngine::Settings settingsOver(std::shared_ptr<ConsentStorage> storage, Moment& moment,
                                     Installation::Origin origin = Installation::Origin::kept,
                                     std::optional<ConsentOptions> options = std::nullopt) {
  ConsentEngine::Settings settings;
  settings.storage = std::move(storage);
  settings.scope = "abc.example";
  settings.install = "i1";
  settings.origin = origin;
  settings.sessionUser = [&moment] { return moment.user.get(); };
  settings.options = std::move(options);
  settings.now = [&moment] { return moment.now; };
  return settings;
}

ConsentOptions startingWith(std::map<std::string, ConsentState> start, std::optional<std::string> textVersion = std::nullopt) {
  return ConsentOptions{std::move(start), std::move(textVersion), {}};
}

std::vector<std::string> toldKeys(ConsentEngine& engine) {
  std::vector<std::string> keys;
  for (const auto& told : engine.takeTold()) keys.push_back(told.key + "=" + (told.state ? std::string(rawValue(*told.state == ConsentState::granted ? Stored::granted : Stored::denied)) : "none"));
  return keys;
}

constexpr auto granted = ConsentState::granted;
constexpr auto denied = ConsentState::denied;

TEST(ConsentEngine, AnswersFromStartStatesThenFromChoices) {
  auto storage = std::make_shared<MemoryStorage>();
  Moment moment;
  ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::made, startingWith({{"analytics", granted}})));
  EXPECT_EQ(engine.storeKey(), MemoryStorage::storeKey);
  EXPECT_TRUE(engine.engagesAtStart());
  EXPECT_EQ(engine.state("analytics"), granted);
  EXPECT_EQ(engine.state("ads"), std::nullopt);
  // A fresh installation's empty document is saved at once, and no one is told of it.
  ASSERT_TRUE(storage->stored());
  EXPECT_TRUE(engine.takeTold().empty());

  engine.choose({{"analytics", denied}, {"ads", granted}});
  EXPECT_EQ(toldKeys(engine), (std::vector<std::string>{"ads=granted", "analytics=denied"}));
  EXPECT_EQ(engine.state("analytics"), denied);
  auto kept = storage->stored();
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->unsent.size(), 2u);
  EXPECT_EQ(kept->unsent[0].key, "ads");
  EXPECT_EQ(kept->unsent[0].device, "i1");
  EXPECT_EQ(kept->unsent[0].chosenAt, kept->unsent[1].chosenAt);
  EXPECT_EQ(kept->choices.at("analytics").lastDeniedAt, moment.now);

  // The same answer again tells no one; two calls in one millisecond get two moments.
  engine.choose({{"analytics", denied}});
  EXPECT_TRUE(engine.takeTold().empty());
  EXPECT_EQ(engine.kept().choices.at("analytics").chosenAt, moment.now + 1);
  EXPECT_EQ(engine.lastDenied("analytics"), moment.now + 1);
  EXPECT_EQ(engine.lastDenied("never"), std::nullopt);
}

TEST(ConsentEngine, WhatTheFirstLoadTrusts) {
  Kept own;
  own.install = "i1";
  own.choices["ads"] = Entry{Stored::granted, "app", 5, std::nullopt, std::nullopt, std::nullopt};
  Kept foreign;
  foreign.install = "i9";
  foreign.choices["ads"] = own.choices["ads"];
  foreign.unsent = {Unsent{"ads", Stored::granted, 5, std::nullopt, "u1", std::nullopt, std::nullopt},
                    Unsent{"ads", Stored::granted, 5, std::nullopt, std::nullopt, "i9", std::nullopt}};
  foreign.keys = std::vector<AuthAPI::ConsentKey>{};
  enum Stored { nothing, damaged, mine, theirs, locked };
  const struct {
    const char* name;
    Stored stored;
    Installation::Origin origin;
    std::optional<ConsentState> ads;     // a key chosen in some document
    std::optional<ConsentState> other;   // a key with a start state and no choice
    bool engages;
  } cases[] = {
      {"nothing, made now", nothing, Installation::Origin::made, std::nullopt, granted, false},
      {"nothing, kept identity", nothing, Installation::Origin::kept, denied, denied, false},
      {"damaged bytes", damaged, Installation::Origin::made, denied, denied, true},
      {"an unreadable store", locked, Installation::Origin::made, denied, denied, true},
      {"its own document", mine, Installation::Origin::kept, granted, granted, true},
      {"another installation's, made now", theirs, Installation::Origin::made, std::nullopt, granted, true},
      {"another installation's, kept", theirs, Installation::Origin::kept, denied, denied, true},
  };
  for (const auto& c : cases) {
    auto storage = std::make_shared<MemoryStorage>();
    if (c.stored == damaged) storage->bytes[MemoryStorage::storeKey] = R"({"choices":{"ads":{"state":"maybe"}},"unsent":[]})";
    if (c.stored == mine) storage->bytes[MemoryStorage::storeKey] = own.encode();
    if (c.stored == theirs) storage->bytes[MemoryStorage::storeKey] = foreign.encode();
    storage->unreadable = c.stored == locked;
    Moment moment;
    // No options, so only what was found decides whether the service engages at once.
    ConsentEngine engine(settingsOver(storage, moment, c.origin));
    EXPECT_EQ(engine.state("ads"), c.ads) << c.name;
    EXPECT_EQ(engine.engagesAtStart(), c.engages) << c.name;
    ConsentEngine started(settingsOver(std::make_shared<MemoryStorage>(*storage), moment, c.origin,
                                       startingWith({{"other", granted}})));
    EXPECT_EQ(started.state("other"), c.other) << c.name;
    if (c.stored == theirs) {
      // Only the users' queued choices and the platform keys are kept of another installation's.
      EXPECT_EQ(engine.kept().install, "i1") << c.name;
      EXPECT_TRUE(engine.kept().choices.empty()) << c.name;
      ASSERT_EQ(engine.kept().unsent.size(), 1u) << c.name;
      EXPECT_EQ(engine.kept().unsent[0].user, "u1") << c.name;
      EXPECT_TRUE(engine.kept().keys) << c.name;
    }
  }
}

TEST(ConsentEngine, ASignedInUserSeesNoChoiceUntilTheirDocumentArrives) {
  auto storage = std::make_shared<MemoryStorage>();
  Moment moment;
  ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::made, startingWith({{"analytics", granted}})));
  engine.choose({{"ads", granted}});
  engine.takeTold();
  moment.user = "u1";
  EXPECT_EQ(engine.holder(), "user:u1");
  EXPECT_EQ(engine.state("ads"), denied);
  EXPECT_EQ(engine.state("analytics"), denied);
  EXPECT_EQ(engine.state("anything"), denied);
  engine.choose({{"ads", denied}});
  // Queued for the user, the installation's entry untouched.
  EXPECT_EQ(engine.kept().unsent.back().user, "u1");
  EXPECT_EQ(engine.kept().unsent.back().device, std::nullopt);
  EXPECT_EQ(engine.kept().choices.at("ads").state, Stored::granted);
  EXPECT_TRUE(engine.needsRead());
}

TEST(ConsentEngine, WhichKeysAreAskedAgain) {
  const std::int64_t now = 1'700'000'000'000;  // 2023-11-14
  const std::int64_t day = 86'400'000;
  auto made = [](Stored state, std::string source, std::optional<std::string> version, std::optional<std::int64_t> denied) {
    return Entry{state, std::move(source), 1, std::move(version), denied, std::nullopt};
  };
  Kept kept;
  kept.install = "i1";
  kept.choices = {
      {"unset", made(Stored::unset, "app", "v2", std::nullopt)},
      {"same_version", made(Stored::granted, "app", "v2", std::nullopt)},
      {"old_version", made(Stored::granted, "app", "v1", std::nullopt)},
      {"no_version", made(Stored::granted, "app", std::nullopt, std::nullopt)},
      {"from_server", made(Stored::granted, "gpc", "v1", std::nullopt)},
      {"ads_recent", made(Stored::denied, "app", "v1", now - 330 * day)},
      {"ads_old", made(Stored::denied, "app", "v1", now - 400 * day)},
  };
  const std::vector<std::string> keys{"never",     "unset",      "same_version", "old_version",
                                      "no_version", "from_server", "ads_recent",   "ads_old", "ads_never"};
  const std::set<std::string> ads{"ads_recent", "ads_old", "ads_never"};
  const struct {
    const char* name;
    std::optional<std::string> jurisdiction;
    std::optional<std::string> textVersion;
    std::vector<std::string> asked;
  } cases[] = {
      {"no text version", std::nullopt, std::nullopt, {"never", "unset", "ads_never"}},
      {"text version v2", "gdpr", "v2", {"never", "unset", "old_version", "no_version", "ads_recent", "ads_old", "ads_never"}},
      {"us: a denial of the last twelve months stands", "us", "v2",
       {"never", "unset", "old_version", "no_version", "ads_old", "ads_never"}},
      {"us without a text version", "us", std::nullopt, {"never", "unset", "ads_never"}},
  };
  for (const auto& c : cases) {
    auto storage = std::make_shared<MemoryStorage>();
    auto stored = kept;
    if (c.jurisdiction) stored.region = AuthAPI::ConsentRegion{std::nullopt, {*c.jurisdiction}};
    storage->bytes[MemoryStorage::storeKey] = stored.encode();
    Moment moment{now};
    ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::kept, ConsentOptions{{}, c.textVersion, {}}));
    EXPECT_EQ(engine.needsAsking(keys, ads), c.asked) << c.name;
    // Without advertising keys the "us" rule plays no part.
    if (c.jurisdiction == "us" && c.textVersion) {
      EXPECT_EQ(engine.needsAsking({"ads_recent"}, {}), std::vector<std::string>{"ads_recent"}) << c.name;
    }
  }
}

TEST(ConsentEngine, TwelveMonthsAreCalendarMonthsInUTC) {
  // 2024-02-29 12:00 UTC, a leap day: twelve months earlier is the last day of February 2023.
  const std::int64_t leapDay = 1'709'208'000'000;
  const std::int64_t lastOfFebruary = 1'677'585'600'000;  // 2023-02-28 12:00 UTC
  auto storage = std::make_shared<MemoryStorage>();
  Kept kept;
  kept.install = "i1";
  kept.region = AuthAPI::ConsentRegion{std::nullopt, {"us"}};
  kept.choices["ads"] = Entry{Stored::denied, "app", 1, std::nullopt, lastOfFebruary + 1, std::nullopt};
  kept.choices["ads_edge"] = Entry{Stored::denied, "app", 1, std::nullopt, lastOfFebruary, std::nullopt};
  storage->bytes[MemoryStorage::storeKey] = kept.encode();
  Moment moment{leapDay};
  ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::kept, ConsentOptions{{}, "v1", {}}));
  EXPECT_EQ(engine.needsAsking({"ads", "ads_edge"}, {"ads", "ads_edge"}), std::vector<std::string>{"ads_edge"});
}

// A signed-in engine whose document is still the installation's, with choices of several ages.
struct SignedIn {
  std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
  Moment moment;
  std::unique_ptr<ConsentEngine> engine;
  static constexpr std::int64_t day = 86'400'000;
  SignedIn() {
    engine = std::make_unique<ConsentEngine>(
        settingsOver(storage, moment, Installation::Origin::made, startingWith({{"analytics", granted}})));
    engine->engaged = true;
    engine->choose({{"old", granted}});
    moment.now += day;
    moment.user = "u1";
    engine->learnLink("u1");
  }
  std::int64_t signInAt() const { return *engine->learnedSignIn; }
};

TEST(ConsentEngine, SignOutKeepsWhatThisDeviceChoseSinceTheSignIn) {
  SignedIn signedIn;
  auto& engine = *signedIn.engine;
  EXPECT_EQ(engine.kept().link, "u1");
  const auto at = signedIn.signInAt();
  // Chosen on this device while signed in: the user's choice, so the device document stays as is.
  signedIn.moment.user.reset();
  signedIn.moment.now += 2 * SignedIn::day;
  engine.choose({{"fresh", denied}});
  signedIn.moment.user = "u1";
  signedIn.moment.now += 8 * SignedIn::day;
  signedIn.moment.user.reset();
  engine.takeTold();
  EXPECT_FALSE(engine.endSession(false));
  const auto& kept = engine.kept();
  EXPECT_EQ(kept.resetAt, at);
  EXPECT_EQ(kept.link, std::nullopt);
  EXPECT_EQ(kept.choices.at("fresh").state, Stored::denied);
  EXPECT_EQ(kept.choices.at("old"), (Entry{Stored::unset, "app", at, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(engine.state("old"), std::nullopt);
  EXPECT_EQ(engine.state("analytics"), granted);
  EXPECT_EQ(engine.learnedSignIn, std::nullopt);
  // Unset is queued for the installation for every key not chosen since the sign-in.
  std::set<std::string> unsetKeys;
  for (const auto& item : kept.unsent)
    if (item.state == Stored::unset && item.chosenAt == at) unsetKeys.insert(item.key);
  EXPECT_EQ(unsetKeys, (std::set<std::string>{"analytics", "old"}));
  // The grant of "old" chosen before the sign-in left the queue and is marked done.
  EXPECT_FALSE(std::ranges::any_of(kept.unsent, [](const Unsent& item) { return item.key == "old" && item.state == Stored::granted; }));
  EXPECT_TRUE(kept.done && std::ranges::any_of(*kept.done, [](const std::string& text) { return text.starts_with("device:i1|old|granted|"); }));
}

TEST(ConsentEngine, SignOutAfterTheUsersDocumentResetsEverything) {
  const struct {
    const char* name;
    std::int64_t signedInFor;  // days
    bool forget;
  } cases[] = {{"ten days", 10, false}, {"two hundred days", 200, false}, {"no sign-in moment", 10, true}};
  for (const auto& c : cases) {
    SignedIn signedIn;
    auto& engine = *signedIn.engine;
    const auto at = signedIn.signInAt();
    // The user's document arrives: it holds a choice made long before this sign-in.
    Kept users;
    users.whose = "u1";
    users.choices["ads"] = Entry{Stored::granted, "gpc", at - 500 * SignedIn::day, std::nullopt, std::nullopt, std::nullopt};
    users.unknown = Mark{false, 1};
    signedIn.storage->bytes[MemoryStorage::storeKey] = users.encode();
    ASSERT_TRUE(engine.reload()) << c.name;
    ASSERT_EQ(engine.state("ads"), granted) << c.name;
    signedIn.moment.now += c.signedInFor * SignedIn::day;
    signedIn.moment.user.reset();
    engine.endSession(c.forget);
    const auto& kept = engine.kept();
    const auto cutoff = c.forget ? signedIn.moment.now
                                 : std::max(at, signedIn.moment.now - 89 * SignedIn::day);
    EXPECT_EQ(kept.whose, std::nullopt) << c.name;
    EXPECT_EQ(kept.install, "i1") << c.name;
    EXPECT_EQ(kept.resetAt, cutoff) << c.name;
    EXPECT_EQ(kept.choices.at("ads").state, Stored::unset) << c.name;
    EXPECT_EQ(kept.choices.at("ads").chosenAt, cutoff) << c.name;
    // Every key without a later choice answers denied until the installation's state is read.
    EXPECT_EQ(kept.unknown.has_value() && kept.unknown->on, !c.forget) << c.name;
    EXPECT_EQ(engine.state("analytics"), c.forget ? std::optional(granted) : std::optional(denied)) << c.name;
    if (c.forget) {
      EXPECT_FALSE(std::ranges::any_of(kept.unsent, [](const Unsent& item) { return !item.user && item.state != Stored::unset; })) << c.name;
    }
  }
}

TEST(ConsentEngine, ASessionEndWhileSignedInAgainOnlyForgetsTheRead) {
  SignedIn signedIn;
  auto& engine = *signedIn.engine;
  auto before = engine.kept();
  engine.readForUser = std::optional<std::string>("u1");
  EXPECT_TRUE(engine.endSession(false));
  EXPECT_EQ(engine.readForUser, std::nullopt);
  EXPECT_EQ(engine.learnedSignIn, std::nullopt);
  EXPECT_EQ(engine.kept(), before);
  // The unknown mark is set only on the user's own document.
  engine.markUnknown("u1");
  EXPECT_EQ(engine.kept(), before);
}

TEST(ConsentEngine, ReloadsWhatAnotherProcessWrote) {
  Folder folder;
  auto storage = std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder.path));
  Moment moment;
  ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::made, startingWith({{"analytics", granted}})));
  engine.engaged = true;
  engine.choose({{"ads", granted}});
  engine.takeTold();

  auto writer = inChild([&] {
    Moment theirs{moment.now + 10};
    ConsentEngine other(settingsOver(std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder.path)),
                                     theirs, Installation::Origin::kept));
    if (other.state("ads") != granted) return false;
    other.choose({{"analytics", denied}});
    return true;
  });
  ASSERT_TRUE(endedWell(writer));
  // Until reloaded the engine answers from memory.
  EXPECT_EQ(engine.state("analytics"), granted);
  moment.now += 1000;
  EXPECT_TRUE(engine.refresh());  // engaged, with the installation's choices still queued
  EXPECT_EQ(engine.loadedAt(), moment.now);
  EXPECT_EQ(toldKeys(engine), std::vector<std::string>{"analytics=denied"});
  EXPECT_EQ(engine.state("analytics"), denied);
  EXPECT_EQ(engine.state("ads"), granted);
  EXPECT_EQ(engine.kept().unsent.size(), 2u);

  // A save merges what is stored: a choice here keeps the other process's.
  engine.choose({{"custom.beta", granted}});
  auto stored = Kept::decode(*DefaultsFile(folder.path).data(engine.storeKey()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->choices.size(), 3u);
  // Nothing new: told nothing.
  engine.takeTold();
  engine.refresh();
  EXPECT_TRUE(engine.takeTold().empty());
}

TEST(ConsentEngine, AFailedWriteKeepsTheDocumentForTheNextSave) {
  auto storage = std::make_shared<MemoryStorage>();
  Moment moment;
  ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::made));
  storage->failWrites = true;
  engine.choose({{"ads", granted}});
  EXPECT_EQ(engine.state("ads"), granted);
  EXPECT_TRUE(storage->stored()->choices.empty());
  storage->failWrites = false;
  engine.choose({{"analytics", denied}});
  auto stored = storage->stored();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->choices.size(), 2u);
  // A save that would change nothing writes nothing.
  const auto writes = storage->writes;
  engine.save();
  EXPECT_EQ(storage->writes, writes);
}

TEST(ConsentEngine, TwoProcessesSavingAtOnceLoseNoChoice) {
  Folder folder;
  auto chooseMany = [&](std::string prefix) {
    return inChild([&, prefix] {
      Moment moment;
      ConsentEngine engine(settingsOver(std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder.path)),
                                        moment, Installation::Origin::kept));
      for (int index = 0; index < 100; ++index) {
        moment.now += 1;
        engine.choose({{prefix + std::to_string(index), granted}});
      }
      return true;
    });
  };
  auto a = chooseMany("a");
  auto b = chooseMany("b");
  ASSERT_TRUE(endedWell(a));
  ASSERT_TRUE(endedWell(b));
  auto stored = Kept::decode(*DefaultsFile(folder.path).data(MemoryStorage::storeKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->choices.size(), 200u);
  EXPECT_EQ(stored->unsent.size(), 200u);
}

TEST(ConsentEngine, ABigOrDeeplyNestedStoreIsUnreadableAndAnswersDenied) {
  for (std::string bytes : {std::string(10'000'000, '['), R"({"choices":{},"unsent":[],"x":)" + std::string(100'000, '[')}) {
    auto storage = std::make_shared<MemoryStorage>();
    storage->bytes[MemoryStorage::storeKey] = bytes;
    Moment moment;
    ConsentEngine engine(settingsOver(storage, moment, Installation::Origin::made, startingWith({{"analytics", granted}})));
    EXPECT_EQ(engine.state("analytics"), denied);
    // The next save replaces the damaged bytes with a document.
    engine.choose({{"ads", granted}});
    EXPECT_TRUE(storage->stored());
  }
}

}  // namespace

// The consent service.
namespace {

// An installation whose identity lives in a secure store in memory: made on its first use, kept
// by every later one over the same store.
std::shared_ptr<Installation> installationIn(std::shared_ptr<SecureItemStore> store) {
  auto item = std::make_shared<KeychainItem>("installation-id", KeychainPlace{}, "test.installation",
                                             std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                                             MacSigning::make("T.app", {}, "app"), std::move(store));
  return std::make_shared<Installation>(std::move(item));
}

// A service over a store in memory with a clock moved by hand; timers are kept, not run.
struct Service {
  std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
  std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
  Moment moment;
  boost::asio::io_context context;
  std::vector<std::function<void()>> timers;

  Consent::Deps deps(std::optional<ConsentOptions> options = std::nullopt) {
    Consent::Deps made;
    made.storage = storage;
    made.scope = "abc.example";
    made.ref = "abc";
    made.installation = installationIn(secure);
    made.options = std::move(options);
    made.sessionUser = [this] { return moment.user.get(); };
    made.currentUser = [this]() -> Runtime::Task<std::optional<std::string>> { co_return moment.user.get(); };
    made.clock.now = [this] { return moment.now; };
    made.clock.after = [this](std::int64_t, std::function<void()> action) {
      timers.push_back(std::move(action));
      return [] {};
    };
    made.executor = context.get_executor();
    return made;
  }
  // The service once its start on the executor has run.
  std::shared_ptr<Consent> make(std::optional<ConsentOptions> options = std::nullopt) {
    return started(Consent::make(deps(std::move(options))));
  }
  std::shared_ptr<Consent> started(std::shared_ptr<Consent> consent) {
    context.run_one();
    consent->settle();
    return consent;
  }
};

// Every notice a listener heard, as key=state.
struct Heard {
  std::mutex mutex;
  std::vector<std::string> notices;
  Consent::Listener listener() {
    return [this](const std::string& key, std::optional<ConsentState> state) {
      std::lock_guard guard(mutex);
      notices.push_back(key + "=" + (state ? std::string(state == granted ? "granted" : "denied") : "none"));
    };
  }
  std::vector<std::string> take() {
    std::lock_guard guard(mutex);
    return std::exchange(notices, {});
  }
};

TEST(ConsentService, ChoicesWithABadKeyRecordNothingAndAnEmptyMapDoesNothing) {
  Service service;
  auto consent = service.make();
  EXPECT_FALSE(consent->engaged());
  Heard heard;
  auto remove = consent->onChange(heard.listener());
  auto refused = consent->setMany({{"analytics", granted}, {"Bad", denied}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_consent_key");
  EXPECT_EQ(refused.error().op, "consent.set");
  EXPECT_EQ(refused.error().message, "Bad is not a consent key (a platform key, or custom.<name>)");
  EXPECT_FALSE(consent->set("custom.", granted));
  EXPECT_TRUE(consent->setMany({}));
  EXPECT_EQ(consent->state("analytics"), std::nullopt);
  EXPECT_FALSE(consent->engaged());
  EXPECT_TRUE(heard.take().empty());
  EXPECT_TRUE(service.storage->stored()->choices.empty());
}

TEST(ConsentService, ListenersHearEachChangedAnswerOnceBeforeTheCallReturns) {
  Service service;
  auto consent = service.make(startingWith({{"analytics", granted}}));
  EXPECT_TRUE(consent->engaged());
  Heard first, second, late;
  auto removeFirst = consent->onChange(first.listener());
  std::function<void()> removeLate;
  // A listener that calls back into the service and registers another one while it runs.
  auto removeSecond = consent->onChange([&](const std::string& key, std::optional<ConsentState> state) {
    second.listener()(key, state);
    EXPECT_EQ(consent->state(key), state);
    if (!removeLate) removeLate = consent->onChange(late.listener());
  });
  ASSERT_TRUE(consent->setMany({{"analytics", denied}, {"ads_measurement", granted}, {"custom.beta", granted}}));
  const std::vector<std::string> expected{"ads_measurement=granted", "analytics=denied", "custom.beta=granted"};
  EXPECT_EQ(first.take(), expected);
  EXPECT_EQ(second.take(), expected);
  EXPECT_TRUE(late.take().empty());
  // The same answers again tell no one.
  ASSERT_TRUE(consent->set("analytics", denied));
  EXPECT_TRUE(first.take().empty());
  removeFirst();
  removeFirst();
  ASSERT_TRUE(consent->set("analytics", granted));
  EXPECT_TRUE(first.take().empty());
  EXPECT_EQ(late.take(), std::vector<std::string>{"analytics=granted"});
  // Removers outlive the service harmlessly.
  consent.reset();
  removeSecond();
  removeLate();
}

TEST(ConsentService, AnswersRereadTheStoreOnlyAfterASecond) {
  Service service;
  auto consent = service.make(startingWith({{"analytics", granted}}));
  Heard heard;
  auto remove = consent->onChange(heard.listener());
  // Another writer of the same store.
  auto settings = settingsOver(service.storage, service.moment, Installation::Origin::kept);
  settings.install = service.storage->bytes.begin()->first.substr(std::string("studio.tandry.consent.abc.example.").size());
  ConsentEngine other(std::move(settings));
  ASSERT_TRUE(other.kept().unknown == std::nullopt);
  service.moment.now += 1;
  other.choose({{"analytics", denied}});
  service.moment.now += 998;
  EXPECT_EQ(consent->state("analytics"), granted);
  service.moment.now += 1;
  EXPECT_EQ(consent->state("analytics"), denied);
  EXPECT_EQ(heard.take(), std::vector<std::string>{"analytics=denied"});
  EXPECT_EQ(consent->lastDeniedAt("analytics"), service.moment.now - 999);
}

TEST(ConsentService, SignInAndOutReachTheEngineOnlyOnceEngaged) {
  Service service;
  auto consent = service.make();
  service.moment.user = "u1";
  consent->sessionChanged(AuthEvent::signedIn, "u1", false);
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.kept().link; }), std::nullopt);
  ASSERT_TRUE(consent->set("ads", granted));  // engages
  consent->sessionChanged(AuthEvent::tokenRefreshed, "u1", false);
  consent->sessionChanged(AuthEvent::signedIn, "u1", false);
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.kept().link; }), "u1");
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.watch ? engine.watch->userId : std::string(); }), "u1");
  service.moment.user.reset();
  consent->sessionChanged(AuthEvent::signedOut, std::nullopt, false);
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.watch == nullptr; }), true);
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.kept().resetAt.has_value(); }), true);
}

// A secure store with nothing in it whose first store waits until the user answers, as a keyring
// that must first be created does.
struct AskingSecretStore final : SecretStore {
  std::shared_ptr<std::promise<void>> answered = std::make_shared<std::promise<void>>();
  std::shared_future<void> answer = answered->get_future().share();
  KeychainRead read() const override { return KeychainRead::missing(); }
  KeychainRead add(std::string_view data) const override {
    answer.wait();
    return KeychainRead::found(std::string(data));
  }
  std::int32_t write(std::string_view) const override { return 0; }
};

// A store whose writes wait while it is held shut, as a slow disk does.
struct GatedStorage final : ConsentStorage {
  std::mutex mutex;
  std::condition_variable opened;
  bool shut = false;
  int writes = 0;
  std::optional<std::string> bytes;
  ConsentStorageRead read(const std::string&) override {
    std::lock_guard guard(mutex);
    return bytes ? ConsentStorageRead::found(*bytes) : ConsentStorageRead::missing();
  }
  bool write(const std::string&, std::string_view value) override {
    std::unique_lock guard(mutex);
    opened.wait(guard, [&] { return !shut; });
    ++writes;
    bytes = std::string(value);
    return true;
  }
  std::function<void()> watch(std::function<void()>) override {
    return [] {};
  }
  void hold(bool closed) {
    {
      std::lock_guard guard(mutex);
      shut = closed;
    }
    opened.notify_all();
  }
  std::optional<Kept> stored() {
    std::lock_guard guard(mutex);
    return bytes ? Kept::decode(*bytes) : std::nullopt;
  }
};

TEST(ConsentService, ChoicesAnswerAtOnceAndAreWrittenAfterwardsTogetherAndAtTheEnd) {
  Service service;
  auto gated = std::make_shared<GatedStorage>();
  auto deps = service.deps();
  deps.storage = gated;
  auto consent = service.started(Consent::make(deps));
  Heard heard;
  auto remove = consent->onChange(heard.listener());
  gated->hold(true);
  // The store cannot be written, yet each choice returns, is answered and is heard.
  for (const auto* key : {"analytics", "performance", "diagnostics"}) {
    service.moment.now += 1;
    ASSERT_TRUE(consent->set(key, granted));
    EXPECT_EQ(consent->state(key), granted);
  }
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"analytics=granted", "performance=granted", "diagnostics=granted"}));
  const int before = [&] {
    std::lock_guard guard(gated->mutex);
    return gated->writes;
  }();
  gated->hold(false);
  consent->settle();
  auto stored = gated->stored();
  ASSERT_TRUE(stored);
  EXPECT_EQ(chosenKeys(stored->choices), (std::vector<std::string>{"analytics", "diagnostics", "performance"}));
  EXPECT_EQ(stored->unsent.size(), 3u);
  // The choices made while a write waited went out together: in the waiting write and at most one more.
  EXPECT_LE(gated->writes - before, 2);
  // A choice still owed when a service ends is written by its end (this one never engaged, so no
  // task of its own keeps it).
  auto other = std::make_shared<GatedStorage>();
  deps.storage = other;
  auto later = service.started(Consent::make(deps));
  ASSERT_FALSE(later->engaged());
  other->hold(true);
  later->withEngine([](ConsentEngine& engine) { engine.choose({{"ads", denied}}); });
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    other->hold(false);
  });
  later.reset();
  opener.join();
  stored = other->stored();
  ASSERT_TRUE(stored);
  ASSERT_TRUE(stored->choices.contains("ads"));
  EXPECT_EQ(stored->choices.at("ads").state, Stored::denied);
}

TEST(ConsentService, MakingTheServiceNeverWaitsForTheInstallationsFirstStore) {
  Service service;
  auto asking = std::make_shared<AskingSecretStore>();
  auto deps = service.deps(startingWith({{"analytics", granted}}));
  deps.installation = std::make_shared<Installation>(asking);
  auto consent = Consent::make(deps);  // returns while the store still waits
  std::thread executor([&] { service.context.run_one(); });
  EXPECT_FALSE(service.storage->stored());
  asking->answered->set_value();
  executor.join();
  EXPECT_TRUE(consent->engaged());
  EXPECT_EQ(consent->state("analytics"), granted);
  consent->settle();
  ASSERT_EQ(service.storage->bytes.size(), 1u);
  EXPECT_EQ(service.storage->bytes.begin()->first, "studio.tandry.consent.abc.example." + deps.installation->id());
}

// A backend that is away: every call fails at once with 503.
struct AwayTransport final : TandryTransport {
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall&) override {
    co_return std::unexpected(TandryError{.op = "away", .status = 503, .code = "unavailable", .message = "away"});
  }
};

TEST(ConsentService, ChoicesFromManyThreadsWithListenersCallingBackTellEachChangeOnce) {
  Service service;
  auto deps = service.deps(startingWith({}));
  auto away = std::make_shared<AwayTransport>();
  deps.deviceTransport = away;
  deps.userTransport = [away](const std::string&) -> std::shared_ptr<TandryTransport> { return away; };
  auto consent = service.started(Consent::make(deps));
  // The sync runs meanwhile on a thread of its own: every pass fails and arms a timer, never fired.
  auto work = boost::asio::make_work_guard(service.context);
  std::thread background([&] { service.context.run(); });

  constexpr int writers = 4, rounds = 100;
  std::mutex mutex;
  std::map<std::string, int> told;
  std::atomic<int> wrong{0};
  // One listener calls back into the service, another registers and removes one while it runs.
  auto removeReader = consent->onChange([&](const std::string& key, std::optional<ConsentState> state) {
    if (consent->state(key) != state) ++wrong;
    (void)consent->lastDeniedAt(key);
    std::lock_guard guard(mutex);
    ++told[key];
  });
  auto removeChurn = consent->onChange([&](const std::string&, std::optional<ConsentState>) {
    consent->onChange([](const std::string&, std::optional<ConsentState>) {})();
  });
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer)
    threads.emplace_back([&, writer] {
      const std::string key = "custom.writer" + std::to_string(writer);
      for (int round = 0; round < rounds; ++round) {
        EXPECT_TRUE(consent->set(key, round % 2 ? denied : granted));
        (void)consent->state("custom.writer" + std::to_string((writer + 1) % writers));
      }
    });
  for (auto& thread : threads) thread.join();
  work.reset();
  background.join();

  EXPECT_EQ(wrong, 0);
  for (int writer = 0; writer < writers; ++writer) {
    const std::string key = "custom.writer" + std::to_string(writer);
    EXPECT_EQ(told[key], rounds) << key;
    EXPECT_EQ(consent->state(key), denied) << key;
  }
  EXPECT_FALSE(service.timers.empty());
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.size(); }),
            static_cast<std::size_t>(writers * rounds));
}

}  // namespace

// The document in the secure store: in memory, and under the keyring run in the Secret Service.
class ConsentKeychain : public SecureStoreTest {};

TEST_P(ConsentKeychain, EnginesShareTheDocumentThroughTheSecureItem) {
  Folder folder;
  auto storage = std::make_shared<KeychainConsentStorage>(KeychainPlace{}, folder.path, store);
  Moment moment;
  auto settings = settingsOver(storage, moment, Installation::Origin::made);
  settings.install = service;  // one document per test
  {
    ConsentEngine engine(settings);
    engine.choose({{"analytics", granted}});
  }
  auto read = KeychainConsentStorage(KeychainPlace{}, folder.path, anotherConnection()).read(
      "studio.tandry.consent.abc.example." + service);
  ASSERT_EQ(read.kind, ConsentStorageRead::Kind::found);
  EXPECT_EQ(Kept::decode(read.bytes)->choices.at("analytics").state, Stored::granted);
  settings.origin = Installation::Origin::kept;
  EXPECT_EQ(ConsentEngine(settings).state("analytics"), granted);

  // A store that answers a failure: unreadable, so every key without a choice answers denied.
  store->fail(SecureItemOperation::fetch, -25308);
  settings.options = startingWith({{"ads", granted}});
  ConsentEngine locked(settings);
  EXPECT_EQ(locked.state("ads"), denied);
  EXPECT_EQ(locked.state("analytics"), denied);
}

TANDRY_ALL_STORES(ConsentKeychain);

// The consent service with the backend: the scripted test backend over TLS, a clock moved by hand
// whose timers are kept with their delays, the service's tasks run on the test's own context.
namespace {

using nlohmann::json;

struct Sync {
  Testing::TestBackend backend;
  std::shared_ptr<HTTPSession> session;
  std::shared_ptr<ConsentStorage> storage = std::make_shared<MemoryStorage>();
  std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
  Moment moment;
  boost::asio::io_context context;
  struct Timer {
    std::int64_t delay;
    std::function<void()> action;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };
  // Armed on the executor and by the storage watch's own thread.
  std::mutex timersLock;
  std::vector<Timer> timers;
  Consent::Follow follow;
  Consent::Wake wake;
  // Where the service's tasks run (none: the context above).
  std::optional<Runtime::Executor> executor;
  // How often the signed-in user was asked (once by each pass, once when engaging).
  int userAsked = 0;
  std::function<void()> whileAsked;

  Sync() {
    if (backend.problem().empty()) session = HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
  }
  std::shared_ptr<TandryTransport> transport(std::optional<std::string> user) const {
    Credentials credentials = Credentials::publishable("pk");
    if (user)
      credentials.accessToken = [user]() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
        co_return std::optional<std::string>("token-" + *user);
      };
    return std::make_shared<HTTPTransport>(*URL::parse(backend.base()), std::move(credentials), false, nullptr,
                                           [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, session);
  }
  std::shared_ptr<Consent> make(std::optional<ConsentOptions> options = std::nullopt) {
    Consent::Deps deps;
    deps.storage = storage;
    deps.scope = "abc.example";
    deps.ref = "abc";
    deps.installation = installationIn(secure);
    deps.options = std::move(options);
    deps.deviceTransport = transport(std::nullopt);
    deps.userTransport = [this](const std::string& user) { return transport(user); };
    deps.sessionUser = [this] { return moment.user.get(); };
    deps.currentUser = [this]() -> Runtime::Task<std::optional<std::string>> {
      ++userAsked;
      if (whileAsked) whileAsked();
      co_return moment.user.get();
    };
    deps.clock.now = [this] { return moment.now; };
    deps.clock.after = [this](std::int64_t delay, std::function<void()> action) {
      auto cancelled = std::make_shared<std::atomic<bool>>(false);
      std::lock_guard guard(timersLock);
      timers.push_back({delay, std::move(action), cancelled});
      return [cancelled] { *cancelled = true; };
    };
    deps.follow = follow;
    deps.wake = wake;
    deps.executor = executor ? *executor : Runtime::Executor(context.get_executor());
    return Consent::make(std::move(deps));
  }
  // Runs the service's tasks until the condition holds (30 s at most).
  template <class Condition>
  bool until(Condition condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      context.restart();
      context.run_for(std::chrono::milliseconds(5));
    }
  }
  // Runs every task to its end.
  void settle() {
    context.restart();
    context.run();
  }
  template <class T>
  T wait(Runtime::Task<T> task) {
    std::optional<T> result;
    Testing::startTask(context, [&]() -> Runtime::Task<void> { result.emplace(co_await std::move(task)); },
                       [](std::exception_ptr) {});
    until([&] { return result.has_value(); });
    settle();
    return std::move(*result);
  }
  // The pending timers' delays; fires the last one when asked.
  std::vector<std::int64_t> pendingDelays() {
    std::lock_guard guard(timersLock);
    std::vector<std::int64_t> delays;
    for (const auto& timer : timers)
      if (!*timer.cancelled) delays.push_back(timer.delay);
    return delays;
  }
  void fireLast() {
    Timer timer;
    {
      std::lock_guard guard(timersLock);
      timer = timers.back();
      timers.pop_back();
    }
    if (!*timer.cancelled) timer.action();
  }
  void clearTimers() {
    std::lock_guard guard(timersLock);
    timers.clear();
  }
  json requests() { return backend.requests(); }
  // Queues answers (a list of one stays a list).
  void script(std::vector<json> answers) { backend.answer(json(std::move(answers))); }
};

json choiceJSON(const std::string& key, const std::string& state, std::int64_t chosenAt, std::string source = "app") {
  return {{"key", key}, {"state", state}, {"source", source}, {"chosen_at", static_cast<double>(chosenAt) / 1000}};
}

json stateAnswer(json choices, std::string jurisdiction = "gdpr") {
  return {{"status", 200},
          {"headers", {{"Content-Type", "application/json"}}},
          {"body", json{{"choices", std::move(choices)}, {"region", {{"jurisdiction", jurisdiction}, {"country", "DE"}}}}.dump()}};
}

json failure(int status, std::string method = "PUT", std::string path = "/auth/consents") {
  return {{"status", status}, {"method", std::move(method)}, {"path", std::move(path)},
          {"headers", {{"Content-Type", "application/json"}}},
          {"body", json{{"error", "refused"}, {"error_description", "no"}}.dump()}};
}

json answerTo(std::string method, std::string path, json answer) {
  answer["method"] = std::move(method);
  answer["path"] = std::move(path);
  return answer;
}

std::vector<json> sentChoices(json requests) {
  std::vector<json> batches;
  for (const auto& request : requests)
    if (request["method"] == "PUT") batches.push_back(json::parse(Testing::TestBackend::body(request))["choices"]);
  return batches;
}

class ConsentSync : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sync.backend.problem().empty()) GTEST_SKIP() << sync.backend.problem();
  }
  Sync sync;
};

TEST_F(ConsentSync, QueuedChoicesGoOutInBatchesOfFiftyWithTheSecret) {
  auto consent = sync.make();
  std::map<std::string, ConsentState> choices;
  for (int index = 0; index < 120; ++index) choices["key_" + std::to_string(100 + index)] = granted;
  ASSERT_TRUE(consent->setMany(choices));
  const auto at = consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.front().chosenAt; });
  // The server shows what it took.
  json all = json::array();
  for (const auto& [key, _] : choices) all.push_back(choiceJSON(key, "granted", at));
  sync.script({answerTo("PUT", "/auth/consents", stateAnswer(all)), answerTo("PUT", "/auth/consents", stateAnswer(all)),
                       answerTo("PUT", "/auth/consents", stateAnswer(all))});
  ASSERT_TRUE(sync.until([&] { return consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.empty() && !engine.sending; }); }));
  sync.settle();
  auto requests = sync.requests();
  auto batches = sentChoices(requests);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].size(), 50u);
  EXPECT_EQ(batches[1].size(), 50u);
  EXPECT_EQ(batches[2].size(), 20u);
  EXPECT_EQ(batches[0][0]["key"], "key_100");
  EXPECT_EQ(batches[2][19]["key"], "key_219");
  const auto installation = sync.make()->deps().installation;
  for (const auto& request : requests) {
    EXPECT_EQ(Testing::TestBackend::header(request, "X-Tandry-Installation-Secret"), installation->secret());
    EXPECT_EQ(json::parse(Testing::TestBackend::body(request))["installation_id"], installation->id());
  }
  EXPECT_EQ(consent->state("key_150"), granted);
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.kept().done->size(); }), 100u);
  EXPECT_TRUE(sync.pendingDelays().empty());
}

TEST_F(ConsentSync, ARefusedBatchGoesItemByItemAndARefusedChoiceBecomesAProvisionalDenial) {
  auto consent = sync.make();
  Heard heard;
  auto remove = consent->onChange(heard.listener());
  ASSERT_TRUE(consent->setMany({{"a", granted}, {"b", granted}, {"c", granted}}));
  heard.take();
  const auto at = consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.front().chosenAt; });
  sync.script({failure(422), answerTo("PUT", "/auth/consents", stateAnswer({choiceJSON("a", "granted", at)})), failure(422),
                       answerTo("GET", "/auth/consents", stateAnswer({choiceJSON("a", "granted", at)})),
                       answerTo("PUT", "/auth/consents", stateAnswer({choiceJSON("a", "granted", at), choiceJSON("c", "granted", at)}))});
  ASSERT_TRUE(sync.until([&] { return sync.requests().size() >= 5 && !consent->withEngine([](ConsentEngine& engine) { return engine.sending; }); }));
  sync.settle();
  auto requests = sync.requests();
  std::vector<std::string> seen;
  for (const auto& request : requests) seen.push_back(request["method"].get<std::string>() + " " + std::to_string(request["method"] == "PUT" ? json::parse(Testing::TestBackend::body(request))["choices"].size() : 0));
  EXPECT_EQ(seen, (std::vector<std::string>{"PUT 3", "PUT 1", "PUT 1", "GET 0", "PUT 1"}));
  // b was denied provisionally until the read, which shows nothing for it.
  EXPECT_EQ(heard.take(), (std::vector<std::string>{"b=denied", "b=none"}));
  EXPECT_EQ(consent->state("a"), granted);
  EXPECT_EQ(consent->state("b"), std::nullopt);
  EXPECT_EQ(consent->state("c"), granted);
  auto kept = consent->withEngine([](ConsentEngine& engine) { return engine.kept(); });
  EXPECT_TRUE(kept.unsent.empty());
  EXPECT_TRUE(kept.voided && std::ranges::count(*kept.voided, "b|granted|" + std::to_string(at)) == 1);
}

TEST_F(ConsentSync, PassingFailuresRetryOnTheScheduleWhichASuccessResets) {
  std::vector<std::string> logged;
  auto previous = SystemLog::setSink([&](SystemLog::Level, std::string_view category, std::string_view message) {
    logged.push_back(std::string(category) + ": " + std::string(message));
  });
  auto consent = sync.make();
  ASSERT_TRUE(consent->set("ads", denied));
  const auto at = consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.front().chosenAt; });
  std::vector<std::int64_t> delays;
  for (int status : {401, 401, 408, 429, 503}) {
    sync.script({failure(status)});
    ASSERT_TRUE(sync.until([&] { return sync.pendingDelays().size() == 1; })) << status;
    sync.settle();
    delays.push_back(sync.pendingDelays().front());
    sync.fireLast();
  }
  EXPECT_EQ(delays, (std::vector<std::int64_t>{5'000, 30'000, 120'000, 600'000, 600'000}));
  // One line for the run of refused sessions; nothing of the secret.
  EXPECT_EQ(logged, std::vector<std::string>{"consent: consent sync: the session was refused; retrying"});
  // A choice while a timer is pending starts a pass at once and gives the timer's count back.
  sync.script({failure(500)});
  ASSERT_TRUE(sync.until([&] { return sync.pendingDelays().size() == 1; }));
  sync.settle();
  EXPECT_EQ(sync.pendingDelays().front(), 600'000);
  ASSERT_TRUE(consent->set("custom.beta", granted));
  // The server shows both choices it took.
  sync.script({answerTo("PUT", "/auth/consents", stateAnswer({choiceJSON("ads", "denied", at), choiceJSON("custom.beta", "granted", at + 1)}))});
  ASSERT_TRUE(sync.until([&] { return consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.empty() && !engine.sending; }); }));
  sync.settle();
  EXPECT_TRUE(sync.pendingDelays().empty());
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.retries; }), 0);
  // After a success the schedule starts again from its first delay.
  ASSERT_TRUE(consent->set("ads", granted));
  sync.script({failure(503)});
  ASSERT_TRUE(sync.until([&] { return sync.pendingDelays().size() == 1; }));
  EXPECT_EQ(sync.pendingDelays().front(), 5'000);
  SystemLog::setSink(previous);
}

TEST_F(ConsentSync, ASignInLinksTheInstallationsChoicesAndReadsTheUsersState) {
  auto consent = sync.make(startingWith({{"analytics", granted}}));
  sync.settle();  // engaged at once: nothing to send, nothing to read for a fresh installation
  sync.moment.user = "u1";
  sync.script({answerTo("POST", "/auth/consents/link",
                                stateAnswer({choiceJSON("analytics", "denied", sync.moment.now - 5000, "gpc")}, "us"))});
  consent->sessionChanged(AuthEvent::signedIn, "u1", false);
  ASSERT_TRUE(sync.until([&] { return consent->withEngine([](ConsentEngine& engine) { return engine.kept().whose == "u1" && !engine.sending; }); }));
  sync.settle();
  auto requests = sync.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(Testing::TestBackend::header(requests[0], "Authorization"), "Bearer token-u1");
  EXPECT_FALSE(Testing::TestBackend::header(requests[0], "X-Tandry-Installation-Secret").empty());
  EXPECT_EQ(consent->state("analytics"), denied);
  auto kept = consent->withEngine([](ConsentEngine& engine) { return engine.kept(); });
  EXPECT_EQ(kept.link, std::nullopt);
  EXPECT_EQ(kept.choices.at("analytics").source, "gpc");
  EXPECT_EQ(kept.region->jurisdiction.rawValue, "us");
  EXPECT_EQ(sync.wait(consent->region())->country, "DE");  // read for this user already: no request
  EXPECT_EQ(sync.requests().size(), 1u);

  // A refused link: the link is forgotten and the user's state is read instead.
  sync.backend.command({{"cmd", "reset"}});
  sync.moment.user = "u2";
  sync.script({failure(403, "POST", "/auth/consents/link"),
                       answerTo("GET", "/auth/consents", stateAnswer(json::array()))});
  consent->sessionChanged(AuthEvent::signedIn, "u2", false);
  ASSERT_TRUE(sync.until([&] { return consent->withEngine([](ConsentEngine& engine) { return engine.kept().whose == "u2" && !engine.sending; }); }));
  sync.settle();
  requests = sync.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1]["target"], "/auth/consents?installation_id=" + consent->deps().installation->id());
  EXPECT_EQ(consent->withEngine([](ConsentEngine& engine) { return engine.kept().link; }), std::nullopt);
  EXPECT_EQ(consent->state("analytics"), granted);  // the start state: nothing chosen for u2
}

TEST_F(ConsentSync, AnAnswerForAUserWhoSignedOutMeanwhileKeepsOnlyItsRegion) {
  auto consent = sync.make(startingWith({}));
  sync.settle();
  sync.moment.user = "u1";
  consent->withEngine([](ConsentEngine& engine) { engine.readForUser = std::optional<std::string>("u1"); });
  ASSERT_TRUE(consent->set("ads", granted));
  auto slow = stateAnswer({choiceJSON("ads", "denied", sync.moment.now + 10)}, "us");
  slow["delay_ms"] = 300;
  sync.script({answerTo("PUT", "/auth/consents", slow), answerTo("GET", "/auth/consents", stateAnswer(json::array()))});
  ASSERT_TRUE(sync.until([&] { return sync.requests().size() >= 1; }));
  sync.moment.user.reset();  // signed out while the choice is out
  ASSERT_TRUE(sync.until([&] { return consent->withEngine([](ConsentEngine& engine) { return engine.kept().region.has_value(); }); }));
  auto kept = consent->withEngine([](ConsentEngine& engine) { return engine.kept(); });
  EXPECT_EQ(kept.region->jurisdiction.rawValue, "us");
  EXPECT_EQ(kept.whose, std::nullopt);
  EXPECT_FALSE(kept.choices.contains("ads"));
}

TEST_F(ConsentSync, TheKeyListIsFetchedOnceAndHeldForWhenTheBackendIsAway) {
  auto keysAnswer = json{{"status", 200}, {"method", "GET"}, {"path", "/auth/consents/keys"},
                         {"headers", {{"Content-Type", "application/json"}}},
                         {"body", json{{"keys", {{{"ads", true}, {"category", "advertising"}, {"description", {{"en", "d"}}},
                                                  {"key", "ads"}, {"title", {{"en", "Ads"}}}}}}}.dump()}};
  auto keysFailure = json{{"status", 503}, {"method", "GET"}, {"path", "/auth/consents/keys"}};
  // No list held: the failure reaches the caller, and the next call asks again.
  {
    auto consent = sync.make(ConsentOptions{{}, std::nullopt, {"custom.beta"}});
    sync.script({keysFailure});
    EXPECT_FALSE(sync.wait(consent->keys()));
    sync.script({keysAnswer});
    auto keys = sync.wait(consent->keys());
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[0], (ConsentKeyInfo{"ads", "advertising", {{"en", "Ads"}}, {{"en", "d"}}, true}));
    EXPECT_EQ((*keys)[1], ConsentKeyInfo::custom("custom.beta"));
    EXPECT_TRUE(sync.wait(consent->keys()));
    EXPECT_EQ(sync.requests().size(), 2u);
    for (const auto& request : sync.requests())
      EXPECT_EQ(Testing::TestBackend::header(request, "X-Tandry-Installation-Secret"), "");
    // The keys to ask: custom.beta never chosen is asked; an empty list asks nothing.
    sync.script({answerTo("GET", "/auth/consents", stateAnswer(json::array()))});
    EXPECT_EQ(sync.wait(consent->needsAsking(std::vector<std::string>{"custom.beta"})).value(), std::vector<std::string>{"custom.beta"});
    EXPECT_EQ(sync.wait(consent->needsAsking(std::vector<std::string>{})).value(), std::vector<std::string>{});
  }
  // A later service finds the list in the document when the backend is away.
  sync.backend.command({{"cmd", "reset"}});
  sync.script({keysFailure, answerTo("GET", "/auth/consents", json{{"status", 503}})});
  auto later = sync.make();
  auto keys = sync.wait(later->keys());
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->at(0).key, "ads");
  // The region held from the earlier read answers while the backend is away.
  EXPECT_EQ(sync.wait(later->region())->jurisdiction.rawValue, "gdpr");
}

TEST_F(ConsentSync, ChoicesMadeWhileTheBackendIsDownStayOnDiskUntilItAnswersAfterARestart) {
  Folder folder;
  sync.storage = std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder.path));
  std::int64_t at = 0;
  {
    auto consent = sync.make();
    sync.script({answerTo("PUT", "/auth/consents", json{{"status", 503}, {"sticky", true}})});
    ASSERT_TRUE(consent->set("analytics", denied));
    at = consent->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.front().chosenAt; });
    ASSERT_TRUE(sync.until([&] { return sync.pendingDelays().size() == 1; }));
    sync.settle();
    EXPECT_EQ(consent->state("analytics"), denied);
  }
  sync.settle();
  auto stored = Kept::decode(*DefaultsFile(folder.path).data(
      "studio.tandry.consent.abc.example." + installationIn(sync.secure)->id()));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->unsent.size(), 1u);
  // The process starts again and the backend answers: the queued choice goes out at once.
  sync.backend.command({{"cmd", "reset"}});
  sync.clearTimers();
  sync.script({answerTo("PUT", "/auth/consents", stateAnswer({choiceJSON("analytics", "denied", at)}))});
  auto restarted = sync.make();
  ASSERT_TRUE(sync.until([&] { return restarted->engaged(); }));
  ASSERT_TRUE(sync.until([&] { return restarted->withEngine([](ConsentEngine& engine) { return engine.kept().unsent.empty(); }); }));
  sync.settle();
  auto batches = sentChoices(sync.requests());
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0][0]["key"], "analytics");
  EXPECT_EQ(restarted->state("analytics"), denied);
}

TEST_F(ConsentSync, WithoutARegionHeldTheRegionFails) {
  auto consent = sync.make();
  sync.script({answerTo("GET", "/auth/consents", json{{"status", 503}})});
  auto failed = sync.wait(consent->region());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().status, 503);
}

}  // namespace

// What makes the service act by itself.
namespace {

TEST(ConsentWatchers, AnotherProcesssWriteIsHeardWithoutArmingATimerBeforeEngaging) {
  Folder folder;
  Service service;
  service.storage = nullptr;
  auto deps = service.deps();
  deps.storage = std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder.path));
  auto consent = service.started(Consent::make(deps));
  ASSERT_FALSE(consent->engaged());
  Calls calls;
  std::mutex mutex;
  std::vector<std::string> heard;
  auto remove = consent->onChange([&](const std::string& key, std::optional<ConsentState> state) {
    {
      std::lock_guard guard(mutex);
      heard.push_back(key + (state == granted ? "=granted" : "=other"));
    }
    calls.handler()();
  });
  const auto id = deps.installation->id();
  auto writer = inChild([&] {
    Moment theirs{service.moment.now};
    auto settings = settingsOver(std::make_shared<DefaultsConsentStorage>(std::make_shared<DefaultsFile>(folder.path)), theirs,
                                 Installation::Origin::kept);
    settings.install = id;
    ConsentEngine other(std::move(settings));
    other.choose({{"analytics", granted}});
    return true;
  });
  ASSERT_TRUE(endedWell(writer));
  ASSERT_TRUE(calls.reach(1));
  {
    std::lock_guard guard(mutex);
    EXPECT_EQ(heard, std::vector<std::string>{"analytics=granted"});
  }
  EXPECT_TRUE(service.timers.empty());
  EXPECT_FALSE(consent->engaged());
}

TEST_F(ConsentSync, WakesDuringAPassFoldIntoOneMorePass) {
  std::function<void()> wakeAction;
  std::vector<std::string> journal;
  sync.wake = [&](std::function<void()> action) {
    wakeAction = std::move(action);
    return [&] { journal.push_back("wake stopped"); };
  };
  auto consent = sync.make(startingWith({}));
  sync.settle();
  ASSERT_TRUE(wakeAction);
  const int afterStart = sync.userAsked;  // engaging asked once, and its pass once
  EXPECT_EQ(afterStart, 2);
  // Three wakes while a pass runs: one more pass, not three.
  sync.whileAsked = [&] {
    sync.whileAsked = nullptr;
    wakeAction();
    wakeAction();
    wakeAction();
  };
  wakeAction();
  sync.settle();
  EXPECT_EQ(sync.userAsked, afterStart + 2);
  // A sync timer still pending when the service goes does nothing when it fires.
  consent->withEngine([](ConsentEngine&) {});
  sync.script({failure(503, "GET")});
  consent->withEngine([](ConsentEngine& engine) { engine.stale = true; });
  wakeAction();
  ASSERT_TRUE(sync.until([&] { return sync.pendingDelays().size() == 1; }));
  sync.settle();
  consent.reset();
  EXPECT_EQ(journal, std::vector<std::string>{"wake stopped"});
  sync.fireLast();
  sync.settle();
  wakeAction();  // held weakly: the service is gone
}

TEST_F(ConsentSync, TheFollowedTopicFollowsTheSignedInUserAndVersionsStartReads) {
  std::vector<std::string> journal;
  std::map<std::string, std::function<void(std::optional<long long>)>> callbacks;
  sync.follow = [&](std::string topic, std::function<void(std::optional<long long>)> version)
      -> Runtime::Task<ConsentWatch::Leave> {
    journal.push_back("follow " + topic);
    callbacks[topic] = std::move(version);
    co_return [&journal, topic]() -> Runtime::Task<void> {
      journal.push_back("leave " + topic);
      co_return;
    };
  };
  auto consent = sync.make(startingWith({}));
  sync.settle();
  auto reads = [&] {
    int count = 0;
    for (const auto& request : sync.requests()) count += request["method"] == "GET";
    return count;
  };
  sync.moment.user = "u1";
  sync.script({answerTo("POST", "/auth/consents/link", stateAnswer(json::array()))});
  consent->sessionChanged(AuthEvent::signedIn, "u1", false);
  sync.settle();
  sync.moment.user = "u2";
  sync.script({answerTo("POST", "/auth/consents/link", stateAnswer(json::array()))});
  consent->sessionChanged(AuthEvent::signedIn, "u2", false);
  sync.settle();
  EXPECT_EQ(journal, (std::vector<std::string>{"follow consents:abc:u1", "leave consents:abc:u1", "follow consents:abc:u2"}));
  const int before = reads();
  std::vector<json> answers(5, answerTo("GET", "/auth/consents", stateAnswer(json::array())));
  sync.script(answers);
  auto& announce = callbacks.at("consents:abc:u2");
  const struct {
    std::optional<long long> version;
    int reads;
  } notices[] = {{0, 1}, {3, 1}, {3, 0}, {2, 0}, {std::nullopt, 1}, {std::nullopt, 1}};
  int expected = before;
  for (const auto& notice : notices) {
    announce(notice.version);
    sync.settle();
    expected += notice.reads;
    EXPECT_EQ(reads(), expected) << (notice.version ? *notice.version : -1);
  }
  // The replaced user's callback does nothing.
  callbacks.at("consents:abc:u1")(99);
  sync.settle();
  EXPECT_EQ(reads(), expected);
  sync.moment.user.reset();
  consent->sessionChanged(AuthEvent::signedOut, std::nullopt, false);
  sync.settle();
  EXPECT_EQ(journal.back(), "leave consents:abc:u2");
}

// The frames the fake realtime server received of one event, as [join_ref, ref, topic, event, payload].
std::vector<json> framesOf(Testing::RealtimeServer& server, const std::string& event) {
  std::vector<json> frames;
  const auto received = server.command({{"cmd", "received"}});
  for (const auto& text : received["frames"]) {
    auto frame = json::parse(text.get<std::string>());
    if (frame.is_array() && frame.size() == 5 && frame[3] == event) frames.push_back(std::move(frame));
  }
  return frames;
}

TEST_F(ConsentSync, TheUsersTopicIsFollowedOverTheRealtimeSocket) {
  Testing::RealtimeServer server;
  if (!server.problem.empty()) GTEST_SKIP() << server.problem;
  Testing::Live live(server);
  sync.follow = consentFollowOver(live.socket);
  sync.executor = live.context.get_executor();
  auto gets = [&] {
    int count = 0;
    for (const auto& request : sync.requests()) count += request["method"] == "GET";
    return count;
  };
  // Signed in from the start: the first pass reads the user's state, and the user's topic is joined.
  sync.moment.user = "u1";
  sync.script({answerTo("GET", "/auth/consents", stateAnswer(json::array()))});
  auto consent = sync.make(startingWith({}));
  ASSERT_TRUE(live.until([&] { return framesOf(server, "phx_join").size() == 1 && gets() == 1; }));
  EXPECT_EQ(framesOf(server, "phx_join")[0][2], "realtime:consents:abc:u1");

  // The server announces a change: the service reads the user's state again and adopts it.
  sync.script({answerTo("GET", "/auth/consents", stateAnswer({choiceJSON("analytics", "granted", sync.moment.now - 10, "support")}))});
  auto announce = [&](json payload) {
    server.command({{"cmd", "send"},
                    {"frames", json::array({json::array({nullptr, nullptr, "realtime:consents:abc:u1", "broadcast",
                                                         {{"event", "changed"}, {"payload", std::move(payload)}}})})}});
  };
  announce({{"version", 4}});
  ASSERT_TRUE(live.until([&] { return consent->state("analytics") == granted; }));
  EXPECT_EQ(gets(), 2);
  // A version already seen reads nothing; a notice without one always reads.
  announce({{"version", 4}});
  live.settle(0.3);
  EXPECT_EQ(gets(), 2);
  sync.script({answerTo("GET", "/auth/consents", stateAnswer(json::array()))});
  announce(json::object());
  ASSERT_TRUE(live.until([&] { return gets() == 3; }));

  // Signing out leaves the topic.
  sync.moment.user.reset();
  consent->sessionChanged(AuthEvent::signedOut, std::nullopt, false);
  ASSERT_TRUE(live.until([&] { return framesOf(server, "phx_leave").size() == 1; }));
  EXPECT_EQ(framesOf(server, "phx_leave")[0][2], "realtime:consents:abc:u1");
  consent.reset();
}

}  // namespace

// The consent service of a real client against the test backend: the client's own transports,
// session manager and defaults file; tasks on the SDK's executor, in real time. Only the clock is
// the test's, so that choice times are known and retry timers fire when the test says.
namespace {

using nlohmann::json;

struct RealClient {
  Testing::TestBackend& backend;
  std::filesystem::path folder;
  // Kept across clients, as the user's keyring is across runs of the application.
  std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
  std::atomic<std::int64_t> now{1'700'000'000'000};
  struct Timer {
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::function<void()> action;
  };
  Locked<std::vector<Timer>> timers;

  std::shared_ptr<TandryClient> make() {
    auto configuration = TandryConfiguration::make(backend.base(), "td_abc123_c_0123", std::nullopt, {});
    EXPECT_TRUE(configuration);
    TandryClient::Wiring wiring;
    wiring.sessionStorage = TandryClient::SessionStorage::memory;
    wiring.secureItems = secure;
    wiring.retry = RetryPolicy::once();
    wiring.httpSession = HTTPSession::make({std::chrono::seconds(10), backend.caFile()});
    wiring.defaults = std::make_shared<DefaultsFile>(folder);
    wiring.consentClock = ConsentClock{[this] { return now.load(); },
                                       [this](std::int64_t, std::function<void()> action) {
                                         auto cancelled = std::make_shared<std::atomic<bool>>(false);
                                         timers.withLock([&](auto& list) { list.push_back({cancelled, std::move(action)}); });
                                         return std::function<void()>([cancelled] { *cancelled = true; });
                                       }};
    // The backend here has no realtime endpoint: topics are followed by no one.
    wiring.follow = [](std::string, std::function<void(std::optional<long long>)>) -> Runtime::Task<ConsentWatch::Leave> {
      co_return ConsentWatch::Leave([]() -> Runtime::Task<void> { co_return; });
    };
    return *TandryClient::make(*configuration, std::move(wiring));
  }
  // Timers armed and not cancelled, once the send loop has ended.
  std::size_t pendingTimers(const std::shared_ptr<TandryClient>& client) {
    if (client->consent()->withEngine([](ConsentEngine& engine) { return engine.sending; })) return 0;
    return timers.withLock([](const auto& list) {
      return static_cast<std::size_t>(std::ranges::count_if(list, [](const Timer& timer) { return !*timer.cancelled; }));
    });
  }
  void fireTimers() {
    auto due = timers.withLock([](auto& list) { return std::exchange(list, {}); });
    for (auto& timer : due)
      if (!*timer.cancelled) timer.action();
  }
  std::vector<json> requests(const std::string& method, const std::string& path) {
    std::vector<json> found;
    for (auto& request : backend.requests())
      if (request["method"] == method && request["target"].get<std::string>().starts_with(path)) found.push_back(request);
    return found;
  }
  static std::optional<Kept> stored(const std::shared_ptr<TandryClient>& client, const std::filesystem::path& folder) {
    const auto key = client->consent()->withEngine([](ConsentEngine& engine) { return engine.storeKey(); });
    client->consent()->settle();
    auto bytes = DefaultsFile(folder).data(key);
    if (!bytes) return std::nullopt;
    return Kept::decode(*bytes);
  }
};

// Waits by time (30 s at most) for the condition.
template <class Condition>
bool eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

json answerWith(std::string method, std::string path, json choices, bool sticky = false) {
  json answer = answerTo(std::move(method), std::move(path), stateAnswer(std::move(choices)));
  if (sticky) answer["sticky"] = true;
  return answer;
}

json unavailable(std::string method = "PUT", std::string path = "/auth/consents") {
  return {{"status", 503}, {"method", std::move(method)}, {"path", std::move(path)}, {"sticky", true}};
}

bool holdsToken(const json& request, const std::string& token) {
  for (const auto& name : {"Authorization", "DPoP", "X-Tandry-Installation-Secret"})
    if (Testing::TestBackend::header(request, name).find(token) != std::string::npos) return true;
  return false;
}

TEST(ConsentClient, ChoicesBeforeASignInAreLinkedToTheUserAndReadBack) {
  Testing::TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  Folder folder;
  RealClient rig{backend, folder.path};
  const std::int64_t chosen = rig.now;
  backend.answer(json::array({answerWith("PUT", "/auth/consents", {choiceJSON("analytics", "granted", chosen)})}));
  auto client = rig.make();
  auto consent = client->consent();
  ASSERT_TRUE(consent->set("analytics", granted));
  EXPECT_EQ(consent->state("analytics"), granted);
  ASSERT_TRUE(eventually([&] { return rig.requests("PUT", "/auth/consents").size() == 1; }));
  ASSERT_TRUE(eventually([&] { return RealClient::stored(client, folder.path)->unsent.empty(); }));

  // The user signs in: the installation's choices are linked to them, and the answer carries what
  // the backend holds for the user, also a choice made elsewhere.
  backend.answer(json::array({answerWith("POST", "/auth/consents/link",
                                         {choiceJSON("analytics", "granted", chosen),
                                          choiceJSON("ads_measurement", "denied", chosen - 5'000, "support")})}));
  const auto token = Testing::accessToken("u1", "a");
  Testing::runTask([&]() -> Runtime::Task<void> {
    TokenPair tokens{token, "refresh-a", 3600, std::nullopt};
    std::optional<JSONValue> record;
    auto started = co_await client->session()->start(tokens, record, AuthEvent::signedIn);
    EXPECT_TRUE(started);
  });
  // (While the user's own document is on its way every key answers denied.)
  ASSERT_TRUE(eventually([&] {
    auto stored = RealClient::stored(client, folder.path);
    return stored && stored->whose == "u1" && !stored->link;
  }));
  EXPECT_EQ(consent->state("ads_measurement"), denied);
  EXPECT_EQ(consent->state("analytics"), granted);
  auto region = Testing::run<std::expected<AuthAPI::ConsentRegion, TandryError>>([&] { return consent->region(); });
  ASSERT_TRUE(region);
  EXPECT_EQ(region->jurisdiction.rawValue, "gdpr");

  // The link went with the user's sign-in, the installation's id and its secret; the choice before
  // it with the installation's secret and no sign-in. Nothing else was asked of the backend.
  auto links = rig.requests("POST", "/auth/consents/link");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(json::parse(Testing::TestBackend::body(links[0]))["installation_id"], client->installation()->id());
  EXPECT_EQ(Testing::TestBackend::header(links[0], "X-Tandry-Installation-Secret"), client->installation()->secret());
  EXPECT_TRUE(holdsToken(links[0], token));
  auto choices = rig.requests("PUT", "/auth/consents");
  EXPECT_EQ(Testing::TestBackend::header(choices[0], "X-Tandry-Installation-Secret"), client->installation()->secret());
  EXPECT_FALSE(holdsToken(choices[0], token));
  EXPECT_TRUE(rig.requests("GET", "/auth/consents").empty());
  EXPECT_EQ(rig.requests("PUT", "/auth/consents").size(), 1u);
  // On disk: the user's document, with the link done.
  auto stored = RealClient::stored(client, folder.path);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->whose, "u1");
  EXPECT_EQ(stored->link, std::nullopt);
  EXPECT_EQ(stored->choices.at("ads_measurement").source, "support");
}

TEST(ConsentClient, ChoicesMadeWhileTheBackendIsDownGoOutOnceItAnswersAlsoAfterARestart) {
  Testing::TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  Folder folder;
  RealClient rig{backend, folder.path};
  backend.answer(json::array({unavailable()}));
  auto client = rig.make();
  const std::int64_t first = rig.now;
  ASSERT_TRUE(client->consent()->set("analytics", denied));
  ASSERT_TRUE(eventually([&] { return rig.pendingTimers(client) == 1; }));
  rig.now += 1'000;
  const std::int64_t second = rig.now;
  ASSERT_TRUE(client->consent()->set("performance", granted));
  ASSERT_TRUE(eventually([&] { return rig.requests("PUT", "/auth/consents").size() == 2; }));
  ASSERT_EQ(RealClient::stored(client, folder.path)->unsent.size(), 2u);

  // The backend answers again: the retry sends both choices in one batch.
  backend.command({{"cmd", "reset"}});
  backend.answer(json::array({answerWith("PUT", "/auth/consents",
                                         {choiceJSON("analytics", "denied", first), choiceJSON("performance", "granted", second)})}));
  ASSERT_TRUE(eventually([&] { return rig.pendingTimers(client) == 1; }));
  rig.fireTimers();
  ASSERT_TRUE(eventually([&] { return RealClient::stored(client, folder.path)->unsent.empty(); }));
  auto batches = sentChoices(backend.requests());
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].size(), 2u);

  // Down again, a choice is queued and the application quits with it unsent.
  backend.command({{"cmd", "reset"}});
  backend.answer(json::array({unavailable()}));
  rig.now += 1'000;
  const std::int64_t third = rig.now;
  ASSERT_TRUE(client->consent()->set("diagnostics", granted));
  ASSERT_TRUE(eventually([&] { return rig.requests("PUT", "/auth/consents").size() == 1 && rig.pendingTimers(client) == 1; }));
  auto queued = RealClient::stored(client, folder.path);
  ASSERT_EQ(queued->unsent.size(), 1u);
  EXPECT_EQ(queued->unsent[0].key, "diagnostics");
  std::weak_ptr<Consent> gone = client->consent();
  client.reset();
  ASSERT_TRUE(eventually([&] { return gone.expired(); }));
  rig.timers.withLock([](auto& list) { list.clear(); });

  // The next run sends it at once, with the backend back.
  backend.command({{"cmd", "reset"}});
  backend.answer(json::array({answerWith("PUT", "/auth/consents", {choiceJSON("diagnostics", "granted", third)})}));
  auto restarted = rig.make();
  ASSERT_TRUE(eventually([&] { return rig.requests("PUT", "/auth/consents").size() == 1; }));
  ASSERT_TRUE(eventually([&] { return RealClient::stored(restarted, folder.path)->unsent.empty(); }));
  batches = sentChoices(backend.requests());
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].size(), 1u);
  EXPECT_EQ(batches[0][0]["key"], "diagnostics");
  EXPECT_EQ(restarted->consent()->state("diagnostics"), granted);
  EXPECT_EQ(restarted->consent()->state("analytics"), denied);
  EXPECT_EQ(restarted->consent()->state("performance"), granted);
}

}  // namespace
