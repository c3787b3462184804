#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/Transit/SealedValueConsole.hpp"
#include "Tandro/Transit/TransitRequest.hpp"
#include "Tandry/Call/TandryCall.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandro {

// A call gathered in plain form before its marked places are sealed.
struct TransitCall {
  std::string info;
  std::vector<std::string> marks;
  Tandry::TandryCall bare;
  std::optional<std::string> body;
  std::optional<std::string> query;
  std::shared_ptr<SealedValueConsole> console;

  // One value sealed or opened, for the console.
  struct Told {
    std::string sealed;
    std::string plain;
    std::string field;
  };

  // The call with a fresh request key in its "Tandry-Encryption" header and its body and query
  // places sealed under it. `ephemeral` and `symmetric` fix the key's random parts (tests).
  std::expected<TransitRequest, BackendError> seal(const std::string& kid, std::string_view key,
                                                   std::optional<std::string_view> ephemeral = std::nullopt,
                                                   std::optional<std::string_view> symmetric = std::nullopt) const;

  // Begins with "/body/" or "/query/".
  static bool isRequestPlace(std::string_view place);
};

}  // namespace Tandro
