#include "Tandry/Proof/ProofOfWork.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <thread>

using namespace Tandry;
using Tandry::Testing::runTask;

namespace {

std::expected<std::map<std::string, std::string>, TandryError> solved(ProofOfWork::Challenge challenge,
                                                                      double budget = 120) {
  std::expected<std::map<std::string, std::string>, TandryError> result;
  runTask([&]() -> Runtime::Task<void> { result = co_await ProofOfWork::solve(challenge, budget); });
  return result;
}

JSONValue body(const std::string& text) { return *TandryJSON::decode<JSONValue>(text); }

}  // namespace

TEST(ProofOfWork, ChallengesAreReadOnlyInTheirExactForm) {
  struct Case {
    std::string body;
    bool read;
  } cases[] = {
      {R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":8}})", true},
      {R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":8.0},"other":1})", true},
      {R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":3.5}})", false},
      {R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":-1}})", false},
      {R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":"8"}})", false},
      {R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":1e300}})", false},
      {R"({"error":"rate_limited","challenge":{"id":"c1","prefix":"p","difficulty":8}})", false},
      {R"({"error":"pow_required","challenge":{"id":"c1","difficulty":8}})", false},
      {R"({"error":"pow_required","challenge":"c1"})", false},
      {R"(["pow_required"])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ProofOfWork::challenge(body(c.body)).has_value(), c.read) << c.body;
  EXPECT_EQ(ProofOfWork::challenge(std::nullopt), std::nullopt);
  EXPECT_EQ(
      *ProofOfWork::challenge(body(R"({"error":"pow_required","challenge":{"id":"c1","prefix":"p","difficulty":8}})")),
      (ProofOfWork::Challenge{"c1", "p", 8}));
}

TEST(ProofOfWork, SolutionsHashWithEnoughLeadingZeroBits) {
  auto zero = solved({"c0", "anything", 0});
  ASSERT_TRUE(zero);
  EXPECT_EQ(*zero, (std::map<std::string, std::string>{{"X-PoW-Challenge-ID", "c0"}, {"X-PoW-Nonce", "0"}}));

  auto twelve = solved({"c12", "tandry:", 12});
  ASSERT_TRUE(twelve);
  std::string input = "tandry:" + twelve->at("X-PoW-Nonce");
  std::array<unsigned char, 32> digest;
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
  EXPECT_GE(ProofOfWork::leadingZeroBits(digest), 12);
}

TEST(ProofOfWork, FailuresNameTheirLimits) {
  struct Case {
    ProofOfWork::Challenge challenge;
    double budget;
    std::string message;
  } cases[] = {
      {{"c", "p", 25}, 120, "proof-of-work: difficulty 25 is above auth's ceiling of 24"},
      {{"c", "p6676", 2}, 120, "proof-of-work: no nonce for difficulty 2 within 32 attempts"},
      {{"c", "q0", 24}, 0, "proof-of-work: gave up on difficulty 24 after 4096 attempts"},
  };
  for (const auto& c : cases) {
    auto result = solved(c.challenge, c.budget);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, "pow_unsolved");
    EXPECT_EQ(result.error().status, 403);
    EXPECT_EQ(result.error().op, "pow");
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(ProofOfWork, LeadingZeroBitsCountFromTheMostSignificantBit) {
  std::array<unsigned char, 32> digest{};
  EXPECT_EQ(ProofOfWork::leadingZeroBits(digest), 256);
  digest[1] = 0x1F;
  EXPECT_EQ(ProofOfWork::leadingZeroBits(digest), 11);
  digest[0] = 0x80;
  EXPECT_EQ(ProofOfWork::leadingZeroBits(digest), 0);
}

TEST(ProofOfWork, CancellingASearchEndsItWithCancelled) {
  boost::asio::io_context context;
  bool cancelled = false;
  ProofOfWork::Challenge hard{"c", "q0", 24};
  auto task = Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
    try {
      co_await ProofOfWork::solve(hard, 120);
    } catch (const Runtime::Cancelled&) {
      cancelled = true;
    }
  });
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    task.cancel();
  });
  auto started = std::chrono::steady_clock::now();
  context.run();
  canceller.join();
  EXPECT_TRUE(cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}
