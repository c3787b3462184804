#include "Tandry/Auth/Email.hpp"

#include "Acknowledgement.hpp"

namespace Tandry {

Runtime::Task<std::expected<void, TandryError>> Email::verify(AuthAPI::VerifyEmailRequest request) const {
  auto answer = co_await open.verifyEmail(request);
  co_return dropped(answer);
}

Runtime::Task<std::expected<AuthAPI::ResendResult, TandryError>> Email::resendVerification(std::string email) const {
  AuthAPI::ResendVerificationRequest request{.email = std::move(email)};
  co_return co_await open.resendVerification(request);
}

}  // namespace Tandry
