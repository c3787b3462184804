#include "Tandry/Auth/Sessions.hpp"

#include "Acknowledgement.hpp"

namespace Tandry {

Runtime::Task<std::expected<AuthAPI::SessionList, TandryError>> Sessions::list() const {
  co_return co_await api.listSessions();
}

Runtime::Task<std::expected<void, TandryError>> Sessions::revoke(std::string id) const {
  auto answer = co_await api.revokeSession(id);
  co_return acknowledged(answer, "RevokeSession");
}

Runtime::Task<std::expected<void, TandryError>> Sessions::revokeAll() const {
  auto answer = co_await api.revokeAllSessions();
  co_return acknowledged(answer, "RevokeAllSessions");
}

}  // namespace Tandry
