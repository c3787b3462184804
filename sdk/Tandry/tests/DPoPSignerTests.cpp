/*
 * Checks how a signer comes by its key through a keychain item: it reads a stored one, mints and
 * stores one where none can be used, or keeps one in memory when the store is unusable. Items made
 * in one test lead to the same memory store behind an interceptor, so a key stored by one signer
 * can be read by the next, and a test can make chosen calls fail. The status of a failed read
 * decides the path: a locked store yields an error and is asked again later, while an unusable one
 * leads to the key in memory.
 */
#include "Tandry/Proof/DPoPSigner.hpp"
#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Secure/SecureItemStatus.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>

using namespace Tandry;
using Tandry::Testing::runTask;

namespace {

class DPoPSignerTest : public ::testing::Test {
 protected:
  // The fixture's address is part of the service name, so every call within a test names the same
  // entry. That is how a second signer finds the first one's key.
  KeychainItem item() {
    return KeychainItem("dpop_key", KeychainPlace{},
                        "io.tandry.sdk.test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                        std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                        MacSigning::make(std::nullopt, {}, "signer-tests"), store);
  }
  static std::expected<DPoP::SigningKey, DPoPSigner::Problem> keyOf(DPoPSigner& signer) {
    // Starts out as an error, so a run that never assigned it could not pass for a key.
    std::expected<DPoP::SigningKey, DPoPSigner::Problem> key = std::unexpected(DPoPSigner::Problem(std::string()));
    runTask([&]() -> Runtime::Task<void> { key = co_await signer.key(); });
    return key;
  }
  // Reads through the interceptor as well, so a failure set there also applies here. A refused
  // read and a missing item both come back as nullopt.
  std::optional<std::string> storedForm() {
    auto read = item().read();
    if (read.kind != KeychainRead::Kind::found) return std::nullopt;
    return read.data;
  }

  // Kept beside the interceptor so that a test can write to it directly, and declared first
  // because the interceptor is built on it.
  std::shared_ptr<MemorySecureStore> inner = std::make_shared<MemorySecureStore>();
  std::shared_ptr<InterceptingSecureStore> store = std::make_shared<InterceptingSecureStore>(inner);
};

// A keyring that refuses every call and says why in its own words, as the Secret Service does
// when the service has gone from the bus.
class RefusingKeyring final : public SecureItemStore {
 public:
  SecureItemFetch fetch(const SecureItemQuery&) override { return {SecureItemStatus::noAccessForItem, std::nullopt}; }
  std::int32_t add(const SecureItemQuery&, std::string_view, std::string_view) override {
    return SecureItemStatus::noAccessForItem;
  }
  std::int32_t update(const SecureItemQuery&, std::string_view, std::string_view) override {
    return SecureItemStatus::noAccessForItem;
  }
  std::int32_t remove(const SecureItemQuery&) override { return SecureItemStatus::noAccessForItem; }
  // Where a store offers such a text, the log carries it in place of the status number, as the two
  // cases of the log test show.
  std::optional<std::string> failure() const override {
    return "Secret Service: The name org.freedesktop.secrets was not provided by any .service files";
  }
};

}  // namespace

TEST_F(DPoPSignerTest, AMintedKeyIsStoredAndReadByTheNextSigner) {
  DPoPSigner first(item());
  auto key = keyOf(first);
  ASSERT_TRUE(key);
  auto stored = storedForm();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0], 0x02);
  DPoPSigner second(item());
  auto again = keyOf(second);
  ASSERT_TRUE(again);
  // Equal public coordinates show that the second signer rebuilt the stored key and did not mint
  // its own.
  EXPECT_EQ(again->x, key->x);
  EXPECT_EQ(again->y, key->y);
  EXPECT_EQ(keyOf(first)->x, key->x) << "the key is cached";
}

TEST_F(DPoPSignerTest, AStoredFormThatCannotBeRestoredIsReplaced) {
  // The length is right, 1 + 32 bytes, but the tag is 0x03 and not 0x02, so the rebuild refuses
  // it. The signer then mints a key and writes it over this one.
  ASSERT_EQ(item().write(std::string("\x03", 1) + std::string(32, 'k')), 0);
  DPoPSigner signer(item());
  auto key = keyOf(signer);
  ASSERT_TRUE(key);
  auto stored = storedForm();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0], 0x02);
  // The replacement has to be the key that was handed out. Otherwise the next start would sign
  // with a different one.
  EXPECT_EQ(DPoP::rebuildKey(*stored)->x, key->x);
}

TEST_F(DPoPSignerTest, ALockedStoreGivesNoKeyAndIsTriedAgain) {
  store->fail(SecureItemOperation::fetch, -25308);
  DPoPSigner signer(item());
  auto locked = keyOf(signer);
  ASSERT_FALSE(locked);
  EXPECT_EQ(std::get<KeychainUnreadable>(locked.error()).status, -25308);
  // Takes the failure away. The same signer now succeeds, so it kept neither the error nor a
  // substitute key from the first try.
  store->intercept(nullptr);
  EXPECT_TRUE(keyOf(signer));
}

TEST_F(DPoPSignerTest, AnUnusableStoreGivesOneKeyInMemoryForTheItem) {
  store->fail(SecureItemOperation::fetch, -34018);
  // The two signers share nothing but the item's name. The key in memory belongs to that name and
  // not to a signer, or one process would sign with two keys.
  DPoPSigner one(item()), two(item());
  auto first = keyOf(one);
  auto second = keyOf(two);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->x, second->x);
  EXPECT_EQ(first->y, second->y);
}

TEST_F(DPoPSignerTest, AnUnusableKeyringIsNamedInTheLogWithItsOwnWords) {
  const struct {
    std::shared_ptr<SecureItemStore> keyring;
    // Two messages joined by a bar: the failed read first, then the change to a key in memory.
    std::string logged;
  } cases[] = {
      {std::make_shared<RefusingKeyring>(),
       "keyring read of dpop_key failed (Secret Service: The name org.freedesktop.secrets was not provided by any "
       ".service files)|the keyring cannot be used (Secret Service: The name org.freedesktop.secrets was not "
       "provided by any .service files); this process signs with a key kept in memory"},
      {store,
       "keyring read of dpop_key failed (refused, status -25243)|the keyring cannot be used (refused, status "
       "-25243); this process signs with a key kept in memory"},
  };
  // Concerns only the second case, as the first brings its own keyring. That store has no words of
  // its own, so noAccessForItem is logged as status -25243.
  store->fail(SecureItemOperation::fetch, SecureItemStatus::noAccessForItem);
  for (const auto& c : cases) {
    std::string logged;
    auto previous = SystemLog::setSink([&](SystemLog::Level, std::string_view, std::string_view message) {
      logged += (logged.empty() ? "" : "|") + std::string(message);
    });
    auto unusable = item();
    unusable.store = c.keyring;
    DPoPSigner signer(unusable);
    EXPECT_TRUE(keyOf(signer));
    // The sink writes to this turn's string, so it is taken out before the string goes.
    SystemLog::setSink(std::move(previous));
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(DPoPSignerTest, AKeyAnotherProcessAddedFirstIsAdopted) {
  auto theirs = DPoP::mintSoftwareKey();
  ASSERT_TRUE(theirs);
  bool raced = false;
  // Plays the other process: just before the signer's first add, a foreign key is put into the
  // inner store. That add bypasses the interceptor and so does not come back here. Returning
  // nullopt lets the signer's own add go on, which finds the entry taken, and the signer has to
  // read and use what is there.
  store->intercept([&](SecureItemOperation operation, const SecureItemQuery& query) -> std::optional<std::int32_t> {
    if (operation == SecureItemOperation::add && !raced) {
      raced = true;
      inner->add(query, theirs->storedForm, "afterFirstUnlockThisDeviceOnly");
    }
    return std::nullopt;
  });
  DPoPSigner signer(item());
  auto key = keyOf(signer);
  ASSERT_TRUE(key);
  EXPECT_TRUE(raced);
  EXPECT_EQ(key->x, theirs->key.x);
}
