#pragma once

#include "Tandry/Console/TDBodyRef.hpp"
#include "Tandry/Console/TDNetworkCategory.hpp"
#include "Tandry/HTTP/TDNetworkMetrics.hpp"
#include "Tandry/HTTP/TDNetworkTaskKind.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/UUID.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the debug console records: log entries and network exchanges, as plain values.
namespace Tandry {

// Severity, ordered from trace (0) to critical (6).
enum class TDLogLevel : std::int64_t { trace, debug, info, notice, warning, error, critical };

std::optional<TDLogLevel> logLevel(std::int64_t raw);
std::string_view description(TDLogLevel level);
const std::vector<TDLogLevel>& allLogLevels();

using TextMap = std::map<std::string, std::string>;

// One log entry, its message and metadata already redacted. An entry without a call site has an
// empty file and function and line 0.
struct TDLogEntry {
  UUID id;
  Date createdAt;
  TDLogLevel level = TDLogLevel::info;
  std::string label;
  std::string message;
  TextMap metadata;
  std::string file;
  std::string function;
  std::uint64_t line = 0;

  // The last component of `file` (`file` itself when it has none).
  std::string fileName() const;
  friend bool operator==(const TDLogEntry&, const TDLogEntry&) = default;
};

std::optional<TDNetworkTaskKind> networkTaskKind(std::int64_t raw);

enum class TDNetworkState : std::int64_t { pending, success, failure };

std::optional<TDNetworkState> networkState(std::int64_t raw);

// One network exchange, recorded pending when it starts and completed (same id) when it ends. Its
// URL, headers, bodies and error text are redacted before it is made.
struct TDNetworkRecord {
  UUID id;
  Date createdAt;
  std::string label;
  TDNetworkTaskKind kind = TDNetworkTaskKind::data;
  TDNetworkCategory category = TDNetworkCategory::backend;
  std::string method;
  std::string url;
  TextMap requestHeaders;
  std::optional<TDBodyRef> requestBody;
  std::optional<TextMap> currentRequestHeaders;
  std::optional<std::int64_t> statusCode;
  TextMap responseHeaders;
  std::optional<TDBodyRef> responseBody;
  std::optional<std::string> errorDomain;
  std::optional<std::int64_t> errorCode;
  std::optional<std::string> errorDescription;
  double duration = 0;
  std::optional<TDNetworkMetrics> metrics;
  std::optional<std::string> requestId;
  TDNetworkState state = TDNetworkState::pending;

  // Failure with an error whatever the status; pending without a status; success for 100 to 399.
  static TDNetworkState stateFor(std::optional<std::int64_t> status, bool hasError);

  // The URL's host as written; absent when the URL does not parse or has none.
  std::optional<std::string> host() const;
  // The decoded path ("/" when empty) and query ("?" only before a non-empty one).
  std::string pathAndQuery() const;
  bool isFailure() const { return state == TDNetworkState::failure; }
  std::int64_t requestBodySize() const { return requestBody ? requestBody->size : 0; }
  std::int64_t responseBodySize() const { return responseBody ? responseBody->size : 0; }

  friend bool operator==(const TDNetworkRecord&, const TDNetworkRecord&) = default;
};

}  // namespace Tandry
