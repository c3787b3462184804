#pragma once

#include "Tandry/HTTP/NetworkFailure.hpp"
#include "Tandry/HTTP/TDNetworkMetrics.hpp"

#include <map>
#include <optional>
#include <string>

namespace Tandry {

// The end of one exchange: its answer (status, lowercased headers, body) or its failure.
struct NetworkExchangeEnd {
  std::string id;
  std::optional<int> status;
  std::map<std::string, std::string> headers;
  std::optional<std::string> body;
  std::optional<NetworkFailure> error;
  double duration = 0;
  std::optional<std::string> requestId;
  std::optional<TDNetworkMetrics> metrics;
};

// The answer's request id: its "x-request-id" header (the headers lowercased).
inline std::optional<std::string> requestIdOf(const std::map<std::string, std::string>& headers) {
  auto found = headers.find("x-request-id");
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

}  // namespace Tandry
