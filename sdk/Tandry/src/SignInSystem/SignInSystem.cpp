#include "Tandry/SignInSystem/SignInSystem.hpp"

#include "Tandry/SignInSystem/BrowserSignIn.hpp"
#include "Tandry/SignInSystem/FidoAuthenticator.hpp"
#include "Tandry/SignInSystem/PasskeyCeremony.hpp"
#include "Tandry/SignInSystem/ProviderExchange.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

namespace {

Runtime::Task<std::expected<AppleCredential, TandryError>> appleUnavailable(const std::string&) {
  TandryError error;
  error.op = "SignInWithApple";
  error.code = "unavailable";
  error.message = std::string(Texts::appleUnavailable);
  co_return std::unexpected(std::move(error));
}

Runtime::Task<std::expected<SignInSystem::BrowserReturn, TandryError>> systemBrowser(
    const SignInSystem::PageAddress& page, const std::string& redirectURI) {
  const BrowserSignIn::Options options{BrowserSignIn::xdgOpen(), std::chrono::minutes(10), Runtime::systemClock()};
  co_return co_await BrowserSignIn::run(page, redirectURI, options);
}

Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>> providerExchange(const HTTPRequest& request) {
  const auto session = ProviderExchange::session();
  const auto clock = Runtime::systemClock();
  co_return co_await ProviderExchange::send(request, session, clock);
}

Runtime::Task<std::expected<AuthAPI::WebAuthnAssertionResponse, TandryError>> securityKeyAssertion(
    const PasskeyOptions& options) {
  FidoAuthenticator authenticator;
  co_return co_await PasskeyCeremony::assertion(options, authenticator);
}

Runtime::Task<std::expected<AuthAPI::WebAuthnAttestationResponse, TandryError>> securityKeyCreation(
    const PasskeyOptions& options) {
  FidoAuthenticator authenticator;
  co_return co_await PasskeyCeremony::creation(options, authenticator);
}

}  // namespace

const SignInSystem& SignInSystem::live() {
  static const SignInSystem system{std::string(applicationIdentifier),
                                   appleUnavailable,
                                   systemBrowser,
                                   providerExchange,
                                   securityKeyAssertion,
                                   securityKeyCreation};
  return system;
}

}  // namespace Tandry
