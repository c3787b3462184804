#include "Tandry/Auth/MFA.hpp"

#include "Acknowledgement.hpp"

namespace Tandry {

namespace {

TokenPair tokensOf(const AuthAPI::MFALoginResponse& answer) {
  return TokenPair{answer.accessToken, answer.refreshToken, answer.expiresIn, std::nullopt};
}

// The held session with the stepped-up access token.
Runtime::Task<std::expected<Session, TandryError>> steppedUp(SessionStarter start, AuthAPI::StepUpRequestValue body) {
  auto answer = co_await start.api.stepUp(body);
  if (!answer) co_return std::unexpected(answer.error());
  auto session = co_await start.session->stepUp(answer->accessToken, answer->expiresIn);
  if (!session) co_return std::unexpected(session.error().asTandryError("StepUp"));
  co_return *session;
}

}  // namespace

Runtime::Task<std::expected<AuthAPI::User, TandryError>> MFA::challenge(std::string mfaToken,
                                                                        AuthAPI::MFAChallengeRequest::TypeValue type,
                                                                        std::string code) const {
  AuthAPI::MFAChallengeRequest request{.code = std::move(code), .mfaToken = std::move(mfaToken), .type = type};
  auto answer = co_await open.mfaChallenge(request);
  if (!answer) co_return std::unexpected(answer.error());
  const TokenPair tokens = tokensOf(*answer);
  const std::optional<AuthAPI::User> none;
  co_return co_await start.start(tokens, none);
}

Runtime::Task<std::expected<AuthAPI::User, TandryError>> MFA::recovery(std::string mfaToken, std::string code) const {
  AuthAPI::MFARecoveryRequest request{.code = std::move(code), .mfaToken = std::move(mfaToken)};
  auto answer = co_await open.mfaRecovery(request);
  if (!answer) co_return std::unexpected(answer.error());
  const TokenPair tokens = tokensOf(*answer);
  const std::optional<AuthAPI::User> none;
  co_return co_await start.start(tokens, none);
}

Runtime::Task<std::expected<std::optional<AuthAPI::User>, TandryError>> MFA::sendSmsCode(std::string mfaToken) const {
  AuthAPI::MFASMSChallengeRequest request{.mfaToken = std::move(mfaToken)};
  auto answer = co_await open.mfaSmsChallenge(request);
  if (!answer) co_return std::unexpected(answer.error());
  const AuthAPI::MFALoginResponse* signedIn = answer->asMfaLoginResponse();
  if (!signedIn) co_return std::nullopt;
  // The service finished the sign-in at once: dropping its tokens would leave the user signed out
  // with the sign-in spent.
  const TokenPair tokens = tokensOf(*signedIn);
  const std::optional<AuthAPI::User> none;
  auto user = co_await start.start(tokens, none);
  if (!user) co_return std::unexpected(user.error());
  co_return std::optional<AuthAPI::User>(std::move(*user));
}

Runtime::Task<std::expected<void, TandryError>> MFA::sendEmailCode(std::string mfaToken) const {
  AuthAPI::MFAEmailChallengeRequest request{.mfaToken = std::move(mfaToken)};
  auto answer = co_await open.mfaEmailChallenge(request);
  co_return dropped(answer);
}

Runtime::Task<std::expected<Session, TandryError>> MFA::stepUp(std::string code) const {
  auto body = AuthAPI::StepUpRequestValue::stepUpTotpRequest(AuthAPI::StepUpTOTPRequest{.code = std::move(code)});
  auto stepping = steppedUp(start, std::move(body));
  co_return co_await std::move(stepping);
}

Runtime::Task<std::expected<void, TandryError>> MFA::sendStepUpSmsCode() const {
  auto answer = co_await api.stepUpSmsSend();
  co_return dropped(answer);
}

Runtime::Task<std::expected<Session, TandryError>> MFA::stepUpSms(std::string smsCode) const {
  auto body = AuthAPI::StepUpRequestValue::stepUpSmsRequest(AuthAPI::StepUpSMSRequest{.code = std::move(smsCode)});
  auto stepping = steppedUp(start, std::move(body));
  co_return co_await std::move(stepping);
}

Runtime::Task<std::expected<AuthAPI::MFAEnrollResponse, TandryError>> MFA::enrollTotp() const {
  AuthAPI::MFAEnrollRequest request{.type = AuthAPI::MFAEnrollRequest::TypeValue::totp};
  co_return co_await api.mfaEnroll(request);
}

Runtime::Task<std::expected<void, TandryError>> MFA::verifyTotp(std::string code) const {
  AuthAPI::MFAVerifyEnrollmentRequest request{.code = std::move(code)};
  auto answer = co_await api.mfaVerifyEnrollment(request);
  co_return dropped(answer);
}

Runtime::Task<std::expected<AuthAPI::MFASMSEnrollResponse, TandryError>> MFA::enrollSms(std::string phone) const {
  AuthAPI::MFASMSEnrollRequest request{.phone = std::move(phone)};
  co_return co_await api.mfaSmsEnroll(request);
}

Runtime::Task<std::expected<void, TandryError>> MFA::verifySms(std::string code) const {
  AuthAPI::MFASMSVerifyRequest request{.code = std::move(code)};
  auto answer = co_await api.mfaSmsVerifyEnrollment(request);
  co_return dropped(answer);
}

Runtime::Task<std::expected<void, TandryError>> MFA::enrollEmail() const {
  auto answer = co_await api.mfaEmailEnroll();
  co_return dropped(answer);
}

Runtime::Task<std::expected<AuthAPI::MFAFactorList, TandryError>> MFA::factors() const {
  co_return co_await api.mfaListFactors();
}

Runtime::Task<std::expected<void, TandryError>> MFA::removeFactor(std::string id, std::string currentPassword) const {
  AuthAPI::MFARemoveRequest request{.currentPassword = std::move(currentPassword)};
  auto answer = co_await api.mfaRemoveFactor(id, request);
  co_return dropped(answer);
}

}  // namespace Tandry
