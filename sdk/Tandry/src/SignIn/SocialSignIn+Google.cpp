/*
 * Gets a Google ID token through the authorization code flow with PKCE. googleIdToken makes a new
 * verifier and state, has the system open the page, checks the callback and trades its code for
 * the token in exchangeGoogleCode. The verifier is sent only in that exchange; the page address
 * carries just its challenge. Failures come back as TandryError values with the caller's op,
 * except a cancelled exchange, which throws Runtime::Cancelled.
 */
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/SHA256.hpp"
#include "Tandry/SignIn/SocialSignIn.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/WireText.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>

namespace Tandry {

namespace {

// A longer token is treated as a failed exchange.
constexpr std::size_t idTokenLimit = 16384;

TandryError googleFailure(std::string_view op, std::string_view code, std::string message, int status = 0) {
  TandryError error;
  error.op = std::string(op);
  error.status = status;
  error.code = std::string(code);
  error.message = std::move(message);
  return error;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

// A part of a URL that may be absent; two absent parts are equal.
template <class Get>
bool samePart(bool hasA, bool hasB, Get get) {
  // get runs only when both parts are present, so it may read them without checking.
  if (hasA != hasB) return false;
  return !hasA || get();
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<std::pair<std::string, std::string>> sorted = fields;
  // Sorting makes the body independent of the order in the call: client_id, code, code_verifier,
  // grant_type, redirect_uri.
  std::sort(sorted.begin(), sorted.end());
  std::string body;
  for (const auto& [name, value] : sorted) {
    if (!body.empty()) body += '&';
    // Only values are encoded, so names have to be plain text that needs no escaping.
    body += name + "=" + WireText::percentEncodedSegment(value);
  }
  return body;
}

}  // namespace

std::string SocialSignIn::randomToken(Runtime::RandomSource& random) {
  // 32 bytes fill 43 base64url characters, padding aside, and 43 is the shortest verifier that
  // PKCE allows.
  std::array<unsigned char, 32> bytes{};
  random.fill(bytes.data(), bytes.size());
  return base64URLEncoded(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Has to agree with the code_challenge_method "S256" that googleIdToken sends.
std::string SocialSignIn::challenge(std::string_view verifier) { return base64URLEncoded(sha256(verifier)); }

std::expected<std::map<std::string, std::string>, TandryError> SocialSignIn::callbackParameters(
    std::string_view callback, std::string_view op) {
  auto parsed = boost::urls::parse_uri(callback);
  if (!parsed || parsed->has_fragment() || parsed->has_userinfo())
    return std::unexpected(googleFailure(op, "invalid_callback", std::string(Texts::callbackUnreadable)));
  std::map<std::string, std::string> table;
  // A missing query is no error here; googleIdToken then fails because it finds no state.
  if (!parsed->has_query()) return table;
  for (auto param : parsed->params()) {
    std::string name(param.key);
    // Each name must have a value and appear once: with "state=a&state=b" it would be unclear
    // which one counts. Names are compared after decoding, so "%73tate" repeats "state".
    if (!param.has_value || table.contains(name))
      return std::unexpected(googleFailure(op, "invalid_callback", std::string(Texts::callbackRepeats) + name));
    table.emplace(std::move(name), std::string(param.value));
  }
  return table;
}

bool SocialSignIn::sameAddress(std::string_view callback, std::string_view redirectURI) {
  auto a = boost::urls::parse_uri(callback);
  auto b = boost::urls::parse_uri_reference(redirectURI);
  if (!a || !b || a->has_fragment()) return false;
  return samePart(a->has_scheme(), b->has_scheme(), [&] { return lower(a->scheme()) == lower(b->scheme()); }) &&
         samePart(a->has_authority(), b->has_authority(),
                  [&] { return lower(a->encoded_host()) == lower(b->encoded_host()); }) &&
         samePart(a->has_port(), b->has_port(), [&] { return a->port() == b->port(); }) &&
         samePart(a->has_userinfo(), b->has_userinfo(), [&] { return a->encoded_user() == b->encoded_user(); }) &&
         samePart(a->has_password(), b->has_password(),
                  [&] { return a->encoded_password() == b->encoded_password(); }) &&
         a->encoded_path() == b->encoded_path();
}

Runtime::Task<std::expected<std::string, TandryError>> SocialSignIn::exchangeGoogleCode(
    const std::string& code, const std::string& verifier, const std::string& clientID, const std::string& redirectURI,
    const std::string& op, const SignInSystem& system, const GoogleEndpoints& endpoints) {
  HTTPRequest request;
  request.method = "POST";
  auto address = URL::parse(endpoints.token);
  if (!address) co_return std::unexpected(googleFailure(op, "auth_client_not_configured", std::string(Texts::noGoogleURL)));
  request.url = *address;
  request.headers.set("Content-Type", "application/x-www-form-urlencoded");
  request.body = formBody({{"grant_type", "authorization_code"},
                           {"code", code},
                           {"client_id", clientID},
                           {"redirect_uri", redirectURI},
                           {"code_verifier", verifier}});
  auto answer = co_await system.exchange(request);
  if (!answer) {
    // Cancellation is thrown so that it is not taken for an unreachable service.
    if (answer.error().cancelled) throw Runtime::Cancelled();
    co_return std::unexpected(googleFailure(
        op, "oauth_exchange_failed",
        std::string(Texts::googleUnreachable) + answer.error().description + std::string(Texts::startNewSignIn)));
  }
  // An answer with status 200 but a body that is too large, is not a JSON object or has no usable
  // id_token falls through to the error below, which then reports 200.
  if (answer->status == 200 && answer->body.size() <= ProviderAnswer::bodyLimit) {
    auto json = TandryJSON::parse(answer->body);
    if (json && json->is_object()) {
      auto token = json->find("id_token");
      if (token != json->end() && token->is_string()) {
        std::string idToken = token->get<std::string>();
        if (!idToken.empty() && idToken.size() <= idTokenLimit) co_return idToken;
      }
    }
  }
  co_return std::unexpected(googleFailure(
      op, "oauth_exchange_failed",
      std::string(Texts::googleRefused) + std::to_string(answer->status) + std::string(Texts::closeStartNewSignIn),
      answer->status));
}

Runtime::Task<std::expected<std::string, TandryError>> SocialSignIn::googleIdToken(
    const std::string& clientID, const std::string& redirectURI, const std::string& nonce, const std::string& op,
    const SignInSystem& system, const GoogleEndpoints& endpoints, Runtime::RandomSource& random) {
  const std::string verifier = randomToken(random);
  const std::string state = randomToken(random);
  // A function and not a finished address, because the redirect address is known only when the
  // browser step calls it. It captures by reference, which works because this coroutine's frame
  // outlives the await on browser.
  const SignInSystem::PageAddress page = [&](const std::string& redirect) -> std::expected<URL, TandryError> {
    std::vector<std::pair<std::string, std::string>> items = {{"client_id", clientID},
                                                              {"redirect_uri", redirect},
                                                              {"response_type", "code"},
                                                              {"scope", "openid email profile"},
                                                              {"state", state},
                                                              {"nonce", nonce},
                                                              {"code_challenge", challenge(verifier)},
                                                              {"code_challenge_method", "S256"}};
    std::string query;
    for (const auto& [name, value] : items)
      query += (query.empty() ? "" : "&") + name + "=" + WireText::percentEncodedSegment(value);
    auto address = URL::parse(endpoints.authorization);
    // The query is set as a whole below, so an endpoint that already has one is refused and not
    // overwritten.
    if (!address || address->query || address->fragment)
      return std::unexpected(googleFailure(op, "auth_client_not_configured", std::string(Texts::noGoogleURL)));
    address->query = query;
    return *address;
  };
  auto returned = co_await system.browser(page, redirectURI);
  if (!returned) co_return std::unexpected(returned.error());
  auto parameters = callbackParameters(returned->callback, op);
  if (!parameters) co_return std::unexpected(parameters.error());
  auto given = parameters->find("state");
  // Address and state are checked before error or code is read, so a callback from another sign-in
  // cannot be reported as this one being cancelled or rejected.
  if (!sameAddress(returned->callback, returned->redirectURI) || given == parameters->end() || given->second != state)
    co_return std::unexpected(googleFailure(op, "invalid_callback", std::string(Texts::notThisSignIn)));
  if (auto error = parameters->find("error"); error != parameters->end()) {
    if (error->second == "access_denied")
      co_return std::unexpected(googleFailure(op, "oauth_cancelled", std::string(Texts::signInCancelled)));
    co_return std::unexpected(
        googleFailure(op, "oauth_provider_rejected", std::string(Texts::googleDidNotAuthorize) + error->second + ")"));
  }
  auto code = parameters->find("code");
  // An empty code is treated like a missing one, before any request is sent.
  if (code == parameters->end() || code->second.empty())
    co_return std::unexpected(googleFailure(op, "invalid_callback", std::string(Texts::noAuthorizationCode)));
  // Passes the redirect address that the browser step reports, not the one asked for, because the
  // exchange must repeat the address used for the page.
  co_return co_await exchangeGoogleCode(code->second, verifier, clientID, returned->redirectURI, op, system, endpoints);
}

}  // namespace Tandry
