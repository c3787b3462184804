#pragma once

#include "Tandry/Console/ConsoleRecords.hpp"

#include <cstdint>
#include <optional>

namespace Tandry {

namespace ConsoleWireSchema {
inline constexpr std::int64_t version = 1;
}

// One line of a session file: a log entry or a completed exchange.
struct ConsoleStoredRecord {
  std::int64_t schemaVersion = ConsoleWireSchema::version;
  std::optional<TDLogEntry> message;
  std::optional<TDNetworkRecord> network;

  static ConsoleStoredRecord of(TDLogEntry entry) { return {ConsoleWireSchema::version, std::move(entry), std::nullopt}; }
  static ConsoleStoredRecord of(TDNetworkRecord record) {
    return {ConsoleWireSchema::version, std::nullopt, std::move(record)};
  }
  friend bool operator==(const ConsoleStoredRecord&, const ConsoleStoredRecord&) = default;
};

}  // namespace Tandry
