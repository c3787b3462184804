/*
 * Sends calls to a backend along two routes. send() uses the calls transport it was given, while
 * stream() and sendOnce() go straight to the HTTP transport, wrapped in withRefreshOn401() with
 * the shared session.
 */
#include "Tandry/Client/BackendTransport.hpp"

#include "Tandry/Client/RefreshOn401.hpp"

namespace Tandry {

BackendTransport::BackendTransport(std::shared_ptr<TandryTransport> calls, std::shared_ptr<HTTPTransport> http,
                                   std::shared_ptr<SessionManager> session)
    : calls(std::move(calls)), http(std::move(http)), session(std::move(session)) {}

Runtime::Task<std::expected<TandryReply, TandryError>> BackendTransport::send(const TandryCall& call) {
  return calls->send(call);
}

Runtime::Task<std::expected<TandryLines, TandryError>> BackendTransport::stream(const TandryCall& call) {
  // The lambda captures nothing and takes all it needs as parameters: those are copied into the
  // coroutine's frame, while captures would vanish with the temporary lambda at the end of this
  // statement.
  return [](TandryCall copy, std::shared_ptr<HTTPTransport> http,
            std::shared_ptr<SessionManager> session) -> Runtime::Task<std::expected<TandryLines, TandryError>> {
    // Capturing by reference works here because http is a parameter in the coroutine's frame,
    // which lasts until the co_await is done.
    auto opening = [&http](const TandryCall& sent) { return http->stream(sent); };
    co_return co_await withRefreshOn401<TandryLines>(copy, *session, opening);
  }(call, http, session);
}

Runtime::Task<std::expected<TandryReply, TandryError>> BackendTransport::sendOnce(const TandryCall& call) {
  return [](TandryCall copy, std::shared_ptr<HTTPTransport> http,
            std::shared_ptr<SessionManager> session) -> Runtime::Task<std::expected<TandryReply, TandryError>> {
    auto sending = [&http](const TandryCall& sent) { return http->send(sent); };
    co_return co_await withRefreshOn401<TandryReply>(copy, *session, sending);
  }(call, http, session);
}

}  // namespace Tandry
