#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/WireText.hpp"

#include <array>

namespace Tandry {

using Runtime::Task;

namespace {

bool isPathCharacter(char c) {
  static constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@%/";
  return allowed.find(c) != std::string_view::npos;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool reservedHeader(std::string_view name) {
  auto lower = lowercased(name);
  return lower == "apikey" || lower == "authorization" || lower == "dpop";
}

TandryError buildError(const TandryCall& call, std::string code, std::string message) {
  return TandryError{call.op(), 0, std::move(code), std::move(message), std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace

std::expected<URL, TandryError> HTTPTransport::url(const TandryCall& call) const {
  const std::string& path = call.path();
  if (path.empty() || path[0] != '/' || path.starts_with("//"))
    return std::unexpected(
        buildError(call, "invalid_path", call.op() + ": path " + path + std::string(Texts::notAbsolute)));
  for (std::size_t i = 0; i < path.size(); ++i) {
    bool bad = !isPathCharacter(path[i]) ||
               (path[i] == '%' && (i + 2 >= path.size() || !isHex(path[i + 1]) || !isHex(path[i + 2])));
    if (bad)
      return std::unexpected(
          buildError(call, "invalid_path", call.op() + ": path " + path + std::string(Texts::notPercentEncoded)));
  }
  URL composed;
  composed.scheme = base.scheme;
  composed.host = base.host;
  composed.port = base.port;
  composed.path = path;
  if (!call.query().empty()) composed.query = WireText::encodedQuery(call.query());
  // The origin is the base's by construction; read back as a guard against a path that parses
  // as something else.
  auto reread = URL::parse(composed.absoluteString());
  if (!reread || reread->scheme != base.scheme || reread->host != base.host || reread->port != base.port)
    return std::unexpected(buildError(call, "invalid_path", call.op() + std::string(Texts::leavesOrigin)));
  return composed;
}

Task<std::expected<void, TandryError>> HTTPTransport::authorize(HTTPRequest& request, const TandryCall& call) {
  if (call.auth().empty()) co_return std::expected<void, TandryError>{};
  std::optional<std::string> token;
  if (call.takesUserToken() && credentials.accessToken) {
    auto fetched = co_await credentials.accessToken();
    if (!fetched) co_return std::unexpected(fetched.error());
    token = *fetched;
  }
  auto canMeet = [&](const std::string& scheme) {
    if (scheme == "ApiKeyAuth") return credentials.publishableKey.has_value() || credentials.secretKey.has_value();
    if (scheme == "SecretKeyAuth" || scheme == "AdminAuth") return credentials.secretKey.has_value();
    if (scheme == "userJWT") return token.has_value() && !token->empty();
    return false;
  };
  const std::vector<std::string>* chosen = nullptr;
  for (const auto& alternative : call.auth()) {
    bool met = true;
    for (const auto& scheme : alternative) met = met && canMeet(scheme);
    if (met && (!chosen || alternative.size() > chosen->size())) chosen = &alternative;
  }
  if (!chosen) {
    std::string message = call.op() + std::string(Texts::needsOneOf);
    for (std::size_t i = 0; i < call.auth().size(); ++i) {
      if (i > 0) message += " | ";
      const auto& alternative = call.auth()[i];
      if (alternative.empty()) message += Texts::nothing;
      for (std::size_t j = 0; j < alternative.size(); ++j) message += (j > 0 ? " + " : "") + alternative[j];
    }
    co_return std::unexpected(buildError(call, "missing_credential", std::move(message)));
  }
  for (const auto& scheme : *chosen) {
    if (scheme == "ApiKeyAuth") {
      request.headers.set("apikey", credentials.publishableKey ? *credentials.publishableKey : *credentials.secretKey);
    } else if (scheme == "SecretKeyAuth" || scheme == "AdminAuth") {
      request.headers.set("apikey", *credentials.secretKey);
    } else if (scheme == "userJWT") {
      std::optional<std::string> bound;
      if (resourceProof && DPoP::isBound(*token)) {
        auto stored = nonce.withLock([](auto& value) { return value; });
        // Named first: g++ 12 mishandles temporaries made inside a co_await expression.
        std::string method = request.method.empty() ? std::string("GET") : request.method;
        auto made = co_await resourceProof(method, request.url, *token, stored);
        if (!made) co_return std::unexpected(made.error());
        bound = *made;
      }
      if (bound) {
        request.headers.set("Authorization", "DPoP " + *token);
        request.headers.set("DPoP", *bound);
      } else {
        request.headers.set("Authorization", "Bearer " + *token);
      }
    }
  }
  co_return std::expected<void, TandryError>{};
}

Task<std::expected<HTTPRequest, TandryError>> HTTPTransport::request(const TandryCall& call,
                                                                     const std::map<std::string, std::string>& extra) {
  auto address = url(call);
  if (!address) co_return std::unexpected(address.error());
  HTTPRequest built;
  built.method = call.method();
  built.url = std::move(*address);
  if (common)
    for (const auto& [name, value] : common()) built.headers.set(name, value);
  for (const auto& [name, value] : call.headers())
    if (!reservedHeader(name)) built.headers.set(name, value);
  for (const auto& [name, value] : extra) built.headers.set(name, value);
  auto authorized = co_await authorize(built, call);
  if (!authorized) co_return std::unexpected(authorized.error());
  if (!built.headers.has("Accept")) built.headers.set("Accept", "application/json");
  if (proof) {
    auto stored = nonce.withLock([](auto& value) { return value; });
    auto made = co_await proof(call.method(), built.url, stored);
    if (!made) co_return std::unexpected(made.error());
    if (*made) built.headers.set("DPoP", **made);
  }
  if (const auto& body = call.body()) {
    built.headers.set("Content-Type", body->contentType);
    built.body = body->data;
  }
  co_return built;
}

}  // namespace Tandry
