/*
 * Hands calls on to parts the client already holds: the user transport, the session manager, the
 * session store and a locked capture hook. An upload gets the refresh after a 401 but not the
 * retry layer that ordinary calls have. The stored user is read from the store itself, while the
 * other session reads ask the manager.
 */
#include "Tandry/Client/RefreshOn401.hpp"
#include "Tandry/Client/TandryClient.hpp"

// Session access, uploads, the per-user transport and the capture hook.

namespace Tandry {

Runtime::Task<std::expected<TandryReply, TandryError>> TandryClient::upload(const TandryCall& call,
                                                                            const Progress& progress) {
  // The lambda captures nothing and takes everything as parameters, so the coroutine frame owns
  // its copies and the upload outlives the caller's references.
  return [](TandryCall copy, Progress progress, std::shared_ptr<HTTPTransport> http,
            std::shared_ptr<SessionManager> session) -> Runtime::Task<std::expected<TandryReply, TandryError>> {
    auto sending = [&](const TandryCall& sent) { return http->upload(sent, progress); };
    co_return co_await withRefreshOn401<TandryReply>(copy, *session, sending);
  }(call, progress, userHTTP_, session_);
}

std::shared_ptr<TandryTransport> TandryClient::transport(const std::string& userId) const { return personal_(userId); }

std::optional<std::string> TandryClient::storedUserId() const {
  auto stored = store_->load();
  if (!stored || !*stored) return std::nullopt;
  return (*stored)->userId();
}

std::optional<std::string> TandryClient::signedInUserNow() const { return session_->userIdNow(); }

Runtime::Task<std::optional<Session>> TandryClient::currentSession() const { return session_->currentSession(false); }

TandryClient::OnceReporter TandryClient::captureOnce() {
  // A copy leaves the lock, so the reporter never runs while it is held.
  return onceReports_.withLock([](const auto& reporter) { return reporter; });
}

void TandryClient::setCaptureOnce(OnceReporter reporter) {
  onceReports_.withLock([&](auto& kept) { kept = std::move(reporter); });
}

}  // namespace Tandry
