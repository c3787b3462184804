#pragma once

#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Session/SessionManager.hpp"

#include <memory>

namespace Tandry {

// The transport of one backend machine: calls with back-off retries and refresh on 401, streams
// and single sendings with refresh on 401 alone. It acts for whoever is signed in on the client at
// the moment of each call.
class BackendTransport final : public TandryTransport, public TandryStreaming, public TandrySendingOnce {
 public:
  BackendTransport(std::shared_ptr<TandryTransport> calls, std::shared_ptr<HTTPTransport> http,
                   std::shared_ptr<SessionManager> session);

  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override;
  // Only a failure to open the stream is repaired; what the open stream delivers later is not.
  Runtime::Task<std::expected<TandryLines, TandryError>> stream(const TandryCall& call) override;
  Runtime::Task<std::expected<TandryReply, TandryError>> sendOnce(const TandryCall& call) override;

  const std::shared_ptr<TandryTransport> calls;
  const std::shared_ptr<HTTPTransport> http;
  const std::shared_ptr<SessionManager> session;
};

}  // namespace Tandry
