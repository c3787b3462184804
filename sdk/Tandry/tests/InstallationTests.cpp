/*
 * Checks where an installation's identity comes from: made and stored on a first run, kept on
 * later ones, or temporary when the store cannot be read or written. The fixture builds a keychain
 * item over a store that can be told to fail or be intercepted, hands it to an Installation with a
 * predictable random source, and reads the store's call list to see what was written. Failures and
 * hooks are set before the installation under test is built. The last test needs a real Secret
 * Service without a keyring and is skipped elsewhere.
 */
#include "Tandry/Proof/DPoPSigner.hpp"
#include "Tandry/Secure/Installation.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Secure/SecureItemStatus.hpp"
#include "support/RunTask.hpp"
#include "support/SecureStores.hpp"

#include <gmock/gmock.h>

#include <thread>

using namespace Tandry;
using Op = SecureItemOperation;
using Origin = Installation::Origin;

namespace {

// Each secret drawn differs from the last: bytes n, n+1, ... for the n-th draw.
class CountingRandom final : public Runtime::RandomSource {
 public:
  // The first draw starts at byte 0, the second at 100, the third at 200. The cast wraps at 256,
  // so a fourth starts at 300 - 256 = 44.
  void fill(unsigned char* bytes, std::size_t count) override {
    for (std::size_t index = 0; index < count; ++index) bytes[index] = static_cast<unsigned char>(start_ + index);
    start_ += 100;
  }

 private:
  unsigned start_ = 0;
};

// What an installation must hold after one draw from a new CountingRandom. It is 43 characters
// long, the length a usable secret has here.
constexpr std::string_view firstSecret = "AAOUQcKWAjlOICtPVF3QEyQEBmHSUZHGCWpkAhzeDp3";

}  // namespace

class InstallationTest : public SecureStoreTest {
 protected:
  // Every call makes a new item with the same name and service, so separate items over one store
  // meet at the same kept value. Pass another connection to stand for a second process.
  std::shared_ptr<KeychainItem> item(std::shared_ptr<SecureItemStore> over = nullptr) {
    return std::make_shared<KeychainItem>(
        "installation-id", KeychainPlace{}, service, std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
        MacSigning::make("ABCDE12345.app.corvane", {}, "app.corvane"), over ? over : store);
  }
  // The random source is new each time, so two of these installations would draw the same secret.
  // Compare origins, not just secrets, to tell a kept value from one drawn again.
  Installation installation(std::shared_ptr<SecureItemStore> over = nullptr) {
    return Installation(item(std::move(over)), std::make_shared<CountingRandom>());
  }
  // Anything but a fetch counts as a write, in call order, including attempts that the store was
  // told to fail.
  std::vector<Op> writes() {
    std::vector<Op> done;
    for (const auto& call : store->calls())
      if (call.operation != Op::fetch) done.push_back(call.operation);
    return done;
  }
};

TEST_P(InstallationTest, AFirstRunMakesTheIdentityAndTheNextKeepsIt) {
  auto first = installation();
  EXPECT_EQ(first.origin(), Origin::made);
  EXPECT_EQ(first.secret(), firstSecret);
  EXPECT_EQ(first.id(), Installation::idOf(firstSecret));
  EXPECT_EQ(first.id().size(), 22u);
  auto second = installation();
  EXPECT_EQ(second.id(), first.id());
  EXPECT_EQ(second.secret(), first.secret());
  // This is the check that proves storage was used: a second draw from a fresh source would give
  // the same secret and id as well.
  EXPECT_EQ(second.origin(), Origin::kept);
}

TEST_P(InstallationTest, ADamagedKeptValueIsReplaced) {
  // Only the first case has a wrong length. The others swap one character and stay at 43, so a
  // length check alone would let them through.
  const std::string cases[] = {
      std::string(firstSecret) + "A",                // 44 characters
      std::string(firstSecret.substr(0, 42)) + "=",  // padding
      "+" + std::string(firstSecret.substr(1)),      // standard alphabet
      "/" + std::string(firstSecret.substr(1)),
      std::string(firstSecret.substr(0, 42)) + "\xC3",  // not text
  };
  for (const auto& kept : cases) {
    ASSERT_EQ(item()->write(kept), 0);
    auto replaced = installation();
    EXPECT_EQ(replaced.origin(), Origin::made) << kept;
    EXPECT_EQ(replaced.secret(), firstSecret) << kept;
    // Read through a new item, so the replacement must have reached the store and not just the
    // installation's memory.
    EXPECT_EQ(item()->read(), KeychainRead::found(std::string(firstSecret))) << kept;

    // The damaged value goes back before the failure is set, since this write goes over an
    // existing value and must itself succeed.
    ASSERT_EQ(item()->write(kept), 0);
    store->fail(Op::update, SecureItemStatus::noAccessForItem);
    EXPECT_EQ(installation().origin(), Origin::temporary) << kept;
    // Lifts the failure, or the write that opens the next round could be refused.
    store->intercept(nullptr);
  }
}

TEST_P(InstallationTest, AStoreThatCannotBeReadGivesATemporaryIdentityAndWritesNothing) {
  // A failed fetch does not say that nothing is kept. Writing now could replace a good identity
  // that is merely out of reach for the moment.
  store->fail(Op::fetch, SecureItemStatus::interactionNotAllowed);
  // System randomness is needed here: with CountingRandom both installations would draw
  // firstSecret and the ids compared at the end would be equal.
  Installation locked(item(), Runtime::systemRandom());
  EXPECT_EQ(locked.origin(), Origin::temporary);
  EXPECT_TRUE(Installation::isUsableSecret(locked.secret()));
  EXPECT_THAT(writes(), testing::IsEmpty());

  store->intercept(nullptr);
  Installation later(item(), Runtime::systemRandom());
  // Made rather than kept shows that the temporary identity left nothing behind in the store.
  EXPECT_EQ(later.origin(), Origin::made);
  EXPECT_NE(later.id(), locked.id());
}

TEST_P(InstallationTest, AnAddThatFailsGivesATemporaryIdentity) {
  // With an empty store the new secret is stored by an add, so refusing the add leaves it in
  // memory only.
  store->fail(Op::add, SecureItemStatus::missingEntitlement);
  EXPECT_EQ(installation().origin(), Origin::temporary);
}

TEST_P(InstallationTest, AnotherProcessAddingFirstWins) {
  auto other = anotherConnection();
  // The hook slips the other process's add in just before ours. Returning nullopt lets our own add
  // go ahead, find the item already there, and give way to the value that won.
  store->intercept([&](Op operation, const SecureItemQuery& query) -> std::optional<std::int32_t> {
    if (operation == Op::add)
      other->add(query, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "afterFirstUnlockThisDeviceOnly");
    return std::nullopt;
  });
  auto late = installation();
  EXPECT_EQ(late.origin(), Origin::kept);
  EXPECT_EQ(late.secret(), "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
}

TEST_P(InstallationTest, TwoStartingTogetherAgreeOnOneSecret) {
  // Two connections, as two processes have; each draws its own secret.
  Installation one(item(), Runtime::systemRandom());
  // Both draw from system randomness, so equal secrets can only mean that one side dropped its own
  // draw for the stored one.
  Installation two(item(anotherConnection()), Runtime::systemRandom());
  std::string secrets[2];
  Origin origins[2];
  // Each thread fills its own array slots, so no lock is needed; the joins come before the slots
  // are read.
  std::thread first([&] { secrets[0] = one.secret(), origins[0] = one.origin(); });
  std::thread second([&] { secrets[1] = two.secret(), origins[1] = two.origin(); });
  first.join();
  second.join();
  EXPECT_EQ(secrets[0], secrets[1]);
  // Either thread may win the race, hence the unordered match, but exactly one may claim to have
  // made the secret.
  EXPECT_THAT(origins, testing::UnorderedElementsAre(Origin::made, Origin::kept));
}

TEST_P(InstallationTest, ConcurrentFirstReadersShareOneResolution) {
  auto shared = installation();
  std::vector<std::thread> readers;
  // Sized before the threads start, so the strings never move while they are being written.
  std::vector<std::string> ids(8);
  for (std::size_t index = 0; index < ids.size(); ++index)
    readers.emplace_back([&, index] { ids[index] = shared.id(); });
  for (auto& reader : readers) reader.join();
  EXPECT_THAT(ids, testing::Each(Installation::idOf(firstSecret)));
  EXPECT_EQ(shared.origin(), Origin::made);
  // A single add and no update: eight readers of one object must not store eight times.
  EXPECT_THAT(writes(), testing::ElementsAre(Op::add));
}

TANDRY_ALL_STORES(InstallationTest);

// Pins the derivation to a fixed pair. The secret is what is stored and the id is computed from
// it, so a changed derivation would give existing installations new ids.
TEST(Installation, TheIdDependsOnlyOnTheSecretsText) {
  EXPECT_EQ(Installation::idOf("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234"), "Oj-J32qO6ZLiC6Rh4VMbQg");
}

// A desktop where no keyring was ever made: storing the identity asks no one to make one (the
// service would wait on that prompt), and the identity lives in this process's memory. The log
// says so once, as a note rather than an error, whatever else fails to be kept; the device's
// proof key, which cannot be kept either, is held in memory.
TEST(NoDefaultKeyring, TheIdentityAndProofKeyAreTemporaryAndNoPromptIsWaitedOn) {
  if (!std::getenv("TANDRY_NO_DEFAULT_KEYRING")) GTEST_SKIP() << "runs under a Secret Service without a keyring";
  if (const char* reason = std::getenv("TANDRY_NO_SECRET_SERVICE")) GTEST_SKIP() << "no Secret Service: " << reason;
  std::vector<std::string> log;
  // The sink refers to the local log, so the previous sink is put back before the test ends.
  auto previous = Tandry::SystemLog::setSink(
      [&](Tandry::SystemLog::Level level, std::string_view, std::string_view message) {
        log.emplace_back((level == Tandry::SystemLog::Level::error ? "error: " : "note: ") + std::string(message));
      });
  auto opened = SecretServiceStore::open();
  ASSERT_TRUE(opened) << opened.error();
  auto item = std::make_shared<KeychainItem>(
      "installation-id", KeychainPlace{}, "io.tandry.test.no-keyring",
      std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
      MacSigning::make("ABCDE12345.app.corvane", {}, "app.corvane"), *opened);
  Installation installation(item);
  EXPECT_EQ(installation.origin(), Origin::temporary);
  EXPECT_TRUE(Installation::isUsableSecret(installation.secret()));
  // The add must come back with a status at once instead of waiting for someone to answer a
  // prompt.
  EXPECT_EQ((*opened)->add({"io.tandry.test.no-keyring", "other", std::nullopt}, "x",
                           KeychainAccessible::afterFirstUnlockThisDeviceOnly),
            SecureItemStatus::interactionNotAllowed);
  auto other = std::make_shared<KeychainItem>(
      "session", KeychainPlace{}, "io.tandry.test.no-keyring",
      std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
      MacSigning::make("ABCDE12345.app.corvane", {}, "app.corvane"), *opened);
  // A second item that cannot be kept; it must not add another line to the log checked at the end.
  EXPECT_NE(other->write("kept?"), SecureItemStatus::success);
  // The device's proof key is kept in memory too, one for every signer of the process, so that
  // signing in still works there.
  KeychainItem proofKey("dpop_key", KeychainPlace{}, "io.tandry.test.no-keyring",
                        std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                        MacSigning::make("ABCDE12345.app.corvane", {}, "app.corvane"), *opened);
  DPoPSigner first(proofKey), second(proofKey);
  // Both start as errors, so a task that ended before filling them would fail the assertions
  // below.
  std::expected<DPoP::SigningKey, DPoPSigner::Problem> keys[2] = {std::unexpected(std::string()),
                                                                   std::unexpected(std::string())};
  Tandry::Testing::runTask([&]() -> Runtime::Task<void> {
    keys[0] = co_await first.key();
    keys[1] = co_await second.key();
  });
  ASSERT_TRUE(keys[0]) << DPoPSigner::describe(keys[0].error());
  ASSERT_TRUE(keys[1]) << DPoPSigner::describe(keys[1].error());
  // Two signers with the same public coordinate share one key, although the keychain item holds
  // none.
  EXPECT_EQ(keys[0]->x, keys[1]->x);
  EXPECT_EQ(proofKey.read().kind, KeychainRead::Kind::missing);
  Tandry::SystemLog::setSink(std::move(previous));
  EXPECT_THAT(log, testing::ElementsAre("note: this desktop has no default keyring, so the installation's id lasts for "
                                        "this run only and sign-ins are not kept"));
}
