/*
 * Runs the backend client on top of an SDK client whose network is replaced by a canned answer,
 * and checks which machine names a configuration accepts. A test builds the SDK client, asks
 * tandro for a backend client by machine name and optional transit settings, then calls through it
 * and reads the URL that reached the fake fetch. Ownership runs one way: the backend client must
 * not keep the SDK client alive.
 */
#include "Tandro/Tandro.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

// The fetch callback captures this, so an object has to stay at its address for as long as its
// client can fetch.
struct Answered {
  explicit Answered(std::vector<Tandry::TandryConfiguration::Backend> backends) {
    Tandry::TandryClient::Wiring wiring;
    wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
    wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
    wiring.fetch = [this](Tandry::HTTPRequest request)
        -> Tandry::Runtime::Task<std::expected<Tandry::FetchAnswer, Tandry::NetworkFailure>> {
      targets.push_back(request.url.absoluteString());
      Tandry::HTTPResponseHead head;
      head.status = 200;
      co_return Tandry::FetchAnswer{head, R"({"ok":true})"};
    };
    client = *Tandry::TandryClient::make(
        *Tandry::TandryConfiguration::make("https://abc123.tandry.example", "td_abc123_c_0123", std::nullopt,
                                           std::move(backends)),
        std::move(wiring));
  }
  std::vector<std::string> targets;
  std::shared_ptr<Tandry::TandryClient> client;
};

struct Health {
  bool ok = false;
  static auto wireFields() { return std::tuple{wireField("ok", &Health::ok)}; }
};

TEST(TandroOnTheSDKClient, OneClientPerKeyForTheClientsLifetime) {
  Answered sdk({{"backend", *Tandry::URL::parse("https://api.example.com")}});
  auto backend = tandro(sdk.client, "backend");
  // Pointers are compared, not contents: the same client, name and transit settings must lead to
  // the very same object.
  EXPECT_EQ(tandro(sdk.client, "backend"), backend);
  const TDTransitConfig transit{"0b0f5a53-1d41-4a8e-9e2c-5b1b9d6c2f10", std::string(43, 'A')};
  auto sealed = tandro(sdk.client, "backend", transit);
  EXPECT_NE(sealed, backend);
  EXPECT_EQ(tandro(sdk.client, "backend", transit), sealed);
  EXPECT_EQ(tandro(sdk.client, "backend"), backend) << "the transit key holds NUL bytes and stays apart";
  // An unknown machine name still gives a client object, which carries the reason in unavailable.
  auto missing = tandro(sdk.client, "search");
  EXPECT_EQ(missing->unavailable,
            "Tandry configuration: this environment has no backend named search (it has backend)");

  std::optional<std::expected<Health, BackendError>> answer;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    // Named locals live in the coroutine's frame until the awaited call has ended.
    const std::string path = "/health";
    const TndBackendClient::Headers headers;
    answer.emplace(co_await backend->call<Health>(path, TDMethod::get, headers));
  });
  ASSERT_TRUE(*answer) << answer->error().errorDescription();
  EXPECT_TRUE((*answer)->ok);
  ASSERT_EQ(sdk.targets.size(), 1u);
  EXPECT_EQ(sdk.targets[0], "https://api.example.com/health");

  std::weak_ptr<Tandry::TandryClient> watch = sdk.client;
  // This drops the last owning reference the test holds, while backend, sealed and missing are
  // still in scope.
  sdk.client.reset();
  EXPECT_TRUE(watch.expired()) << "the backend client keeps the SDK client alive";
  EXPECT_FALSE(backend->me());
}

}  // namespace
}  // namespace Tandro

namespace Tandro {
namespace {

TEST(TandroOnTheSDKClient, MachineNamesAreOnePlainSegment) {
  for (const char* machine : {"backend", "media-2", "a.b_c~d"})
    EXPECT_TRUE(Tandry::TandryConfiguration::make("https://abc123.tandry.example", "td_abc123_c_0123", std::nullopt,
                                                  {{machine, *Tandry::URL::parse("https://api.example.com")}}))
        << machine;
  // The names . and .. consist of permitted characters but are refused, because URL paths read
  // them as the current and the parent directory.
  for (const char* machine : {"", ".", "..", "a/b", "a b", "a%2Fb", "a\\b", "caf\xc3\xa9"}) {
    auto refused = Tandry::TandryConfiguration::make("https://abc123.tandry.example", "td_abc123_c_0123", std::nullopt,
                                                     {{machine, *Tandry::URL::parse("https://api.example.com")}});
    ASSERT_FALSE(refused) << machine;
    EXPECT_EQ(refused.error().description(),
              std::string("Tandry configuration: backend ") + machine +
                  ": its machine name is not one plain path segment (letters, digits, \"-\", \".\", \"_\" and \"~\")");
  }
}

}  // namespace
}  // namespace Tandro
