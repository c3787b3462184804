#include "Tandry/Auth/Auth.hpp"

#include "Tandry/Call/CommonHeaders.hpp"
#include "Tandry/Text/Texts.hpp"

#include <cctype>

// Sign-up, the guest sign-in and sign-in with e-mail and password.

namespace Tandry {

namespace {

// Letters, 2 or 3 of them, then parts of 1 to 8 letters or digits, each after "-".
bool isLanguageTag(std::string_view tag) {
  std::size_t first = 0;
  while (first < tag.size() && std::isalpha(static_cast<unsigned char>(tag[first]))) ++first;
  if (first < 2 || first > 3) return false;
  std::size_t at = first;
  while (at < tag.size()) {
    if (tag[at] != '-') return false;
    std::size_t length = 0;
    ++at;
    while (at < tag.size() && std::isalnum(static_cast<unsigned char>(tag[at]))) ++at, ++length;
    if (length < 1 || length > 8) return false;
  }
  return true;
}

std::optional<TokenPair> tokensOf(const AuthAPI::SignupResult& answer) {
  if (!answer.accessToken || !answer.refreshToken || !answer.expiresIn) return std::nullopt;
  return TokenPair{*answer.accessToken, *answer.refreshToken, *answer.expiresIn, std::nullopt};
}

}  // namespace

std::optional<std::string> Auth::defaultLocale(const std::vector<std::string>& localizations) {
  for (const auto& entry : localizations) {
    if (entry == "Base") continue;
    std::string tag = languageTag(entry);
    if (tag.empty() || tag.size() > 35 || !isLanguageTag(tag)) return std::nullopt;
    return tag;
  }
  return std::nullopt;
}

Runtime::Task<std::expected<AuthAPI::SignupResult, TandryError>> Auth::signUp(AuthAPI::SignupRequest request) const {
  auto answer = co_await open_.signup(request);
  if (!answer) co_return std::unexpected(answer.error());
  // An account that must confirm its address first comes without tokens: nothing starts.
  if (auto tokens = tokensOf(*answer)) {
    const std::optional<AuthAPI::User> user = answer->user;
    auto started = co_await start_.start(*tokens, user);
    if (!started) co_return std::unexpected(started.error());
  }
  co_return *answer;
}

Runtime::Task<std::expected<AuthAPI::SignupResult, TandryError>> Auth::signUp(std::string email, std::string password,
                                                                              std::optional<std::string> locale) const {
  if (!locale) locale = defaultLocale(localizations_());
  AuthAPI::SignupRequest request{
      .email = std::move(email), .locale = std::move(locale), .password = std::move(password)};
  auto signing = signUp(std::move(request));
  co_return co_await std::move(signing);
}

Runtime::Task<std::expected<AuthAPI::User, TandryError>> Auth::signInAnonymously(
    std::optional<std::string> locale) const {
  if (!locale) locale = defaultLocale(localizations_());
  const std::optional<AuthAPI::AnonymousSignInRequest> request = AuthAPI::AnonymousSignInRequest{.locale = locale};
  auto answer = co_await open_.signInAnonymously(request);
  if (!answer) co_return std::unexpected(answer.error());
  auto tokens = tokensOf(*answer);
  if (!tokens) {
    TandryError error;
    error.op = "SignInAnonymously";
    error.code = "invalid_answer";
    error.message = std::string(Texts::guestAnsweredNoSession);
    co_return std::unexpected(error);
  }
  const std::optional<AuthAPI::User> user = answer->user;
  co_return co_await start_.start(*tokens, user);
}

Runtime::Task<std::expected<SignInResult, TandryError>> Auth::signIn(std::string email, std::string password) const {
  AuthAPI::LoginRequest request{.email = std::move(email), .password = std::move(password)};
  auto answer = co_await open_.login(request);
  if (!answer) co_return std::unexpected(answer.error());
  if (auto demand = answer->asMfaRequiredResponse())
    co_return SignInResult::mfaRequired(demand->mfaToken, demand->factors);
  const AuthAPI::LoginResult& login = *answer->asLoginResult();
  const TokenPair tokens{login.accessToken, login.refreshToken, login.expiresIn, std::nullopt};
  const std::optional<AuthAPI::User> user = login.user;
  auto started = co_await start_.start(tokens, user);
  if (!started) co_return std::unexpected(started.error());
  co_return SignInResult::signedIn(std::move(*started));
}

}  // namespace Tandry
