#pragma once

#include "Tandry/Console/ConsoleSession.hpp"
#include "Tandry/Console/ConsoleStoredRecord.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The console store's JSON: compact, "/" written as "\/", dates as milliseconds since 1970, UUIDs
// in upper case, bytes as standard Base64, absent values left out. Writing fails (absent) only for
// a number that is not finite; reading fails as a whole on a missing required key, a wrong type, a
// raw value outside its enumeration, or a bad UUID or Base64 text. Unknown keys are ignored.
namespace Tandry::ConsoleCoding {

std::optional<std::string> encoded(const TDBodyRef& value);
std::optional<std::string> encoded(const TDLogEntry& value);
std::optional<std::string> encoded(const TDNetworkRecord& value);
std::optional<std::string> encoded(const TDNetworkMetrics& value);
std::optional<std::string> encoded(const ConsoleSession& value);
std::optional<std::string> encoded(const ConsoleStoredRecord& value);
std::optional<std::string> encoded(const std::vector<ConsoleSession>& manifest);
// Appends the record's JSON to `out`, as `encoded` writes it; when it cannot be written, `out` is
// left as it was and the answer is false.
bool appendEncoded(std::string& out, const ConsoleStoredRecord& value);

std::optional<TDBodyRef> bodyRef(std::string_view json);
std::optional<TDLogEntry> logEntry(std::string_view json);
std::optional<TDNetworkRecord> networkRecord(std::string_view json);
std::optional<TDNetworkMetrics> networkMetrics(std::string_view json);
std::optional<ConsoleSession> session(std::string_view json);
std::optional<ConsoleStoredRecord> storedRecord(std::string_view json);
std::optional<std::vector<ConsoleSession>> manifest(std::string_view json);

}  // namespace Tandry::ConsoleCoding
