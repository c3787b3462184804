/*
 * Drives the Google authorization-code sign-in from the outside in: the raw provider exchange,
 * then a full round trip through browser and token endpoint, then the helpers that read callbacks
 * and make secrets. In the round trip the code under test opens a page, a thread plays the browser
 * and calls the loopback redirect back, and the code it carries is traded at the scripted backend.
 * Answers must be queued on the backend before the sign-in that consumes them, and the browser
 * thread must be joined before the next sign-in starts another.
 */
#include "Tandry/Runtime/ScaledClock.hpp"
#include "Tandry/Runtime/SeededRandom.hpp"
#include "Tandry/SignIn/SocialSignIn.hpp"
#include "Tandry/SignInSystem/BrowserSignIn.hpp"
#include "Tandry/SignInSystem/ProviderExchange.hpp"
#include "support/BackendFixture.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/url/parse.hpp>

#include <thread>

namespace Tandry {
namespace {

using nlohmann::json;
using Testing::runTask;

// Keys and values come back percent-decoded, and a repeated key keeps its last value. Checks on
// the exact encoding therefore have to look at the raw address instead.
std::map<std::string, std::string> queryOf(const std::string& address) {
  std::map<std::string, std::string> items;
  for (auto param : boost::urls::parse_absolute_uri(address)->params()) items[param.key] = param.value;
  return items;
}

// A plain GET of a loopback address, as the browser makes it when the provider sends it back.
void visit(const std::string& address) {
  auto parsed = boost::urls::parse_absolute_uri(address);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(parsed->port_number());
  // Of the address's authority only the port is used: the connection goes to the loopback
  // interface whatever host is written there.
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
    // The encoded target is sent as it stands, so an escape such as %2F in the query reaches the
    // listener undecoded.
    std::string request = "GET " + std::string(parsed->encoded_target()) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!::write(fd, request.data(), request.size());
    char buffer[256];
    // Drains the answer until the listener closes the connection (0) or the read fails (negative),
    // so this call blocks until the callback has been dealt with.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
  }
  ::close(fd);
}

class ProviderExchangeTest : public Testing::BackendFixture {
 protected:
  std::expected<ProviderAnswer, NetworkFailure> exchange(const std::string& path) {
    HTTPRequest request;
    request.url = *URL::parse(backend.base() + path);
    // Starts as a failure, so a task that ended without assigning could not pass for an answer.
    // The task writes to this local by reference and must be finished when runTask returns.
    std::expected<ProviderAnswer, NetworkFailure> answer = std::unexpected(NetworkFailure{});
    auto clock = Runtime::systemClock();
    runTask([&]() -> Runtime::Task<void> { answer = co_await ProviderExchange::send(request, session, clock); });
    return answer;
  }
};

TEST_F(ProviderExchangeTest, ALongBodyIsCutAndARedirectIsNotFollowed) {
  int targetPort = backend.command({{"cmd", "target"}})["port"];
  // The two answers are consumed in order, one by each exchange below. The first generates 100000
  // bytes, well past the cut; the second points at a separate listener that counts its
  // connections.
  backend.answer(json::array({{{"status", 201}, {"generate", {{"line", "0123456789"}, {"total", 100000}}}},
                              {{"status", 302},
                               {"headers", {{"Location", "https://127.0.0.1:" + std::to_string(targetPort) + "/"}}},
                               {"body", "moved"}}}));
  auto long_ = exchange("/token");
  ASSERT_TRUE(long_);
  EXPECT_EQ(long_->status, 201);
  // 65537 is 64 KiB plus one byte, so a caller can tell a body that ran over 64 KiB from one that
  // fills it exactly.
  EXPECT_EQ(long_->body.size(), 65537u);
  auto moved = exchange("/token");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 302);
  EXPECT_EQ(moved->body, "moved");
  EXPECT_EQ(backend.command({{"cmd", "target"}})["connections"], 0);
}

// The Google step against the scripted backend as Google's token endpoint, with a browser that
// comes back as Google would.
class GoogleStepTest : public Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    endpoints.authorization = "https://accounts.example/o/oauth2/v2/auth";
    endpoints.token = backend.base() + "/token";
    system.exchange =
        [this](const HTTPRequest& request) -> Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>> {
      auto clock = Runtime::systemClock();
      co_return co_await ProviderExchange::send(request, session, clock);
    };
    system.browser =
        [this](const SignInSystem::PageAddress& page,
               const std::string& redirect) -> Runtime::Task<std::expected<SignInSystem::BrowserReturn, TandryError>> {
      BrowserSignIn::Options options;
      options.clock = std::make_shared<Runtime::ScaledClock>(1000.0);
      // Plays both the user and Google: records the page, then builds the return address from the
      // page's own redirect_uri and whatever query the test's comeBack gives.
      options.open = [this](const std::string& address) {
        pages.push_back(address);
        auto items = queryOf(address);
        std::string back = items["redirect_uri"] + "?" + comeBack(items);
        // The visit blocks until it is answered, so it runs on its own thread while this callback
        // returns to the sign-in. Assigning to a thread that is still joinable would terminate the
        // program, hence the join at the end of idToken. The address is captured by copy because
        // the local is gone by then.
        browser = std::thread([back] { visit(back); });
        return true;
      };
      co_return co_await BrowserSignIn::run(page, redirect, options);
    };
  }
  void TearDown() override {
    // Covers a sign-in that left before its own join; destroying a joinable thread would terminate
    // the program.
    if (browser.joinable()) browser.join();
  }
  // Runs one whole sign-in and waits for its browser thread, so a test may change comeBack and
  // call it again.
  std::expected<std::string, TandryError> idToken() {
    std::expected<std::string, TandryError> token = std::unexpected(TandryError{});
    runTask([&]() -> Runtime::Task<void> {
      // The redirect is given without a port. The page that gets opened carries one with a port
      // and the same /oauth path.
      token = co_await SocialSignIn::googleIdToken("client-1.apps", "http://127.0.0.1/oauth", "nonce-1",
                                                   "SignInWithGoogle", system, endpoints, random);
    });
    if (browser.joinable()) browser.join();
    return token;
  }
  // The query Google sends the browser back with.
  std::function<std::string(std::map<std::string, std::string>&)> comeBack = [](auto& items) {
    // The code is "4/code" in its encoded form. The token request must show 4%2Fcode again, which
    // proves one decoding and one encoding; encoding it twice would give 4%252Fcode.
    return "state=" + items["state"] + "&code=4%2Fcode";
  };
  SignInSystem system;
  SocialSignIn::GoogleEndpoints endpoints;
  Runtime::SeededRandom random{7};
  std::vector<std::string> pages;
  std::thread browser;
};

TEST_F(GoogleStepTest, SignsInThroughTheBrowserAndTheTokenEndpoint) {
  backend.answer(json::array({{{"status", 200}, {"body", R"({"id_token":"google.id.token","access_token":"x"})"}}}));
  auto token = idToken();
  ASSERT_TRUE(token) << token.error().message;
  EXPECT_EQ(*token, "google.id.token");

  ASSERT_EQ(pages.size(), 1u);
  auto items = queryOf(pages[0]);
  EXPECT_TRUE(pages[0].starts_with("https://accounts.example/o/oauth2/v2/auth?client_id=client-1.apps&redirect_uri="));
  // Searched in the raw address, because queryOf would decode %20 and hide how the spaces were
  // written.
  EXPECT_NE(pages[0].find("&scope=openid%20email%20profile&"), std::string::npos);
  EXPECT_EQ(items["response_type"], "code");
  EXPECT_EQ(items["nonce"], "nonce-1");
  EXPECT_EQ(items["code_challenge_method"], "S256");
  // 43 characters is the length of 32 bytes in unpadded base64url: 256 bits at 6 bits a character,
  // rounded up.
  EXPECT_EQ(items["state"].size(), 43u);
  const std::string redirect = items["redirect_uri"];
  EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:") && redirect.ends_with("/oauth")) << redirect;

  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(Testing::TestBackend::header(requests[0], "Content-Type"), "application/x-www-form-urlencoded");
  const std::string body = Testing::TestBackend::body(requests[0]);
  const std::string prefix = "client_id=client-1.apps&code=4%2Fcode&code_verifier=";
  ASSERT_TRUE(body.starts_with(prefix)) << body;
  // The verifier differs with the random source, so it is cut out by its fixed length of 43 and
  // the rest of the body is compared exactly.
  const std::string verifier = body.substr(prefix.size(), 43);
  // The token request has to repeat the redirect the page carried, port included, not the one
  // without a port that was passed in.
  EXPECT_EQ(body.substr(prefix.size() + 43),
            "&grant_type=authorization_code&redirect_uri=" + WireText::percentEncodedSegment(redirect));
  // Ties the two halves together: the page showed just the hash, and the verifier sent later must
  // hash to it.
  EXPECT_EQ(SocialSignIn::challenge(verifier), items["code_challenge"]);
}

TEST_F(GoogleStepTest, RefusedCallbacks) {
  struct Case {
    // Takes the page's query items so that each case can echo the real state and be refused for
    // the reason under test rather than for a wrong state.
    std::function<std::string(std::map<std::string, std::string>&)> query;
    std::string code;
    std::string message;
  };
  // The first case carries both an error and a code, and the error wins. The last two differ by
  // one character: "code=" is read as an empty value and refused as a missing code, while a bare
  // "code" is already refused when the callback is parsed.
  const std::vector<Case> cases = {
      {[](auto& i) { return "state=" + i["state"] + "&error=access_denied&code=c"; }, "oauth_cancelled",
       "Sign-in was cancelled."},
      {[](auto& i) { return "state=" + i["state"] + "&error=server_error"; }, "oauth_provider_rejected",
       "Google did not authorize the sign-in (server_error)"},
      {[](auto& i) { return "state=" + i["state"] + "&code="; }, "invalid_callback",
       "Google came back without an authorization code"},
      {[](auto& i) { return "state=" + i["state"] + "&code"; }, "invalid_callback",
       "the callback URL repeats or empties code"},
  };
  for (const Case& c : cases) {
    comeBack = c.query;
    auto token = idToken();
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().op, "SignInWithGoogle");
    EXPECT_EQ(token.error().code, c.code);
    EXPECT_EQ(token.error().message, c.message);
  }
  EXPECT_TRUE(backend.requests().empty()) << "no code was exchanged";
}

TEST_F(GoogleStepTest, TokenAnswersThatAreRefused) {
  // The text around the padding takes 25 bytes, 23 before and 2 after, so the whole is exactly
  // 65537. The exchange's cut leaves that intact, so the body is still valid JSON with a token and
  // its size alone is the reason to refuse it.
  std::string big = R"({"id_token":"t","pad":")" + std::string(65537 - 25, 'x') + "\"}";
  ASSERT_EQ(big.size(), 65537u);
  struct Case {
    int status;
    std::string body;
  };
  // The long token is one character over 16 KiB (16384 + 1). The 201 case holds a usable token and
  // shows that a success status other than 200 is refused too.
  const std::vector<Case> cases = {{200, R"({"id_token":""})"},
                                   {200, R"({"token":"t"})"},
                                   {200, "not json"},
                                   {200, R"({"id_token":")" + std::string(16385, 'a') + "\"}"},
                                   {200, big},
                                   {201, R"({"id_token":"t"})"},
                                   {400, R"({"error":"invalid_grant"})"}};
  for (const Case& c : cases) {
    backend.answer(json::array({{{"status", c.status}, {"body", c.body}}}));
    auto token = idToken();
    ASSERT_FALSE(token) << c.body.substr(0, 40);
    EXPECT_EQ(token.error().code, "oauth_exchange_failed");
    EXPECT_EQ(token.error().status, c.status);
    // Every case gives the same text apart from the status, so even a 200 with a bad body reads
    // "(200)".
    EXPECT_EQ(token.error().message,
              "Google refused to exchange the code (" + std::to_string(c.status) + "); start a new sign-in");
  }
}

TEST(GoogleStep, AnUnreachableTokenEndpoint) {
  SignInSystem system;
  // Fails before any HTTP answer exists. The code exchange is called directly, so no browser has
  // to be set up.
  system.exchange = [](const HTTPRequest&) -> Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>> {
    co_return std::unexpected(NetworkFailure{{}, "Connection refused", false});
  };
  std::expected<std::string, TandryError> token;
  const std::string code = "c", verifier = "v", client = "id", redirect = "http://127.0.0.1:1/",
                    op = "SignInWithGoogle";
  const SocialSignIn::GoogleEndpoints endpoints;
  runTask([&]() -> Runtime::Task<void> {
    token = co_await SocialSignIn::exchangeGoogleCode(code, verifier, client, redirect, op, system, endpoints);
  });
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().message,
            "Google's token endpoint could not be reached: Connection refused; start a new sign-in");
  // Zero stands for no HTTP status, as no answer arrived.
  EXPECT_EQ(token.error().status, 0);
}

TEST(GoogleStep, CallbackParameters) {
  struct Case {
    std::string url;
    // Empty means the callback must be refused. That differs from a present but empty map, which
    // is a readable callback without parameters.
    std::optional<std::map<std::string, std::string>> table;
    std::string message;
  };
  const std::string unreadable = "the callback URL carries a fragment or a user, or cannot be read";
  // A key with "=" and nothing after it is kept as an empty value, but a key without "=" is
  // refused, and so is a repeat even when both values agree.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:5/cb?state=a&code=b&extra=",
       std::map<std::string, std::string>{{"state", "a"}, {"code", "b"}, {"extra", ""}}, ""},
      {"http://127.0.0.1:5/cb", std::map<std::string, std::string>{}, ""},
      {"http://127.0.0.1:5/cb?state=a&state=a", {}, "the callback URL repeats or empties state"},
      {"http://127.0.0.1:5/cb?state", {}, "the callback URL repeats or empties state"},
      {"http://127.0.0.1:5/cb?state=a#frag", {}, unreadable},
      {"http://user:pw@127.0.0.1:5/cb?state=a", {}, unreadable},
      {"http://127.0.0.1:5/c b", {}, unreadable},
  };
  for (const Case& c : cases) {
    auto table = SocialSignIn::callbackParameters(c.url, "SignInWithGoogle");
    ASSERT_EQ(table.has_value(), c.table.has_value()) << c.url;
    if (table)
      EXPECT_EQ(*table, *c.table) << c.url;
    else
      EXPECT_EQ(table.error().message, c.message) << c.url;
  }
}

TEST(GoogleStep, SameAddress) {
  struct Case {
    std::string callback;
    bool same;
  };
  const std::string redirect = "http://127.0.0.1:5000/oauth/cb";
  // A callback's query is ignored and the scheme's case does not matter, but port, host, path
  // (down to a trailing slash) and scheme must match; a fragment or a user makes it differ.
  for (Case c : {Case{"http://127.0.0.1:5000/oauth/cb?state=1&code=2&x=y", true},
                 Case{"HTTP://127.0.0.1:5000/oauth/cb", true}, Case{"http://127.0.0.1:5000/oauth/cb/", false},
                 Case{"http://127.0.0.1:5001/oauth/cb", false}, Case{"http://127.0.0.1/oauth/cb", false},
                 Case{"http://127.0.0.2:5000/oauth/cb", false}, Case{"http://127.0.0.1:5000/oauth/cb#x", false},
                 Case{"https://127.0.0.1:5000/oauth/cb", false}, Case{"http://u@127.0.0.1:5000/oauth/cb", false}})
    EXPECT_EQ(SocialSignIn::sameAddress(c.callback, redirect), c.same) << c.callback;
  EXPECT_TRUE(SocialSignIn::sameAddress("https://Example.COM/cb", "https://example.com/cb"));
}

TEST(GoogleStep, SecretsAndChallenges) {
  Runtime::SeededRandom random(1);
  auto a = SocialSignIn::randomToken(random);
  auto b = SocialSignIn::randomToken(random);
  EXPECT_EQ(a.size(), 43u);
  EXPECT_NE(a, b);
  // The base64url alphabet without "=" padding, so a token can stand in a query or a form body
  // without escapes.
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
  // RFC 7636, appendix B.
  EXPECT_EQ(SocialSignIn::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

}  // namespace
}  // namespace Tandry
