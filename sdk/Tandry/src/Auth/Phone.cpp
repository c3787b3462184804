#include "Tandry/Auth/Phone.hpp"

namespace Tandry {

Runtime::Task<std::expected<AuthAPI::PhoneOTPRequestResult, TandryError>> Phone::sendCode(std::string phone) const {
  AuthAPI::PhoneOTPRequest request{.channel = "sms", .phone = std::move(phone)};
  co_return co_await open.requestPhoneOtp(request);
}

Runtime::Task<std::expected<SignInResult, TandryError>> Phone::verifyCode(std::string phone, std::string code) const {
  AuthAPI::PhoneOTPVerifyRequest request{.phone = std::move(phone), .token = std::move(code)};
  auto answer = co_await open.verifyPhoneOtp(request);
  if (!answer) co_return std::unexpected(answer.error());
  if (auto demand = answer->asMfaRequiredResponse())
    co_return SignInResult::mfaRequired(demand->mfaToken, demand->factors);
  const AuthAPI::PhoneOTPSession& session = *answer->asPhoneOtpSession();
  // The answer's user is only a summary: the session's user is fetched.
  const TokenPair tokens{session.accessToken, session.refreshToken, session.expiresIn, std::nullopt};
  const std::optional<AuthAPI::User> none;
  auto user = co_await start.start(tokens, none);
  if (!user) co_return std::unexpected(user.error());
  co_return SignInResult::signedIn(std::move(*user));
}

}  // namespace Tandry
