#pragma once

#include "Tandry/HTTP/HTTPHeaders.hpp"
#include "Tandry/Text/URL.hpp"

#include <optional>
#include <string>

namespace Tandry {

// One HTTP request as the transport builds it and the session sends it.
struct HTTPRequest {
  std::string method = "GET";
  URL url;
  HTTPHeaders headers;
  std::optional<std::string> body;
};

}  // namespace Tandry
