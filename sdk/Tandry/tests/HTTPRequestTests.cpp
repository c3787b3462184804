/*
 * Checks how HTTPTransport turns a TandryCall into a URL and an HTTPRequest, looking at the result
 * instead of sending it. Each test builds a transport with chosen credentials, describes a call,
 * and either asks for the URL directly or runs the request coroutine to its end. Between them they
 * cover path checking, which header wins when several sources set it, which credentials are
 * picked, and when an access token is sent with a proof.
 */
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Text/Base64.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>

using namespace Tandry;
using Runtime::Task;
using Tandry::Testing::runTask;

namespace {

Credentials::AccessToken tokenOf(std::optional<std::string> token) {
  // The lambda is a coroutine, so its captured token lives in the closure and not in the
  // coroutine's frame: the closure has to outlive the task it returns. An empty optional means no
  // token is there, which is not an error.
  return [token]() -> Task<std::expected<std::optional<std::string>, TandryError>> { co_return token; };
}

// The default base has both a port and a path of its own, so a test can see that the port is kept
// and the path dropped.
HTTPTransport transport(Credentials credentials, HTTPTransport::ResourceProof resourceProof = nullptr,
                        std::string base = "https://api.example.com:8443/base/path") {
  return HTTPTransport(
      *URL::parse(base), std::move(credentials), false, nullptr,
      [] {
        // The common Content-Type is unlike that of any call or body here, so a check can tell
        // which source won.
        return std::map<std::string, std::string>{{"X-Tandry-SDK", "tandry-cpp/0.20.0"},
                                                  {"Content-Type", "text/common"}};
      },
      nullptr, std::move(resourceProof));
}

std::expected<HTTPRequest, TandryError> built(HTTPTransport& transport, const TandryCall& call) {
  // Begins as an error, so a request that was never assigned cannot look built.
  std::expected<HTTPRequest, TandryError> result = std::unexpected(TandryError{});
  const std::map<std::string, std::string> none;
  runTask([&]() -> Task<void> { result = co_await transport.request(call, none); });
  return result;
}

// The outer list of auth holds alternatives, of which one has to be met; each inner list holds the
// names that are needed together.
TandryCall getCall(std::string path, TandryCall::Auth auth = {}) {
  return TandryCall("GetThing", "GET", std::move(path), std::move(auth), {{200, TandryAnswerKind::json}}, false);
}

// Three dot-separated parts like a JWT, whose payload carries a key thumbprint under cnf.jkt. The
// first and last parts are mere letters, so the payload is what marks the token as bound.
std::string boundToken() { return "h." + base64URLEncoded(R"({"sub":"u","cnf":{"jkt":"k"}})") + ".s"; }

}  // namespace

TEST(HTTPRequest, PathsMustBeAbsoluteAndPercentEncoded) {
  auto t = transport(Credentials::publishable("pk"));
  // A path that opens with two slashes counts as not absolute, since resolving it against the base
  // would read evil.example as a host. The escapes fail for a missing second digit and for a digit
  // that is not hexadecimal.
  struct Case {
    std::string path, message;
  } cases[] = {
      {"things", "GetThing: path things is not absolute"},
      {"//evil.example/x", "GetThing: path //evil.example/x is not absolute"},
      {"/a b", "GetThing: path /a b is not percent-encoded"},
      {"/a%2", "GetThing: path /a%2 is not percent-encoded"},
      {"/a%G1", "GetThing: path /a%G1 is not percent-encoded"},
      {"/a?b", "GetThing: path /a?b is not percent-encoded"},
      {"/a#b", "GetThing: path /a#b is not percent-encoded"},
  };
  for (const auto& c : cases) {
    auto url = t.url(getCall(c.path));
    ASSERT_FALSE(url) << c.path;
    EXPECT_EQ(url.error().code, "invalid_path");
    EXPECT_EQ(url.error().status, 0);
    EXPECT_EQ(url.error().message, c.message);
  }
  // An escaped slash must stay %2F: decoding it would split the segment, and escaping it again
  // would give %252F.
  auto kept = t.url(getCall("/v1/things/a%2Fb:x@y"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->absoluteString(), "https://api.example.com:8443/v1/things/a%2Fb:x@y")
      << "the base's own path is not kept";
  auto queried = getCall("/q");
  ASSERT_TRUE(queried.query("a+b", "c+d e"));
  // A plus sign is written as %2B and a space as %20, so a server that reads "+" as a space still
  // gets the right value.
  EXPECT_EQ(t.url(queried)->absoluteString(), "https://api.example.com:8443/q?a%2Bb=c%2Bd%20e");
}

TEST(HTTPRequest, OnlyTheEightyOneCharactersOfAPathAreSentAsTheyAre) {
  auto t = transport(Credentials::publishable("pk"));
  const std::string_view kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/";
  std::string every;
  for (int c = 0x20; c <= 0xFF; ++c) {
    if (c == '%') continue;  // only with two hexadecimal digits, above
    // The byte sits between two letters so that a slash gives "/a/b" and not a leading "//", which
    // is refused for another reason.
    std::string path = std::string("/a") + static_cast<char>(c) + "b";
    bool sent = kept.find(static_cast<char>(c)) != std::string_view::npos;
    auto url = t.url(getCall(path));
    EXPECT_EQ(url.has_value(), sent) << "byte " << c;
    if (url) { EXPECT_EQ(url->path, path) << "byte " << c; }
    if (sent) every += static_cast<char>(c);
  }
  // The loop gathers 80 bytes: 62 letters and digits and 18 signs. The percent sign, skipped
  // above, makes 81.
  EXPECT_EQ(every.size() + 1, 81u) << "with %";
  // The bytes were gathered in ascending order, so the path begins "/!" and not "//". The two
  // escapes differ in case to show that their digits are not normalized.
  auto whole = t.url(getCall("/" + every + "%7e%7E"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->absoluteString(), "https://api.example.com:8443/" + every + "%7e%7E");
}

TEST(HTTPRequest, ReservedHeadersOfTheCallAreDroppedAndTheBodySetsItsType) {
  auto t = transport(Credentials::publishable("pk"));
  auto c = getCall("/x", {{"ApiKeyAuth"}});
  // The odd spellings of the reserved names show that they are matched without regard to case.
  c.headers()["Authorization"] = "Bearer stolen";
  c.headers()["APIKEY"] = "other";
  c.headers()["dPoP"] = "proof";
  c.headers()["Accept"] = "text/plain";
  c.headers()["Content-Type"] = "text/call";
  c.setBody(TandryBody::raw("{}", "application/json"));
  auto request = built(t, c);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->headers.get("apikey"), "pk");
  EXPECT_FALSE(request->headers.has("Authorization"));
  EXPECT_FALSE(request->headers.has("DPoP"));
  EXPECT_EQ(request->headers.get("Accept"), "text/plain");
  // Three sources set this one: the common headers, the call and the body. The body's type wins.
  EXPECT_EQ(request->headers.get("Content-Type"), "application/json");
  EXPECT_EQ(request->headers.get("X-Tandry-SDK"), "tandry-cpp/0.20.0");
  EXPECT_EQ(request->body, "{}");
  EXPECT_EQ(built(t, getCall("/x"))->headers.get("Accept"), "application/json");
}

TEST(HTTPRequest, TheMetAlternativeWithMostNamesIsChosen) {
  // The smaller alternative comes first, so picking the first one met would leave out the user's
  // token.
  TandryCall::Auth auth{{"ApiKeyAuth"}, {"userJWT", "ApiKeyAuth"}};
  struct Case {
    Credentials credentials;
    std::optional<std::string> apikey, authorization, error;
  } cases[] = {
      {Credentials::publishable("pk", tokenOf("tok")), "pk", "Bearer tok", {}},
      {Credentials::publishable("pk", tokenOf(std::nullopt)), "pk", {}, {}},
      {Credentials::publishable("pk", tokenOf("")), "pk", {}, {}},
      {Credentials::secret("sk"), "sk", {}, {}},
      {Credentials::publishable(std::nullopt), {}, {}, "GetThing needs one of: ApiKeyAuth | userJWT + ApiKeyAuth"},
  };
  for (const auto& c : cases) {
    auto t = transport(c.credentials);
    auto request = built(t, getCall("/x", auth));
    if (c.error) {
      ASSERT_FALSE(request);
      EXPECT_EQ(request.error().code, "missing_credential");
      EXPECT_EQ(request.error().message, *c.error);
      continue;
    }
    ASSERT_TRUE(request) << request.error().message;
    EXPECT_EQ(request->headers.get("apikey"), c.apikey);
    EXPECT_EQ(request->headers.get("Authorization"), c.authorization);
  }
  auto t = transport(Credentials::publishable(std::nullopt));
  // The transport has no key, so SecretKeyAuth fails and the alternative without names is what
  // lets the call through.
  auto nothing = built(t, getCall("/x", {{"SecretKeyAuth"}, {}}));
  ASSERT_TRUE(nothing) << "an empty alternative can always be met";
  auto refused = built(t, getCall("/x", {{"AdminAuth"}, {"Unknown"}}));
  EXPECT_EQ(refused.error().message, "GetThing needs one of: AdminAuth | Unknown");
}

TEST(HTTPRequest, BoundTokensGoUnderTheDPoPSchemeWithAProof) {
  // Captured by reference, so the copies of the proof function held by both transports below count
  // together.
  int asked = 0;
  HTTPTransport::ResourceProof proofOrNone =
      [&](std::string method, URL url, std::string token,
          std::optional<std::string>) -> Task<std::expected<std::optional<std::string>, TandryError>> {
    ++asked;
    // The proof is made of the method and URL it was given, so the header checked below shows that
    // it was asked about the final URL.
    if (token == boundToken()) co_return std::optional<std::string>(method + " " + url.absoluteString());
    co_return std::optional<std::string>();
  };
  auto bound = transport(Credentials::publishable("pk", tokenOf(boundToken())), proofOrNone);
  auto request = built(bound, getCall("/x", {{"userJWT"}}));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->headers.get("Authorization"), "DPoP " + boundToken());
  EXPECT_EQ(request->headers.get("DPoP"), "GET https://api.example.com:8443/x");

  auto plain = transport(Credentials::publishable("pk", tokenOf("plain.token")), proofOrNone);
  EXPECT_EQ(built(plain, getCall("/x", {{"userJWT"}}))->headers.get("Authorization"), "Bearer plain.token");
  EXPECT_EQ(asked, 1) << "an unbound token never asks for a proof";

  HTTPTransport::ResourceProof none = [](std::string, URL, std::string, std::optional<std::string>)
      -> Task<std::expected<std::optional<std::string>, TandryError>> { co_return std::optional<std::string>(); };
  auto unsigned_ = transport(Credentials::publishable("pk", tokenOf(boundToken())), none);
  // When no proof is given, even a bound token goes out under the Bearer scheme.
  EXPECT_EQ(built(unsigned_, getCall("/x", {{"userJWT"}}))->headers.get("Authorization"), "Bearer " + boundToken());
}

TEST(HTTPRequest, FailuresOfTheTokenProviderPassThrough) {
  Credentials::AccessToken failing = []() -> Task<std::expected<std::optional<std::string>, TandryError>> {
    co_return std::unexpected(TandryError{"session", 0, "session_changed", "changed", {}, {}, {}});
  };
  auto t = transport(Credentials::publishable("pk", failing));
  auto request = built(t, getCall("/x", {{"userJWT"}}));
  ASSERT_FALSE(request);
  // The provider's own code must arrive; missing_credential would hide why there was no token.
  EXPECT_EQ(request.error().code, "session_changed");
}
