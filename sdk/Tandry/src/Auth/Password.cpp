#include "Tandry/Auth/Password.hpp"

#include "Acknowledgement.hpp"

namespace Tandry {

Runtime::Task<std::expected<void, TandryError>> Password::requestReset(std::string email) const {
  AuthAPI::PasswordResetRequest request{.email = std::move(email)};
  auto answer = co_await open.passwordResetRequest(request);
  co_return acknowledged(answer, "PasswordResetRequest");
}

Runtime::Task<std::expected<void, TandryError>> Password::confirmReset(std::string token,
                                                                       std::string newPassword) const {
  AuthAPI::PasswordResetConfirmRequest request{.newPassword = std::move(newPassword), .token = std::move(token)};
  auto answer = co_await open.passwordResetConfirm(request);
  co_return acknowledged(answer, "PasswordResetConfirm");
}

Runtime::Task<std::expected<void, TandryError>> Password::change(AuthAPI::PasswordChangeRequest request) const {
  auto answer = co_await api.passwordChange(request);
  co_return acknowledged(answer, "PasswordChange");
}

Runtime::Task<std::expected<void, TandryError>> Password::set(AuthAPI::PasswordSetRequest request) const {
  auto answer = co_await api.setPassword(request);
  co_return acknowledged(answer, "SetPassword");
}

}  // namespace Tandry
