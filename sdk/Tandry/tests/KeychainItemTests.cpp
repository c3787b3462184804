#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Secure/KeychainUnreadable.hpp"
#include "Tandry/Secure/SecureItemStatus.hpp"
#include "Tandry/Secure/TandryKeychainItem.hpp"
#include "support/SecureStores.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>

using namespace Tandry;
using Op = SecureItemOperation;
using testing::ElementsAre;

namespace {

constexpr std::string_view shared = "ABCDE12345.studio.shared";
constexpr std::string_view ownGroup = "ABCDE12345.app.corvane";

MacSigning signedApp(std::set<std::string> groups = {std::string(shared)}) {
  return MacSigning::make(std::string(ownGroup), std::move(groups), "app.corvane");
}

std::string shellOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (auto count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    ::pclose(pipe);
  }
  return output;
}

}  // namespace

class KeychainItemTest : public SecureStoreTest {
 protected:
  KeychainItem item(KeychainPlace place = {std::string(shared), std::string(ownGroup)},
                    MacSigning signing = signedApp(),
                    std::string_view accessible = KeychainAccessible::afterFirstUnlockThisDeviceOnly) {
    return KeychainItem("session", std::move(place), service, std::string(accessible), std::move(signing), store);
  }
  SecureItemQuery under(std::string_view group) { return {service, "session", std::string(group)}; }
  std::vector<Op> operations() {
    std::vector<Op> done;
    for (const auto& call : store->calls()) done.push_back(call.operation);
    return done;
  }
};

TEST_P(KeychainItemTest, NeverWrittenIsMissingWithoutALogEntry) {
  auto keychainItem = item();
  EXPECT_EQ(keychainItem.read(), KeychainRead::missing());
  EXPECT_EQ(TandryKeychainItem{keychainItem}.read().kind, TandryKeychainItem::Read::missing);
  EXPECT_TRUE(log.empty());
}

TEST_P(KeychainItemTest, AnItemKeptUnderTheOwnGroupMovesIntoTheSharedOne) {
  ASSERT_EQ(inner->add(under(ownGroup), "kept", "afterFirstUnlockThisDeviceOnly"), 0);
  auto keychainItem = item(KeychainPlace{std::string(shared), std::string(ownGroup)}, signedApp({std::string(shared)}));
  EXPECT_EQ(keychainItem.read(), KeychainRead::found("kept"));
  EXPECT_EQ(inner->fetch(under(shared)).data, "kept");
  EXPECT_EQ(inner->fetch(under(ownGroup)).status, SecureItemStatus::notFound);
}

TEST_P(KeychainItemTest, AMoveWhoseCopyFailsLeavesTheItemUnderTheOwnGroup) {
  ASSERT_EQ(inner->add(under(ownGroup), "kept", "afterFirstUnlockThisDeviceOnly"), 0);
  store->intercept([](Op operation, const SecureItemQuery&) -> std::optional<std::int32_t> {
    if (operation == Op::add) return SecureItemStatus::missingEntitlement;
    return std::nullopt;
  });
  EXPECT_EQ(item().read(), KeychainRead::found("kept"));
  EXPECT_EQ(inner->fetch(under(ownGroup)).data, "kept");
  EXPECT_EQ(inner->fetch(under(shared)).status, SecureItemStatus::notFound);
  EXPECT_THAT(log, ElementsAre("keychain error: keyring write of session failed (the item's group is not this program's, status -34018)"));
}

TEST_P(KeychainItemTest, NoSecondFetchWhereTheOwnGroupCannotHoldIt) {
  struct Case {
    const char* name;
    KeychainPlace place;
    MacSigning signing;
  };
  const Case cases[] = {
      {"own is the chosen group", {std::string(shared), std::string(shared)}, signedApp()},
      {"own is not among the groups", {std::string(shared), "ZZZZZ99999.other"}, signedApp()},
      {"no own group", {std::string(shared), std::nullopt}, signedApp()},
  };
  for (const auto& c : cases) {
    store->forgetCalls();
    EXPECT_EQ(item(c.place, c.signing).read(), KeychainRead::missing()) << c.name;
    EXPECT_THAT(operations(), ElementsAre(Op::fetch)) << c.name;
  }
}

TEST_P(KeychainItemTest, WriteAddsThenReplacesDataAndAccessibility) {
  EXPECT_EQ(item().write("first"), 0);
  EXPECT_EQ(item(KeychainPlace{std::string(shared), std::nullopt}, signedApp(),
                 KeychainAccessible::whenUnlockedThisDeviceOnly)
                .write("second"),
            0);
  EXPECT_EQ(item().read(), KeychainRead::found("second"));
  if (GetParam() == StoreKind::memory) {
    auto stored = std::static_pointer_cast<MemorySecureStore>(inner)->item(under(shared));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessible, KeychainAccessible::whenUnlockedThisDeviceOnly);
  } else {
    // What the desktop's own tool sees: one item, labelled, with the new accessibility.
    auto listed = shellOutput("secret-tool search --all service " + service + " 2>&1");
    EXPECT_THAT(listed, testing::HasSubstr("label = " + service + " / session"));
    EXPECT_THAT(listed, testing::HasSubstr("attribute.accessible = whenUnlockedThisDeviceOnly"));
    EXPECT_THAT(listed, testing::HasSubstr("attribute.group = " + std::string(shared)));
    EXPECT_THAT(listed, testing::HasSubstr("secret = second"));
    EXPECT_THAT(listed, testing::Not(testing::HasSubstr("secret = first")));
  }
}

TEST_P(KeychainItemTest, AWriterThatLosesTheAddUpdatesOnceMore) {
  auto other = anotherConnection();
  bool raced = false;
  store->intercept([&](Op operation, const SecureItemQuery& query) -> std::optional<std::int32_t> {
    if (operation == Op::add && !raced) {
      raced = true;
      other->add(query, "theirs", "afterFirstUnlockThisDeviceOnly");
    }
    return std::nullopt;
  });
  EXPECT_EQ(item().write("ours"), 0);
  EXPECT_THAT(operations(), ElementsAre(Op::update, Op::add, Op::update));
  EXPECT_EQ(item().read(), KeychainRead::found("ours"));
}

TEST_P(KeychainItemTest, AddKeepsWhatIsThere) {
  EXPECT_EQ(item().add("first"), KeychainRead::found("first"));
  EXPECT_EQ(item().add("second"), KeychainRead::found("first"));
}

TEST_P(KeychainItemTest, DeleteOfAnAbsentItemSucceeds) {
  EXPECT_TRUE(item().remove());
  EXPECT_TRUE(TandryKeychainItem{item()}.remove());
  ASSERT_EQ(item().write("data"), 0);
  EXPECT_TRUE(TandryKeychainItem{item()}.remove());
  EXPECT_EQ(item().read(), KeychainRead::missing());
  EXPECT_TRUE(log.empty());
}

TEST_P(KeychainItemTest, AnApplicationIdentifierWithoutGroupsIsTheGroupOfEveryItem) {
  auto signing = MacSigning::make(std::string(ownGroup), {}, "app.corvane");
  auto keychainItem = item(KeychainPlace{std::string(shared), std::nullopt}, signing);
  EXPECT_EQ(keychainItem.accessGroup(), ownGroup);
  ASSERT_EQ(keychainItem.write("data"), 0);
  EXPECT_EQ(inner->fetch(under(ownGroup)).data, "data");
}

TEST_P(KeychainItemTest, AnUnsignedProcessKeepsItsItemUnderItsOwnService) {
  auto signing = MacSigning::make(std::nullopt, {std::string(shared)}, "app.corvane");
  auto keychainItem = item(KeychainPlace{std::string(shared), std::string(ownGroup)}, signing);
  EXPECT_EQ(keychainItem.accessGroup(), std::nullopt);
  ASSERT_EQ(keychainItem.write("data"), 0);
  EXPECT_EQ(inner->fetch({service + " (app.corvane)", "session", std::nullopt}).data, "data");
  EXPECT_EQ(inner->fetch(under(shared)).status, SecureItemStatus::notFound);
}

TEST_P(KeychainItemTest, FailuresAreStatusesLoggedOnce) {
  ASSERT_EQ(item().write("data"), 0);
  store->intercept([](Op, const SecureItemQuery&) -> std::optional<std::int32_t> {
    return SecureItemStatus::interactionNotAllowed;
  });
  EXPECT_EQ(item().read(), KeychainRead::failed(SecureItemStatus::interactionNotAllowed));
  EXPECT_EQ(TandryKeychainItem{item()}.read().kind, TandryKeychainItem::Read::unreadable);
  EXPECT_EQ(item().write("new"), SecureItemStatus::interactionNotAllowed);
  EXPECT_EQ(item().add("new"), KeychainRead::failed(SecureItemStatus::interactionNotAllowed));
  EXPECT_FALSE(item().remove());
  EXPECT_FALSE(TandryKeychainItem{item()}.write("new"));
  EXPECT_THAT(log, ElementsAre("keychain error: keyring read of session failed (locked, status -25308)",
                               "keychain error: keyring read of session failed (locked, status -25308)",
                               "keychain error: keyring write of session failed (locked, status -25308)",
                               "keychain error: keyring add of session failed (locked, status -25308)",
                               "keychain error: keyring delete of session failed (locked, status -25308)",
                               "keychain error: keyring write of session failed (locked, status -25308)"));
}

TANDRY_ALL_STORES(KeychainItemTest);

TEST(KeychainUnreadable, SaysTheStatus) {
  EXPECT_EQ(KeychainUnreadable{-25308}.description(), "the keyring cannot be read now (locked, status -25308)");
}
