#pragma once

#include "Tandry/HTTP/NetworkExchangeEnd.hpp"
#include "Tandry/HTTP/NetworkExchangeStart.hpp"

namespace Tandry {

// The debug console's receiver of HTTP exchanges. A transport reads the epoch when an attempt
// begins, reports the start before the request goes out and the end, with the same id, when the
// answer or the failure is in. Called from any task; neither call may fail.
class NetworkExchangeSink {
 public:
  virtual ~NetworkExchangeSink() = default;
  virtual long long currentEpoch() = 0;
  virtual void started(const NetworkExchangeStart& start) = 0;
  virtual void ended(const NetworkExchangeEnd& end) = 0;
};

}  // namespace Tandry
