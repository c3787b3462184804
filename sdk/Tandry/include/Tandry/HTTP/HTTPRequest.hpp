#pragma once

#include "Tandry/HTTP/HTTPHeaders.hpp"
#include "Tandry/Text/URL.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace Tandry {

// One HTTP request as the transport builds it and the session sends it.
struct HTTPRequest {
  std::string method = "GET";
  URL url;
  HTTPHeaders headers;
  std::optional<std::string> body;
  // The instant by which the exchange must be over, when it is earlier than the session's own
  // time limit gives (monotonic clock).
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

}  // namespace Tandry
