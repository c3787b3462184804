#pragma once

#include "Tandry/Date.hpp"
#include "Tandry/TDNetworkTaskKind.hpp"
#include "Tandry/URL.hpp"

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
