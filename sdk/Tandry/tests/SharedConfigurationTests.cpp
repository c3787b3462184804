/*
 * Sends a TandryConfiguration through a secure store and back: storeShared writes it and shared
 * reads it, both given the same signing and store. The tests watch two sides, the operations that
 * reach the store and the fields the reader gets back. One test bypasses the writer and puts raw
 * text into the item, to see which contents the reader turns down.
 */
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Configuration/TandryConfiguration.hpp"
#include "support/SecureStores.hpp"

#include <gmock/gmock.h>

using namespace Tandry;
using Op = SecureItemOperation;

namespace {

TandryConfiguration sharedConfiguration(std::optional<std::string> appGroup = std::nullopt) {
  // All flags are off, so a reader that reports allOn() cannot have taken its analytics from the
  // stored item.
  auto analytics = AnalyticsOptions{false, false, false, false, false, false, false, false};
  auto made = TandryConfiguration::make("https://abc.example", "td_abc_c_1", "ABCDE12345.shared",
                                        {{"media", *URL::parse("https://media.example")}}, "rp.example", std::nullopt,
                                        analytics, std::move(appGroup));
  return *made;
}

}  // namespace

// The shared item lives under the SDK's own service; each test keeps it apart through its own
// process facts (app name) so that items of different tests never meet.
class SharedConfigurationTest : public SecureStoreTest {
 protected:
  void SetUp() override {
    SecureStoreTest::SetUp();
    signing = MacSigning::make("ABCDE12345." + service, {}, service);
  }
  void share(const TandryConfiguration& made) { made.storeShared({made.keychainGroup, std::nullopt}, signing, store); }
  KeychainItem item() {
    return KeychainItem("configuration", {}, "io.tandry.sdk",
                        std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly), signing, store);
  }
  std::vector<Op> writes() {
    std::vector<Op> done;
    // Calls pile up until forgetCalls(), so a result covers everything since then. Fetches are
    // dropped because only changes to the item matter here.
    for (const auto& call : store->calls())
      if (call.operation != Op::fetch) done.push_back(call.operation);
    return done;
  }
  MacSigning signing;
};

TEST_P(SharedConfigurationTest, IsWrittenOnlyWhenItChanges) {
  share(sharedConfiguration());
  // With no item yet, the update finds nothing to change and an add follows.
  EXPECT_THAT(writes(), testing::ElementsAre(Op::update, Op::add));
  store->forgetCalls();
  share(sharedConfiguration());
  EXPECT_THAT(writes(), testing::IsEmpty());
  // The unchanged share recorded no write, so the list is still empty here. The item now exists
  // and one update is enough.
  share(sharedConfiguration("group.corvane"));
  EXPECT_THAT(writes(), testing::ElementsAre(Op::update));
  EXPECT_EQ(TandryConfiguration::shared(signing, store)->appGroup, "group.corvane");
}

TEST_P(SharedConfigurationTest, TheReaderGetsTheEssentialsAlone) {
  share(sharedConfiguration("group.corvane"));
  auto read = TandryConfiguration::shared(signing, store);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->url.absoluteString(), "https://abc.example");
  EXPECT_EQ(read->publishableKey, "td_abc_c_1");
  EXPECT_EQ(read->keychainGroup, "ABCDE12345.shared");
  EXPECT_EQ(read->appGroup, "group.corvane");
  EXPECT_EQ(read->analytics, AnalyticsOptions::allOn());
  // The media backend and the relying party were set by the writer, yet do not come back.
  EXPECT_TRUE(read->backends.empty());
  EXPECT_EQ(read->passkeyRelyingParty, std::nullopt);
  EXPECT_EQ(read->environmentInfo, std::nullopt);
}

TEST_P(SharedConfigurationTest, UnusableContentsGiveNoConfiguration) {
  const char* cases[] = {
      "not json",
      R"({"url": "http://abc.example", "publishableKey": "td_abc_c_1"})",
      R"({"url": "https://abc.example", "publishableKey": "td_abc_s_1"})",
      R"({"url": "https://a b", "publishableKey": "td_abc_c_1"})",
      R"({"url": "https://abc.example"})",
  };
  for (const char* contents : cases) {
    ASSERT_EQ(item().write(contents), 0);
    EXPECT_EQ(TandryConfiguration::shared(signing, store), std::nullopt) << contents;
  }
  share(sharedConfiguration());
  EXPECT_TRUE(TandryConfiguration::shared(signing, store));
  // Plain http was turned down for abc.example above but is accepted for the loopback address, and
  // the unknown field "extra" does no harm.
  ASSERT_EQ(item().write(R"({"url":"http://127.0.0.1:8080","publishableKey":"td_x_c","extra":1})"), 0);
  EXPECT_EQ(TandryConfiguration::shared(signing, store)->url.absoluteString(), "http://127.0.0.1:8080");
}

TEST_P(SharedConfigurationTest, AnUnsignedProcessWritesNothing) {
  // Without an application identifier the store is not touched at all. The check uses calls()
  // instead of writes(), so even a fetch would fail it.
  sharedConfiguration().storeShared({"ABCDE12345.shared", std::nullopt}, MacSigning::make(std::nullopt, {}, service), store);
  EXPECT_THAT(store->calls(), testing::IsEmpty());
}

TANDRY_ALL_STORES(SharedConfigurationTest);
