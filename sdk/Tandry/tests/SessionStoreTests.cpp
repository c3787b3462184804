#include "Tandry/Text/Base64.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/SecureItemStatus.hpp"
#include "Tandry/Session/KeychainSessionStore.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/Session/SessionEndReason.hpp"
#include "Tandry/Session/TandrySessionEnded.hpp"
#include "support/SecureStores.hpp"

#include <gmock/gmock.h>

using namespace Tandry;
using Op = SecureItemOperation;
using testing::HasSubstr;
using testing::Not;

namespace {

std::string fakeJwt(std::string_view payload) { return "eyJhbGciOiJFUzI1NiJ9." + base64URLEncoded(payload) + ".c2ln"; }

}  // namespace

TEST(Session, ReadsTheUserIdFromTheTokensPayload) {
  const struct {
    const char* name;
    std::string token;
    std::string userId;
  } cases[] = {
      {"sub as text", fakeJwt(R"({"sub":"user-1","exp":1})"), "user-1"},
      {"two segments", "h." + base64URLEncoded(R"({"sub":"u2"})"), "u2"},
      {"a trailing dot and empty segments", "..h.." + base64URLEncoded(R"({"sub":"u3"})") + ".", "u3"},
      {"padding needed", "h." + base64URLEncoded(R"({"sub":"ab"})"), "ab"},
      {"url alphabet", "h." + base64URLEncoded(R"({"sub":"??>>"})"), "?\?>>"},
      {"sub as a number", fakeJwt(R"({"sub":5})"), ""},
      {"no sub", fakeJwt(R"({"iss":"x"})"), ""},
      {"empty object", fakeJwt("{}"), ""},
      {"not an object", fakeJwt("[1]"), ""},
      {"not base64", "h.%%%.s", ""},
      {"no dot", "abcdef", ""},
      {"one segment", "abc.", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Session::userIdFromAccessToken(c.token), c.userId) << c.name;
}

TEST(Session, ItsTextShowsNoToken) {
  Session session("secret-access", "secret-refresh", Date{86400.5}, "", std::nullopt, "proj");
  EXPECT_EQ(session.description(), "Session(userId: , expiresAt: 1970-01-02T00:00:00.500Z)");
  std::ostringstream printed;
  printed << session;
  EXPECT_THAT(printed.str(), Not(HasSubstr("secret")));
}

TEST(SessionEndReason, ComesFromTheBodyThenTheCode) {
  auto error = [](std::string code, std::optional<std::string> reason) {
    TandryError made;
    made.status = 401;
    made.code = std::move(code);
    if (reason) made.body = JSONValue::object({{"reason", JSONValue::string(*reason)}});
    return made;
  };
  const struct {
    const char* name;
    TandryError error;
    SessionEndReason reason;
  } cases[] = {
      {"token expired", error("token_expired", std::nullopt), SessionEndReason::expired},
      {"session expired", error("session_expired", "other"), SessionEndReason::expired},
      {"the body's reason wins", error("session_expired", "user_deleted"), SessionEndReason::userDeleted},
      {"banned", error("invalid_grant", "user_banned"), SessionEndReason::userBanned},
      {"another reason", error("invalid_grant", "other"), SessionEndReason::revoked},
      {"no body", error("invalid_grant", std::nullopt), SessionEndReason::revoked},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionEndReason(c.error), c.reason) << c.name;
  EXPECT_EQ(sessionEndReason(std::make_exception_ptr(TandrySessionEnded(SessionEndReason::userBanned))),
            SessionEndReason::userBanned);
  EXPECT_EQ(sessionEndReason(std::make_exception_ptr(error("token_expired", std::nullopt))), SessionEndReason::expired);
  EXPECT_EQ(sessionEndReason(std::make_exception_ptr(std::runtime_error("no network"))), SessionEndReason::revoked);
}

TEST(MemorySessionStore, KeepsOneSession) {
  MemorySessionStore store;
  EXPECT_EQ(*store.load(), std::nullopt);
  Session session("a", "r", Date{1}, "u");
  EXPECT_TRUE(store.save(session));
  EXPECT_EQ(*store.load(), session);
  EXPECT_TRUE(store.clear());
  EXPECT_EQ(*store.load(), std::nullopt);
  EXPECT_EQ(store.store(session), true);
}

class KeychainSessionStoreTest : public SecureStoreTest {
 protected:
  KeychainSessionStore sessions(std::string project = "proj") {
    return KeychainSessionStore(
        KeychainItem("session", {"ABCDE12345.shared", std::nullopt}, service,
                     std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                     MacSigning::make("ABCDE12345.app.corvane", {"ABCDE12345.shared"}, "app.corvane"), store),
        std::move(project));
  }
  std::string stored() { return *inner->fetch({service, "session", "ABCDE12345.shared"}).data; }
};

TEST_P(KeychainSessionStoreTest, SavedSessionsReadBack) {
  auto user = JSONValue::object({{"email", JSONValue::string("a@b.example")}, {"n", JSONValue::number(2)}});
  Session withUser(fakeJwt(R"({"sub":"u1"})"), "refresh", Date{1700000000.25}, "u1", user);
  ASSERT_TRUE(sessions().save(withUser));
  auto read = sessions().load();
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, Session(withUser.accessToken(), "refresh", Date{1700000000.25}, "u1", user, "proj"));

  Session bare("a", "r", Date{5}, "u", std::nullopt, "proj");
  ASSERT_TRUE(sessions().save(bare));
  EXPECT_THAT(stored(), Not(HasSubstr("\"user\"")));
  EXPECT_EQ(**sessions().load(), bare);
}

TEST_P(KeychainSessionStoreTest, AnOlderDocumentIsUpgradedOnItsFirstRead) {
  auto access = fakeJwt(R"({"sub":"old-user"})");
  ASSERT_EQ(sessions().item.write(R"({"session":{"accessToken":")" + access +
                                  R"(","refreshToken":"r","expiresAt":1700000000}})"),
            0);
  auto read = sessions().load();
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, Session(access, "r", Date{1700000000}, "old-user", std::nullopt, "proj"));
  auto upgraded = nlohmann::json::parse(stored());
  EXPECT_EQ(upgraded["v"], 3);
  EXPECT_EQ(upgraded["project"], "proj");
  EXPECT_EQ(upgraded["userId"], "old-user");
}

TEST_P(KeychainSessionStoreTest, ForeignOrDamagedDocumentsReadAsNoneAndStay) {
  const std::string cases[] = {
      R"({"v":3,"project":"other","accessToken":"a","refreshToken":"r","expiresAt":1,"userId":"u"})",
      R"({"v":4,"project":"proj","accessToken":"a","refreshToken":"r","expiresAt":1,"userId":"u"})",
      R"({"session":{"accessToken":"a","refreshToken":"r","expiresAt":1.5}})",
      "not json",
  };
  for (const auto& document : cases) {
    ASSERT_EQ(sessions().item.write(document), 0);
    auto read = sessions().load();
    ASSERT_TRUE(read) << document;
    EXPECT_EQ(*read, std::nullopt) << document;
    EXPECT_EQ(stored(), document);
  }
}

TEST_P(KeychainSessionStoreTest, ClearingAnAbsentSessionSucceeds) {
  EXPECT_TRUE(sessions().clear());
  ASSERT_TRUE(sessions().save(Session("a", "r", Date{1}, "u")));
  EXPECT_TRUE(sessions().clear());
  EXPECT_EQ(*sessions().load(), std::nullopt);
}

TEST_P(KeychainSessionStoreTest, RefusalsThatNeedTheApplication) {
  Session session("a", "r", Date{1}, "u");
  const struct {
    std::int32_t status;
    std::optional<std::string> message;
  } cases[] = {
      {SecureItemStatus::missingEntitlement,
       "the keyring refused the session (status -34018): the app's entitlements lack the keychain group "
       "ABCDE12345.shared \u2014 list it under keychain-access-groups"},
      {SecureItemStatus::noAccessForItem, "the keyring refused the session (status -25243)"},
      {SecureItemStatus::interactionNotAllowed, std::nullopt},
  };
  for (const auto& c : cases) {
    store->fail(Op::update, c.status);
    auto stored = sessions().store(session);
    EXPECT_FALSE(sessions().save(session));
    if (!c.message) {
      EXPECT_EQ(stored, false);
      continue;
    }
    ASSERT_FALSE(stored) << c.status;
    EXPECT_EQ(stored.error().code, "keychain_unavailable");
    EXPECT_EQ(stored.error().op, "auth.session");
    EXPECT_EQ(stored.error().status, 0);
    EXPECT_EQ(stored.error().message, *c.message);
  }
  store->fail(Op::fetch, SecureItemStatus::interactionNotAllowed);
  EXPECT_EQ(sessions().load().error(), KeychainUnreadable{SecureItemStatus::interactionNotAllowed});
  store->fail(Op::remove, SecureItemStatus::interactionNotAllowed);
  EXPECT_FALSE(sessions().clear());
  EXPECT_THAT(log.back(), "keychain error: keyring delete of session failed (locked, status -25308)");
}

TANDRY_ALL_STORES(KeychainSessionStoreTest);
