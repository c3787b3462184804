#include "Tandry/Auth/Auth.hpp"

#include "Acknowledgement.hpp"

#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/SignIn/MemorySocialTransactions.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

// Construction, the session, and the account. Sign-up and sign-in are in Auth+SignIn.cpp.

namespace Tandry {

namespace {

TandryError keptByAppRefusal(std::string op) {
  TandryError error;
  error.op = std::move(op);
  error.code = "session_kept_by_app";
  error.message = std::string(Texts::sessionKeptByApp);
  return error;
}

}  // namespace

std::shared_ptr<Auth> Auth::make(Parts parts) {
  auto auth = unfollowed(std::move(parts));
  auth->follow();
  return auth;
}

std::shared_ptr<Auth> Auth::unfollowed(Parts parts) { return std::shared_ptr<Auth>(new Auth(parts)); }

void Auth::follow() {
  // The profile reader holds the facade weakly: the state lives inside it.
  std::weak_ptr<Auth> weak = weak_from_this();
  state_->follow(session_, [weak]() -> Runtime::Task<bool> {
    auto held = weak.lock();
    if (!held) co_return false;
    auto user = co_await held->currentUser();
    co_return user.has_value();
  });
}

Auth::Auth(Parts& parts)
    : api_(parts.api),
      open_(parts.open),
      session_(parts.session),
      configuration_(parts.configuration),
      localizations_(std::move(parts.localizations)),
      start_{api_, session_},
      mfa_{api_, open_, start_},
      magicLink_{open_, start_},
      phone_{open_, start_},
      password_{api_, open_},
      email_{open_},
      sessions_{api_},
      keptByApp_(parts.keptByApp) {
  passkeys_.api = api_;
  passkeys_.open = open_;
  passkeys_.start = start_;
  passkeys_.configuration = configuration_;
  passkeys_.system = parts.system;
  social_.open = open_;
  social_.start = start_;
  social_.configuration = configuration_;
  social_.system = parts.system;
  social_.store = parts.store
                      ? parts.store
                      : std::make_shared<MemorySocialTransactions>([] { return Runtime::systemClock()->wallNow(); });
  social_.retry = parts.retry;
  if (!localizations_) localizations_ = [] { return std::vector<std::string>{}; };
  state_ = parts.state ? parts.state : AuthState::make(parts.stored, parts.main);
}

// --- The session

Runtime::AsyncStream<AuthEvent> Auth::changes() const {
  auto [stream, continuation] = Runtime::AsyncStream<AuthEvent>::make();
  const std::string id = session_->addListener(
      [continuation](AuthEvent event, const std::optional<Session>&, bool) { continuation.yield(event); });
  // The manager is held weakly: a reader that outlives the client must not keep it.
  std::weak_ptr<SessionManager> manager = session_;
  continuation.onTermination([manager, id] {
    if (auto held = manager.lock()) held->removeListener(id);
  });
  return std::move(stream);
}

Runtime::Task<std::optional<Session>> Auth::currentSession() const {
  co_return co_await session_->currentSession(false);
}

Runtime::Task<std::optional<SessionEndReason>> Auth::sessionEndReason() const {
  co_return co_await session_->endReason();
}

Runtime::Task<std::optional<AuthAPI::User>> Auth::currentUser() const {
  const std::optional<Session> held = co_await session_->currentSession(false);
  if (!held) co_return std::nullopt;
  if (held->user())
    if (auto kept = SessionStarter::user(*held->user())) co_return kept;
  auto fetched = co_await api_.verifyTokenUser();
  if (!fetched) co_return std::nullopt;
  auto value = SessionStarter::userValue(*fetched);
  if (!value) co_return std::nullopt;
  co_await session_->updateUser(*value, held);
  co_return *fetched;
}

Runtime::Task<std::expected<AuthAPI::MeProfile, TandryError>> Auth::getUser() const {
  const std::optional<Session> held = co_await session_->currentSession(false);
  auto profile = co_await api_.getMe();
  if (!profile) co_return std::unexpected(profile.error());
  std::optional<AuthAPI::User> kept;
  if (held && held->user()) kept = SessionStarter::user(*held->user());
  if (kept) {
    kept->createdAt = profile->createdAt;
    kept->emailVerified = profile->emailVerified;
    kept->isAnonymous = profile->isAnonymous;
    auto value = SessionStarter::userValue(*kept);
    if (!value) co_return std::unexpected(value.error());
    co_await session_->updateUser(*value, held);
  } else {
    co_await currentUser();
  }
  co_return *profile;
}

Runtime::Task<std::expected<Session, TandryError>> Auth::refreshSession() const {
  auto renewed = co_await session_->refresh();
  if (!renewed) co_return std::unexpected(renewed.error().asTandryError("refresh"));
  co_return *renewed;
}

Runtime::Task<void> Auth::sessionChanged() const {
  co_await session_->loadIfNeeded();
  co_await session_->syncWithStore(true);
}

// --- The account

Runtime::Task<SignOutResult> Auth::signOut() const {
  if (keptByApp_) {
    co_await sessionChanged();
    co_return SignOutResult{};
  }
  const std::optional<Session> held = co_await session_->currentSession(true);
  SignOutResult result;
  if (held) {
    result.hadSession = true;
    co_await session_->runSignOutHooks(*held);
    // The local sign-out happens whatever the service answers; the answer only says whether the
    // service revoked the session too.
    auto told = co_await api_.logout();
    auto outcome = acknowledged(told, "Logout");
    if (!outcome) {
      result.serverFailure = outcome.error();
      SystemLog::write(SystemLog::Level::error, "auth",
                       std::string(Texts::signOutNotTold) + outcome.error().description());
    }
  }
  co_await session_->end(AuthEvent::signedOut, std::nullopt);
  co_return result;
}

Runtime::Task<std::expected<void, TandryError>> Auth::deleteAccount(std::optional<std::string> password) const {
  if (keptByApp_) co_return std::unexpected(keptByAppRefusal("DeleteAccount"));
  std::optional<AuthAPI::SelfDeleteRequest> body;
  if (password) body = AuthAPI::SelfDeleteRequest{.password = std::move(password)};
  auto answer = co_await api_.deleteAccount(body);
  if (!answer) co_return std::unexpected(answer.error());
  co_await session_->end(AuthEvent::signedOut, std::nullopt);
  co_return std::expected<void, TandryError>{};
}

Runtime::Task<std::expected<AuthAPI::User, TandryError>> Auth::setSession(std::string accessToken,
                                                                          std::string refreshToken,
                                                                          std::int64_t expiresIn) const {
  const TokenPair tokens{std::move(accessToken), std::move(refreshToken), expiresIn, std::nullopt};
  const std::optional<AuthAPI::User> none;
  co_return co_await start_.start(tokens, none);
}

}  // namespace Tandry
