#pragma once

#include "Tandry/Text/Date.hpp"
#include "Tandry/HTTP/TDNetworkTaskKind.hpp"
#include "Tandry/Text/URL.hpp"

#include <map>
#include <optional>
#include <string>

namespace Tandry {

// The start of one exchange as the debug console receives it.
struct NetworkExchangeStart {
  std::string id;
  std::string method;
  URL url;
  std::map<std::string, std::string> headers;
  std::optional<std::string> body;
  TDNetworkTaskKind kind = TDNetworkTaskKind::data;
  Date startedAt;
  std::optional<long long> epoch;
};

}  // namespace Tandry
