#pragma once

#include "Tandry/Call/Credentials.hpp"
#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/URL.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// The client's realtime socket as far as the client drives it: made idle with everything it needs
// to connect, told to probe, to resend the token and to disconnect. Channels and connecting belong
// to the realtime library; until a channel is wanted nothing is connected, so the three commands
// have nothing to act on.
class RealtimeSocket {
 public:
  // A device proof for the socket's opening request, for a bound token.
  using SessionProof = std::function<Runtime::Task<std::expected<std::optional<std::string>, TandryError>>(
      std::string method, URL url, std::string accessToken)>;
  enum class Status { idle, connecting, open, closed };

  struct Settings {
    URL base;
    std::string publishableKey;
    Credentials::AccessToken accessToken;
    SessionProof sessionProof;
    std::shared_ptr<HTTPSession> session;
    double heartbeatSeconds = 25;
    double replyTimeout = 10;
    std::vector<double> backoff{0.5, 1, 2, 5, 10, 30};
    std::vector<double> refusedBackoff{1, 2, 5, 10, 30, 60, 300};
  };

  explicit RealtimeSocket(Settings settings) : settings_(std::move(settings)) {}

  const Settings& settings() const { return settings_; }
  Status status() const { return Status::idle; }
  // A heartbeat at once, watched for its reply.
  Runtime::Task<void> probe() { co_return; }
  // The current token to every joined channel.
  Runtime::Task<void> resendAccessToken() { co_return; }
  Runtime::Task<void> disconnect() { co_return; }

 private:
  Settings settings_;
};

}  // namespace Tandry
