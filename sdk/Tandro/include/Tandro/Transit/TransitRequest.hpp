#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/Transit/SealedValueConsole.hpp"
#include "Tandry/Call/TandryCall.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandro {

// One sealed attempt of a call: the call to send and the request key that opens its answer.
struct TransitRequest {
  Tandry::TandryCall call;
  std::string key;
  std::optional<std::uint64_t> epoch;
  std::shared_ptr<SealedValueConsole> console;

  // The answer's bytes with every sealed value at the places (under "/response") opened.
  std::expected<std::string, BackendError> open(const std::string& bytes, const std::vector<std::string>& places) const;
};

}  // namespace Tandro
