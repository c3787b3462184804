/*
 * Tests the cache of a project's public encryption keys against a fake server that signs its
 * lists. A lookup goes from the cache to the server's send, which records the call, waits, and
 * then fails or answers with a list holding the nonce it was sent. The fixture's clock is a plain
 * number, so a test ages a cached list by changing now. How often the cache really fetched is read
 * from the number of recorded calls.
 */
#include "Tandro/Transit/TransitKeys.hpp"
#include "support/RunTask.hpp"
#include "support/TestKeys.hpp"

#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Testing::KeyPair;

// Answers every key-list call with a list signed for the nonce it carries, after a short wait.
class ListServer : public Tandry::TandryTransport {
 public:
  Tandry::Runtime::Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> send(
      const Tandry::TandryCall& call) override {
    // Recorded before the wait, so the count includes fetches still running. The issued_at below
    // is taken after the wait: with two overlapping fetches a reply carries 2.
    calls.push_back(call);
    const std::string nonce = call.query().at(0).value;
    // The wait suspends the fetch; without it the first would finish before a second caller could
    // start, and nothing would overlap.
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, std::chrono::milliseconds(20));
    co_await timer.async_wait(boost::asio::use_awaitable);
    // Read and cleared after the wait, so with two fetches running the one that wakes first fails
    // and the other succeeds.
    if (failNext) {
      failNext = false;
      co_return std::unexpected(
          Tandry::TandryError{call.op(), 503, "unavailable", "GetTransitPublicKeys: down", {}, {}, {}});
    }
    const std::string payload = R"({"v":1,"project":")" + project + R"(","issued_at":")" +
                                std::to_string(calls.size()) + R"(","keys":[{"kid":"t1","key":")" + listKey +
                                R"("}],"nonce":")" + nonce + R"("})";
    // The signature covers the payload's bytes before they are encoded. Lists are accepted
    // although signer holds no usable key, since the check uses the key from the configuration.
    co_return Tandry::TandryReply{200,
                                  {},
                                  R"({"payload":")" + Transit::encodeBase64URL(payload) + R"(","signature":")" +
                                      Transit::encodeBase64URL(signing.sign(payload)) + R"(","signer":"x"})"};
  }

  std::string project = "0b0f5a53-1d41-4a8e-9e2c-5b1b9d6c2f10";
  KeyPair signing = KeyPair::signing();
  std::string listKey = Transit::encodeBase64URL(KeyPair::listKey().publicKey);
  std::vector<Tandry::TandryCall> calls;
  bool failNext = false;
};

class TransitKeysTest : public ::testing::Test {
 protected:
  std::shared_ptr<ListServer> server = std::make_shared<ListServer>();
  double now = 1000;
  // Has to follow server, because members are initialised in order of declaration; config reads
  // server as well.
  TransitKeys keys{server, [this] { return Tandry::Date{now}; }};
  TDTransitConfig config{server->project, server->signing.publicText()};

  // Runs one lookup to its end. The optional is needed because the result is only produced inside
  // the coroutine.
  std::expected<Transit::KeyList, BackendError> list(bool fresh = false, std::optional<TDTransitConfig> other = {}) {
    std::optional<std::expected<Transit::KeyList, BackendError>> result;
    const TDTransitConfig asked = other.value_or(config);
    Tandry::Testing::runTask(
        [&]() -> Tandry::Runtime::Task<void> { result.emplace(co_await keys.list(asked, fresh)); });
    return std::move(*result);
  }
};

TEST_F(TransitKeysTest, ConcurrentCallersShareOneFetch) {
  std::vector<std::expected<Transit::KeyList, BackendError>> results;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    auto executor = co_await boost::asio::this_coro::executor;
    // Both callers start before the answer arrives after 20 ms. They outlive the coroutine that
    // spawns them, so they may refer only to the fixture and to locals of the test body.
    for (int i = 0; i < 2; ++i)
      boost::asio::co_spawn(
          executor, [&]() -> Tandry::Runtime::Task<void> { results.push_back(co_await keys.list(config, false)); },
          boost::asio::detached);
    co_return;
  });
  ASSERT_EQ(results.size(), 2u);
  ASSERT_TRUE(results[0] && results[1]);
  EXPECT_EQ(*results[0], *results[1]);
  ASSERT_EQ(server->calls.size(), 1u);
  const auto& call = server->calls[0];
  EXPECT_EQ(call.op(), "GetTransitPublicKeys");
  EXPECT_EQ(call.path(), "/secrets/transit/public");
  EXPECT_EQ(call.auth(), (Tandry::TandryCall::Auth{{"ApiKeyAuth"}}));
  EXPECT_EQ(call.query().at(0).name, "nonce");
  // 22 characters are the length of 16 bytes in unpadded base64url: 128 bits at 6 per character,
  // rounded up.
  EXPECT_EQ(call.query().at(0).value.size(), 22u);
}

TEST_F(TransitKeysTest, KeptForAnHourFromTheFetchsStart) {
  ASSERT_TRUE(list());
  // Fetched at 1000, the list is still used at 4599 and is fetched again at 4600, when its age
  // reaches 3600 seconds.
  now += 3599;
  ASSERT_TRUE(list());
  EXPECT_EQ(server->calls.size(), 1u);
  now += 1;
  ASSERT_TRUE(list());
  EXPECT_EQ(server->calls.size(), 2u);
  now -= 5000;  // a clock that moved back counts as young
  ASSERT_TRUE(list());
  EXPECT_EQ(server->calls.size(), 2u);
  // A fresh lookup passes over the cached list even while it counts as young.
  ASSERT_TRUE(list(true));
  EXPECT_EQ(server->calls.size(), 3u);
  EXPECT_NE(server->calls[1].query()[0].value, server->calls[2].query()[0].value);
}

TEST_F(TransitKeysTest, FailuresAreNotKept) {
  server->failNext = true;
  auto failed = list();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), BackendError::Case::network);
  EXPECT_EQ(failed.error().code(), "encryption_keys_unavailable");
  EXPECT_TRUE(failed.error().errorDescription().starts_with(
      "the project's encryption keys could not be fetched: no encrypted field is sent without them ("))
      << failed.error().errorDescription();
  // The clock has not moved, so the second call happens only because the failure was left out of
  // the cache.
  ASSERT_TRUE(list());
  EXPECT_EQ(server->calls.size(), 2u);
  EXPECT_NE(server->calls[0].query()[0].value, server->calls[1].query()[0].value);
}

TEST_F(TransitKeysTest, AListThatDoesNotVerify) {
  // Same project, but a key that did not sign the list. The server does answer, so the error is of
  // kind decode and not network.
  TDTransitConfig wrongSigner{config.projectID, KeyPair::signing().publicText()};
  auto failed = list(false, wrongSigner);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), BackendError::Case::decode);
  EXPECT_EQ(failed.error().code(), "encryption_keys_unverified");
  EXPECT_EQ(failed.error().errorDescription(),
            "Decoding error: the project's list of encryption keys does not verify with the key this app was built "
            "with: nothing is sealed to it (the project's key list is not signed with the project's key)");
  ASSERT_TRUE(list());
  EXPECT_EQ(server->calls.size(), 2u) << "configurations differing in their signer are fetched apart";
}

TEST_F(TransitKeysTest, AFreshFetchReplacesTheRunningOne) {
  std::vector<std::string> issued;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    auto executor = co_await boost::asio::this_coro::executor;
    // The first fetch wakes first and takes the failure. The second, asked for as fresh, does not
    // join it and answers with 2, the number of calls made by then.
    server->failNext = true;
    boost::asio::co_spawn(
        executor,
        [&]() -> Tandry::Runtime::Task<void> {
          auto first = co_await keys.list(config, false);
          issued.push_back(first ? first->issuedAt : "failed");
        },
        boost::asio::detached);
    boost::asio::co_spawn(
        executor,
        [&]() -> Tandry::Runtime::Task<void> {
          auto second = co_await keys.list(config, true);
          issued.push_back(second ? second->issuedAt : "failed");
        },
        boost::asio::detached);
    co_return;
  });
  EXPECT_EQ(issued, (std::vector<std::string>{"failed", "2"}));
  ASSERT_TRUE(list());
  EXPECT_EQ(server->calls.size(), 2u) << "the second fetch stays cached after the first failed";
}

}  // namespace
}  // namespace Tandro
