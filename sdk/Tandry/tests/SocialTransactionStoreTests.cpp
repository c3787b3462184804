/*
 * Checks how unfinished social sign-ins are kept between their start and their completion, in a
 * store over one keychain item and in one held in memory. Most tests run the keychain store over a
 * fake slot that holds the item's bytes, so they can seed the bytes, make reads or writes fail,
 * and look at what was left behind. The store keeps its records as one JSON array, and each take,
 * save or removal reads that array and then rewrites or deletes the item as a whole. Time comes
 * from a clock the tests set, since a record's age decides whether it is handed out. The last test
 * goes through a real item.
 */
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/SignIn/KeychainSocialTransactions.hpp"
#include "Tandry/SignIn/MemorySocialTransactions.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "support/SecureStores.hpp"

#include <gtest/gtest.h>

namespace Tandry {
namespace {

// One item held in memory, whose read, write and delete can be made to fail.
class FakeSlot final : public KeychainSlot {
 public:
  // Mutable because the slot's operations are const, while the fake has to record what they did
  // and the tests change its state between calls.
  mutable std::optional<std::string> data;
  mutable bool unreadable = false;
  mutable bool writeFails = false;
  mutable int writes = 0;
  mutable int deletes = 0;
  // The unreadable flag wins over the data, which stays in place behind it. A test can therefore
  // clear the flag later and see what the store did to an item it could not read.
  KeychainRead read() const override {
    if (unreadable) return KeychainRead::failed(-25308);
    return data ? KeychainRead::found(*data) : KeychainRead::missing();
  }
  // Attempts are counted before the failure is decided, so a refused write also raises the count.
  // A refused write leaves the old bytes untouched, which lets a test tell "not written" from
  // "written as empty".
  std::int32_t write(std::string_view bytes) const override {
    ++writes;
    if (writeFails) return -25243;
    data = std::string(bytes);
    return 0;
  }
  // Succeeds with or without data, and also while the item is unreadable, since deleting needs no
  // read.
  bool remove() const override {
    ++deletes;
    data.reset();
    return true;
  }
  // Reads the bytes directly and not through read(), so it works even while the slot is set to be
  // unreadable. The ids come in stored order. Bytes that are not JSON make the parse throw, so
  // call it only after a write that should have succeeded.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    if (!data) return out;
    for (const auto& entry : nlohmann::json::parse(*data)) out.push_back(entry["id"]);
    return out;
  }
};

constexpr double start = 2'000'000'000;

// The completion carries an identity token and leaves its other fields unset. Tests vary the id,
// the time and, where matching matters, the provider or scope.
SocialTransaction record(std::string id, double savedAt, std::string provider = "google",
                         std::string scope = "https://demo.tandry.dev") {
  return {std::move(id), std::move(scope), std::move(provider), Date{savedAt}, "verifier", {"id-token", {}, {}}};
}

class KeychainSocialTransactionsTest : public testing::Test {
 protected:
  // The slot and the clock value must stay declared before the store: members are initialised in
  // declaration order, and the store's initialiser uses the slot. The clock lambda reads the
  // fixture's value at each call, so a test moves time by assigning to it.
  std::shared_ptr<FakeSlot> slot = std::make_shared<FakeSlot>();
  double now = start;
  KeychainSocialTransactions store{slot, [this] { return Date{now}; }};
};

TEST_F(KeychainSocialTransactionsTest, SavingAnIdAgainKeepsOneEntryAtTheEnd) {
  ASSERT_TRUE(store.save(record("a", now)));
  ASSERT_TRUE(store.save(record("b", now)));
  // The second save of "a" takes out the first entry and appends the new one: a, b becomes b, a.
  // Without the removal the list would hold a, b, a.
  ASSERT_TRUE(store.save(record("a", now)));
  EXPECT_EQ(slot->ids(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(KeychainSocialTransactionsTest, WritesTheRecordsJSONForm) {
  // The stored time counts from 978307200 seconds after 1970, so 978307210.5 is written as 10.5.
  // The half second shows that fractions survive.
  SocialTransaction kept = record("t1", 978307200 + 10.5);
  kept.completion.familyName = "Lovelace";
  // Moves the clock to the record's own time. At the default clock the record would be about a
  // billion seconds old, and the last check would find it stale.
  now = kept.savedAt.secondsSince1970;
  ASSERT_TRUE(store.save(kept));
  auto stored = nlohmann::json::parse(*slot->data);
  // Compared as parsed JSON, so key order and spacing do not matter. Unset completion fields must
  // be left out entirely: a null in their place would make the two differ.
  EXPECT_EQ(stored, nlohmann::json::parse(R"([{"id":"t1","scope":"https://demo.tandry.dev","provider":"google",
      "savedAt":10.5,"completionVerifier":"verifier","completion":{"idToken":"id-token","familyName":"Lovelace"}}])"));
  EXPECT_EQ(store.transaction("https://demo.tandry.dev", "google"), kept);
}

TEST_F(KeychainSocialTransactionsTest, HandsOutOnlyFreshRecordsAndDropsStaleOnes) {
  struct Case {
    double age;
    bool handedOut;
  };
  // Both ends of the accepted range: an age from -60 up to but not including 600 seconds is handed
  // out. A negative age is a record saved ahead of the clock, so a clock set back by up to a
  // minute is tolerated and one second more is not.
  for (Case c : {Case{599, true}, Case{600, false}, Case{-60, true}, Case{-61, false}}) {
    slot->data.reset();
    // Seeded straight into the slot, so the record reaches the store at the given age without
    // passing through save().
    slot->data = nlohmann::json::array({nlohmann::json(record("kept", now - c.age))}).dump();
    auto found = store.transaction("https://demo.tandry.dev", "google");
    EXPECT_EQ(found.has_value(), c.handedOut) << c.age;
    EXPECT_FALSE(slot->data) << "the item is emptied either way, age " << c.age;
  }
}

TEST_F(KeychainSocialTransactionsTest, NewestOfScopeAndProviderIsTakenAndOnlyIt) {
  store.save(record("older", now - 100));
  store.save(record("newer", now - 10));
  // Same time as "newer" but saved after it. On equal times the earlier entry in the list wins, so
  // this one stays.
  store.save(record("tie", now - 10));
  store.save(record("apple", now, "apple"));
  store.save(record("elsewhere", now, "google", "https://other.tandry.dev"));
  EXPECT_EQ(store.transaction("https://demo.tandry.dev", "google")->id, "newer");
  // A take removes the one record it hands out. The older match and the records of another
  // provider or scope keep their places and order.
  EXPECT_EQ(slot->ids(), (std::vector<std::string>{"older", "tie", "apple", "elsewhere"}));
  // Provider and scope are matched exactly, letter case included, although "older" and "tie" would
  // still match the right spelling.
  EXPECT_FALSE(store.transaction("https://demo.tandry.dev", "Google"));
  EXPECT_FALSE(store.transaction("https://DEMO.tandry.dev", "google"));
}

TEST_F(KeychainSocialTransactionsTest, FailedWriteInsideTakeAnswersNoneAndKeepsTheRecord) {
  store.save(record("a", now));
  // A second record keeps the list from becoming empty on the take, so the take has to write the
  // shorter list and runs into the failing write instead of deleting the item.
  store.save(record("b", now, "apple"));
  slot->writeFails = true;
  // A record is handed out only once its removal has been stored. Otherwise the same sign-in could
  // be taken again from the item that still holds it.
  EXPECT_FALSE(store.transaction("https://demo.tandry.dev", "google"));
  EXPECT_EQ(slot->ids(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(store.save(record("c", now)));
}

TEST_F(KeychainSocialTransactionsTest, RemovingTheLastRecordDeletesTheItem) {
  store.save(record("a", now));
  store.remove("unknown");
  EXPECT_EQ(slot->ids(), (std::vector<std::string>{"a"}));
  store.remove("a");
  EXPECT_FALSE(slot->data);
  EXPECT_GE(slot->deletes, 1);
  store.save(record("a", now));
  // Clears the count from the saves, so the next check sees the writes of this one removal alone.
  slot->writes = 0;
  store.remove("other");
  EXPECT_EQ(slot->writes, 1) << "the same list is written again";
}

TEST_F(KeychainSocialTransactionsTest, UndecodableContentsCountAsEmpty) {
  // Valid JSON, but the entry lacks the fields a record needs, so the list does not decode.
  slot->data = R"([{"id":"a"}])";
  EXPECT_FALSE(store.transaction("https://demo.tandry.dev", "google"));
  EXPECT_EQ(slot->data, R"([{"id":"a"}])") << "nothing was dropped, so nothing is written";
  // The undecodable list counts as empty, and a removal that ends with an empty list deletes the
  // item, whatever bytes it held.
  store.remove("a");
  EXPECT_FALSE(slot->data);
  slot->data = "not json";
  ASSERT_TRUE(store.save(record("b", now)));
  EXPECT_EQ(slot->ids(), (std::vector<std::string>{"b"}));
}

TEST_F(KeychainSocialTransactionsTest, UnreadableItem) {
  std::vector<std::string> log;
  // The sink is shared by the whole process and this one refers to a local vector, so the previous
  // sink must be put back before the test returns.
  auto previous = SystemLog::setSink([&](SystemLog::Level, std::string_view category, std::string_view message) {
    log.push_back(std::string(category) + ": " + std::string(message));
  });
  slot->data = nlohmann::json::array({nlohmann::json(record("old", now))}).dump();
  slot->unreadable = true;
  EXPECT_FALSE(store.transaction("https://demo.tandry.dev", "google"));
  // Saving goes ahead over an item that cannot be read. The old record cannot be merged in, so it
  // is lost, and the save still reports success.
  ASSERT_TRUE(store.save(record("new", now)));
  slot->unreadable = false;
  EXPECT_EQ(slot->ids(), (std::vector<std::string>{"new"})) << "overwritten by the new record alone";
  slot->unreadable = true;
  store.remove("new");
  SystemLog::setSink(std::move(previous));
  EXPECT_FALSE(slot->data);
  // Three calls met the unreadable item, but the log holds a single line.
  EXPECT_EQ(log, (std::vector<std::string>{"auth: the kept sign-ins cannot be read; they are dropped"}));
}

TEST(MemorySocialTransactions, KeepsStaleRecordsButNeverHandsThemOut) {
  double now = start;
  MemorySocialTransactions store([&] { return Date{now}; });
  // Two minutes ahead of the clock, yet handed out below: the memory store does not apply the
  // keychain store's limit of one minute.
  store.save(record("future", now + 120));
  // At exactly 600 seconds this one is stale, while the next at 599 is fresh, the same upper limit
  // as in the keychain store.
  store.save(record("stale", now - 600));
  store.save(record("fresh", now - 599));
  EXPECT_EQ(store.transaction("https://demo.tandry.dev", "google")->id, "future");
  EXPECT_EQ(store.transaction("https://demo.tandry.dev", "google")->id, "fresh");
  EXPECT_FALSE(store.transaction("https://demo.tandry.dev", "google"));
  now -= 10;  // the clock going back makes the stale one fresh again: it was kept
  EXPECT_EQ(store.transaction("https://demo.tandry.dev", "google")->id, "stale");
}

// The record through the real item: its identity in the store and a round trip.
class SocialTransactionItemTest : public SecureStoreTest {};

TEST_P(SocialTransactionItemTest, LivesInItsOwnItem) {
  // A parameter whose store is not available here leaves the pointer null, and the test then
  // passes without checking anything.
  if (!store) return;
  auto signing = MacSigning::make("TEAM.app.corvane.mac", {}, "corvane");
  KeychainItem item = KeychainSocialTransactions::make({}, signing, store);
  EXPECT_EQ(item.account, "social_transactions");
  EXPECT_EQ(item.service, "io.tandry.sdk.oauth-transactions");
  EXPECT_EQ(item.accessible, KeychainAccessible::whenUnlockedThisDeviceOnly);
  item.service = service;  // a service of this test's own, so runs never meet
  auto slot = std::make_shared<KeychainItem>(item);
  KeychainSocialTransactions kept(slot, [] { return Date{start}; });
  ASSERT_TRUE(kept.save(record("t1", start)));
  // A second store over the same slot, with a clock one second later, so the record has to come
  // back from the item and not from the first store's memory.
  KeychainSocialTransactions again(slot, [] { return Date{start + 1}; });
  EXPECT_EQ(again.transaction("https://demo.tandry.dev", "google"), record("t1", start));
  // Taking the last record deletes the item instead of leaving an empty list in it.
  EXPECT_EQ(slot->read().kind, KeychainRead::Kind::missing);
}

TANDRY_ALL_STORES(SocialTransactionItemTest);

}  // namespace
}  // namespace Tandry
