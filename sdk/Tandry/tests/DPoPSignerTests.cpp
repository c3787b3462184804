#include "Tandry/Proof/DPoPSigner.hpp"
#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>

using namespace Tandry;
using Tandry::Testing::runTask;

namespace {

class DPoPSignerTest : public ::testing::Test {
 protected:
  KeychainItem item() {
    return KeychainItem("dpop_key", KeychainPlace{},
                        "io.tandry.sdk.test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                        std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                        MacSigning::make(std::nullopt, {}, "signer-tests"), store);
  }
  static std::expected<DPoP::SigningKey, DPoPSigner::Problem> keyOf(DPoPSigner& signer) {
    std::expected<DPoP::SigningKey, DPoPSigner::Problem> key = std::unexpected(DPoPSigner::Problem(std::string()));
    runTask([&]() -> Runtime::Task<void> { key = co_await signer.key(); });
    return key;
  }
  std::optional<std::string> storedForm() {
    auto read = item().read();
    if (read.kind != KeychainRead::Kind::found) return std::nullopt;
    return read.data;
  }

  std::shared_ptr<MemorySecureStore> inner = std::make_shared<MemorySecureStore>();
  std::shared_ptr<InterceptingSecureStore> store = std::make_shared<InterceptingSecureStore>(inner);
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
  EXPECT_EQ(again->x, key->x);
  EXPECT_EQ(again->y, key->y);
  EXPECT_EQ(keyOf(first)->x, key->x) << "the key is cached";
}

TEST_F(DPoPSignerTest, AStoredFormThatCannotBeRestoredIsReplaced) {
  ASSERT_EQ(item().write(std::string("\x03", 1) + std::string(32, 'k')), 0);
  DPoPSigner signer(item());
  auto key = keyOf(signer);
  ASSERT_TRUE(key);
  auto stored = storedForm();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)[0], 0x02);
  EXPECT_EQ(DPoP::rebuildKey(*stored)->x, key->x);
}

TEST_F(DPoPSignerTest, ALockedStoreGivesNoKeyAndIsTriedAgain) {
  store->fail(SecureItemOperation::fetch, -25308);
  DPoPSigner signer(item());
  auto locked = keyOf(signer);
  ASSERT_FALSE(locked);
  EXPECT_EQ(std::get<KeychainUnreadable>(locked.error()).status, -25308);
  store->intercept(nullptr);
  EXPECT_TRUE(keyOf(signer));
}

TEST_F(DPoPSignerTest, AnUnusableStoreGivesOneKeyInMemoryForTheItem) {
  store->fail(SecureItemOperation::fetch, -34018);
  DPoPSigner one(item()), two(item());
  auto first = keyOf(one);
  auto second = keyOf(two);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->x, second->x);
  EXPECT_EQ(first->y, second->y);
}

TEST_F(DPoPSignerTest, AKeyAnotherProcessAddedFirstIsAdopted) {
  auto theirs = DPoP::mintSoftwareKey();
  ASSERT_TRUE(theirs);
  bool raced = false;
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
