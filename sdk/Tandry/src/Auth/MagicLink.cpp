#include "Tandry/Auth/MagicLink.hpp"

#include "Acknowledgement.hpp"

namespace Tandry {

Runtime::Task<std::expected<void, TandryError>> MagicLink::send(std::string email) const {
  AuthAPI::MagicLinkRequest request{.email = std::move(email)};
  auto answer = co_await open.magicLinkRequest(request);
  co_return acknowledged(answer, "MagicLinkRequest");
}

Runtime::Task<std::expected<AuthAPI::User, TandryError>> MagicLink::verify(std::string token) const {
  AuthAPI::MagicLinkVerifyRequest request{.token = std::move(token)};
  auto answer = co_await open.magicLinkVerify(request);
  if (!answer) co_return std::unexpected(answer.error());
  const TokenPair tokens{answer->accessToken, answer->refreshToken, answer->expiresIn, std::nullopt};
  const std::optional<AuthAPI::User> user = answer->user;
  co_return co_await start.start(tokens, user);
}

}  // namespace Tandry
