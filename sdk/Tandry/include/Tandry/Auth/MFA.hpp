#pragma once

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"

#include <expected>
#include <optional>
#include <string>

namespace Tandry {

// Multi-factor sign-in and the user's factors: finishing a sign-in that asked for a second factor
// (a code, or a recovery code, for the pending sign-in's token), stepping the held session up with
// a fresh code, and enrolling, listing and removing factors. Each operation is one contract call;
// only the sign-in finishes start a session and only the step-ups change the held one. Arguments
// are sent as given. Holds no state; it must outlive the tasks it hands out.
struct MFA {
  AuthAPI::Client api{nullptr};
  AuthAPI::Client open{nullptr};
  SessionStarter start;

  // The user of the session started (signed in, then the user fetched and updated).
  Runtime::Task<std::expected<AuthAPI::User, TandryError>> challenge(std::string mfaToken,
                                                                     AuthAPI::MFAChallengeRequest::TypeValue type,
                                                                     std::string code) const;
  Runtime::Task<std::expected<AuthAPI::User, TandryError>> recovery(std::string mfaToken, std::string code) const;
  // Asks the service to text a code for the pending sign-in. When the service answers with a whole
  // session instead, that session starts and its user is given; otherwise none.
  Runtime::Task<std::expected<std::optional<AuthAPI::User>, TandryError>> sendSmsCode(std::string mfaToken) const;
  Runtime::Task<std::expected<void, TandryError>> sendEmailCode(std::string mfaToken) const;

  // A new access token for the held session; its refresh token and user stay. "session_changed"
  // when the session ended or changed user meanwhile.
  Runtime::Task<std::expected<Session, TandryError>> stepUp(std::string code) const;
  Runtime::Task<std::expected<void, TandryError>> sendStepUpSmsCode() const;
  Runtime::Task<std::expected<Session, TandryError>> stepUpSms(std::string smsCode) const;

  Runtime::Task<std::expected<AuthAPI::MFAEnrollResponse, TandryError>> enrollTotp() const;
  Runtime::Task<std::expected<void, TandryError>> verifyTotp(std::string code) const;
  Runtime::Task<std::expected<AuthAPI::MFASMSEnrollResponse, TandryError>> enrollSms(std::string phone) const;
  Runtime::Task<std::expected<void, TandryError>> verifySms(std::string code) const;
  Runtime::Task<std::expected<void, TandryError>> enrollEmail() const;
  Runtime::Task<std::expected<AuthAPI::MFAFactorList, TandryError>> factors() const;
  Runtime::Task<std::expected<void, TandryError>> removeFactor(std::string id, std::string currentPassword) const;
};

}  // namespace Tandry
