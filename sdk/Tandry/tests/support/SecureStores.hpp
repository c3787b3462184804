/*
 * Runs the tests of a SecureStoreTest suite on the store kind chosen by the environment.
 * TANDRY_ALL_STORES instantiates a suite with what storeKinds() returns; SetUp then opens that
 * store as `inner` and wraps it in `store`. Log messages go to `log` until TearDown puts the
 * previous sink back. A Secret Service that cannot be opened skips the test.
 */
#pragma once

#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Secure/SecretServiceStore.hpp"
#include "Tandry/Runtime/SystemLog.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

// The stores that keychain behaviour is checked on: the in-memory one, or, when the program runs
// under tests/keyring/run-with-keyring.sh (the ctest entry tandry-tests.keyring), the Secret
// Service. Every test names its own service, so items of one never meet another's.
enum class StoreKind { memory, secretService };

inline std::vector<StoreKind> storeKinds() {
  if (std::getenv("TANDRY_KEYRING")) return {StoreKind::secretService};
  return {StoreKind::memory};
}

inline std::string storeName(const testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::memory ? "Memory" : "SecretService";
}

inline void PrintTo(StoreKind kind, std::ostream* out) {
  *out << (kind == StoreKind::memory ? "memory" : "Secret Service");
}

class SecureStoreTest : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // The sink captures `this`, so it must be replaced before the fixture is destroyed. GoogleTest
    // calls TearDown after a skip in SetUp too, which covers the early return below.
    previousSink_ = Tandry::SystemLog::setSink(
        [this](Tandry::SystemLog::Level level, std::string_view category, std::string_view message) {
          log.push_back(std::string(category) + (level == Tandry::SystemLog::Level::error ? " error: " : ": ") +
                        std::string(message));
        });
    inner = makeStore();
    if (!inner) return;
    store = std::make_shared<Tandry::InterceptingSecureStore>(inner);
    static std::atomic<int> counter = 0;
    // Process id and counter keep names apart between running processes and between tests of one
    // process, for example io.tandry.test.4711.0, then io.tandry.test.4711.1.
    service = "io.tandry.test." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  }
  void TearDown() override { Tandry::SystemLog::setSink(std::move(previousSink_)); }

  // A second connection to the same items, as another process of the application has.
  std::shared_ptr<Tandry::SecureItemStore> anotherConnection() {
    if (GetParam() == StoreKind::memory) return inner;
    return *Tandry::SecretServiceStore::open();
  }

  std::shared_ptr<Tandry::SecureItemStore> inner;
  std::shared_ptr<Tandry::InterceptingSecureStore> store;
  std::string service;
  std::vector<std::string> log;

 private:
  std::shared_ptr<Tandry::SecureItemStore> makeStore() {
    if (GetParam() == StoreKind::memory) return std::make_shared<Tandry::MemorySecureStore>();
    if (const char* reason = std::getenv("TANDRY_NO_SECRET_SERVICE")) {
      skip(std::string("no Secret Service: ") + reason);
      return nullptr;
    }
    auto opened = Tandry::SecretServiceStore::open();
    if (!opened) {
      skip("no Secret Service: " + opened.error());
      return nullptr;
    }
    return *opened;
  }
  // GTEST_SKIP returns without a value from the function it stands in, so makeStore(), which
  // returns a pointer, needs this void helper and returns null itself.
  void skip(const std::string& reason) { GTEST_SKIP() << reason; }

  Tandry::SystemLog::Sink previousSink_;
};

#define TANDRY_ALL_STORES(suite) INSTANTIATE_TEST_SUITE_P(Stores, suite, testing::ValuesIn(storeKinds()), storeName)
