#pragma once

#include "Tandro/Transit/SealedValueConsole.hpp"
#include "Tandro/Transit/TDTransitConfig.hpp"
#include "Tandro/Transit/TransitKeys.hpp"

#include <memory>

namespace Tandro {

// What a backend client made with a field-encryption configuration holds: the configuration, the
// key cache every client of one core client shares, and the console sealed values may be shown in.
struct BackendTransit {
  TDTransitConfig config;
  std::shared_ptr<TransitKeys> keys;
  std::shared_ptr<SealedValueConsole> console;
};

}  // namespace Tandro
