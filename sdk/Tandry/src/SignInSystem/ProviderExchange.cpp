#include "Tandry/SignInSystem/ProviderExchange.hpp"

#include "Tandry/Text/Texts.hpp"

#include <boost/asio/error.hpp>
#include "Tandry/Runtime/Deadline.hpp"

namespace Tandry {

namespace {

Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>> exchange(HTTPRequest request,
                                                                      std::shared_ptr<HTTPSession> session) {
  auto opened = co_await session->open(request);
  if (!opened) co_return std::unexpected(opened.error());
  ProviderAnswer answer;
  answer.status = static_cast<int>(opened->head.status);
  while (answer.body.size() <= ProviderAnswer::bodyLimit) {
    auto got = co_await opened->body->read(answer.body);
    if (!got) co_return std::unexpected(got.error());
    if (*got == 0) break;
  }
  if (answer.body.size() > ProviderAnswer::bodyLimit + 1) answer.body.resize(ProviderAnswer::bodyLimit + 1);
  co_return answer;
}

}  // namespace

std::shared_ptr<HTTPSession> ProviderExchange::session() {
  static const std::shared_ptr<HTTPSession> shared = HTTPSession::make({limit, {}, {}, 2});
  return shared;
}

Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>> ProviderExchange::send(
    const HTTPRequest& request, const std::shared_ptr<HTTPSession>& session,
    const std::shared_ptr<const Runtime::Clock>& clock) {
  auto work = exchange(request, session);
  auto deadline = clock->sleep(limit);
  auto outcome = co_await Runtime::beforeDeadline(std::move(work), std::move(deadline));
  if (outcome) co_return std::move(*outcome);
  co_return std::unexpected(NetworkFailure{boost::asio::error::timed_out, std::string(Texts::timedOut), false});
}

}  // namespace Tandry
