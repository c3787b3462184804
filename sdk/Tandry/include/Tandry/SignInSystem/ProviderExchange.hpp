#pragma once

#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/SignInSystem/ProviderAnswer.hpp"

#include <memory>

namespace Tandry {

// One exchange with an outside identity provider over the SDK's HTTP engine: no redirect
// followed, no cookies or cache, at most 65,537 bytes of the body read, 10 seconds in all.
class ProviderExchange {
 public:
  static constexpr std::chrono::seconds limit{10};

  // The session of these exchanges, made once per process.
  static std::shared_ptr<HTTPSession> session();

  static Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>> send(
      const HTTPRequest& request, const std::shared_ptr<HTTPSession>& session,
      const std::shared_ptr<const Runtime::Clock>& clock);
};

}  // namespace Tandry
