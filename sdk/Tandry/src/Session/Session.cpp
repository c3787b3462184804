/*
 * Builds a session from its parts, describes it without its tokens, and reads the user id out of
 * an access token. The token is only decoded for this; its signature is not checked here.
 */
#include "Tandry/Session/Session.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <vector>

namespace Tandry {

Session::Session(std::string accessToken, std::string refreshToken, Date expiresAt, std::string userId,
                 std::optional<JSONValue> user, std::optional<std::string> project)
    : accessToken_(std::move(accessToken)),
      refreshToken_(std::move(refreshToken)),
      expiresAt_(expiresAt),
      userId_(std::move(userId)),
      user_(std::move(user)),
      project_(std::move(project)) {}

std::string Session::description() const {
  return "Session(userId: " + userId_ + ", expiresAt: " + TandryJSON::formatDate(expiresAt_) + ")";
}

// Returns the sub claim from the token's second dot-separated segment, or an empty string when any
// step fails. Empty segments are skipped: "a..b" gives a and b, so b is decoded.
std::string Session::userIdFromAccessToken(std::string_view token) {
  std::vector<std::string_view> segments;
  for (std::size_t start = 0; start <= token.size();) {
    auto end = token.find('.', start);
    if (end == std::string_view::npos) end = token.size();
    if (end > start) segments.push_back(token.substr(start, end - start));
    start = end + 1;
  }
  if (segments.size() < 2) return {};
  auto bytes = base64URLDecoded(segments[1]);
  if (!bytes) return {};
  auto parsed = TandryJSON::parse(*bytes);
  if (!parsed || !parsed->is_object() || parsed->empty()) return {};
  auto sub = parsed->find("sub");
  if (sub == parsed->end() || !sub->is_string()) return {};
  return sub->get<std::string>();
}

}  // namespace Tandry
