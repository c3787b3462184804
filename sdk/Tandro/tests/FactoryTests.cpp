/*
 * Checks how clients are made for a core client, either from a backend name or from an address.
 * Names go through a registry that returns the same client again for the same core and name, also
 * when the name is unknown and the client is unusable. Addresses give a new client on each call or
 * an error. The registry and the clients hold the core weakly, so once its owner lets go, the user
 * id is gone and uploads are cancelled.
 */
#include "Tandro/Tandro.hpp"
#include "support/FakeCore.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Testing::FakeCore;
using Testing::ScriptedTransport;

// The transport factory returns a new object on each call, so comparing transport pointers shows
// whether a client was built again or reused.
std::shared_ptr<FakeCore> core(std::map<std::string, std::string> backends = {{"backend", "https://api.example"},
                                                                              {"analytics", "https://a.example"}}) {
  return std::make_shared<FakeCore>(std::move(backends),
                                    [](const Tandry::URL&) { return std::make_shared<ScriptedTransport>(); });
}

TEST(Factory, OneClientPerMachine) {
  auto client = core();
  auto first = tandro(client, "backend");
  auto second = tandro(client, "backend");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->transport, second->transport);
  ASSERT_TRUE(first->transport);
  EXPECT_FALSE(first->unavailable);
  EXPECT_EQ(first->uploads->machine, "backend");
  auto other = tandro(client, "analytics");
  EXPECT_NE(other, first);
  EXPECT_NE(other->transport, first->transport);
}

TEST(Factory, KeysAreWholeByteStrings) {
  // The length 9 covers seven letters, the NUL and the x. Without it the string would stop at the
  // NUL and be the same key as "backend".
  auto client = core({{"backend", "https://api.example"}, {std::string("backend\0x", 9), "https://b.example"}});
  auto plain = tandro(client, "backend");
  auto longer = tandro(client, std::string("backend\0x", 9));
  EXPECT_NE(plain, longer);
  EXPECT_EQ(tandro(client, "backend"), plain);
}

TEST(Factory, UnlistedMachineStaysUnavailable) {
  auto client = core();
  auto missing = tandro(client, "search");
  EXPECT_FALSE(missing->transport);
  // The known names are listed in sorted order. With no backends at all, as for bare below, the
  // part in parentheses is left out.
  EXPECT_EQ(missing->unavailable,
            "Tandry configuration: this environment has no backend named search (it has analytics, backend)");
  EXPECT_FALSE(missing->uploads);
  // A signed-in user makes no difference here: a client without a backend still gives no user id.
  client->userId = "u1";
  EXPECT_FALSE(missing->me());
  EXPECT_EQ(tandro(client, "search"), missing);
  auto bare = tandro(core({}), "backend");
  EXPECT_EQ(bare->unavailable, "Tandry configuration: this environment has no backend named backend");
}

TEST(Factory, AddressesMakeNewClients) {
  auto client = core();
  // The same address twice gives two clients with separate transports, unlike a name, which is
  // looked up in the registry.
  auto one = tandro(client, *Tandry::URL::parse("https://other.example"));
  auto two = tandro(client, *Tandry::URL::parse("https://other.example"));
  ASSERT_TRUE(one && two);
  EXPECT_NE((*one)->transport, (*two)->transport);
  EXPECT_FALSE((*one)->uploads);
  auto refused = tandro(client, *Tandry::URL::parse("http://other.example"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Tandry::ConfigurationError::Kind::invalid);
}

TEST(Factory, HoldsTheCoreClientWeakly) {
  auto client = core();
  client->userId = "user-1";
  auto backend = tandro(client, "backend");
  EXPECT_EQ(backend->me(), "user-1");
  std::weak_ptr<FakeCore> watch = client;
  // This drops the only strong reference the test holds. If the registry, the client or its
  // uploads held another, the weak pointer would not expire.
  client.reset();
  EXPECT_TRUE(watch.expired()) << "the registry must not keep the core client alive";
  EXPECT_FALSE(backend->me());
  bool cancelled = false;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    Tandry::TandryCall call("POST /x", "POST", "/x", {}, {}, false);
    try {
      // The uploads object is still there after the core has gone. Its send then ends in
      // Cancelled, not in a result or another error.
      co_await backend->uploads->send(call, nullptr);
    } catch (const Tandry::Runtime::Cancelled&) {
      cancelled = true;
    }
  });
  EXPECT_TRUE(cancelled);
}

}  // namespace
}  // namespace Tandro
