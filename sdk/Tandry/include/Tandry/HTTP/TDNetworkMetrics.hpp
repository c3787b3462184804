#pragma once

#include "Tandry/Text/Date.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// The timings of one finished task for the debug console.
struct TDNetworkMetrics {
  // One request and answer on one connection.
  struct Transaction {
    Date fetchStart;
    std::optional<Date> connectStart, connectEnd, secureConnectionStart, secureConnectionEnd;
    std::optional<Date> requestStart, requestEnd, responseStart, responseEnd;
    bool reusedConnection = false;
    std::string remoteAddress;
    std::optional<int> remotePort;
  };

  Date taskStart;
  Date taskEnd;
  int redirectCount = 0;
  std::vector<Transaction> transactions;
};

}  // namespace Tandry
