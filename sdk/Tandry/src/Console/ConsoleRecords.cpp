/*
 * Converts stored numbers to the console's enums and derives what is shown of a record: file name,
 * state, host and path. Numbers out of range and URLs that do not parse give an empty result or
 * the text as it stands, not an error.
 */
#include "Tandry/Console/ConsoleRecords.hpp"

#include <boost/url/parse.hpp>

namespace Tandry {

std::optional<TDLogLevel> logLevel(std::int64_t raw) {
  if (raw < 0 || raw > 6) return std::nullopt;
  return static_cast<TDLogLevel>(raw);
}

std::string_view description(TDLogLevel level) {
  // Indexed by the level's number, so the order here has to follow the enum.
  static constexpr std::string_view names[] = {"trace", "debug", "info", "notice", "warning", "error", "critical"};
  return names[static_cast<std::size_t>(level)];
}

const std::vector<TDLogLevel>& allLogLevels() {
  static const std::vector<TDLogLevel> all = {TDLogLevel::trace,   TDLogLevel::debug, TDLogLevel::info,
                                              TDLogLevel::notice,  TDLogLevel::warning, TDLogLevel::error,
                                              TDLogLevel::critical};
  return all;
}

// Trailing slashes are ignored: "src/a.cpp/" gives "a.cpp". An empty path or one of slashes alone
// comes back unchanged.
std::string TDLogEntry::fileName() const {
  auto end = file.find_last_not_of('/');
  if (end == std::string::npos) return file;
  auto start = file.rfind('/', end);
  return file.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::optional<TDNetworkTaskKind> networkTaskKind(std::int64_t raw) {
  if (raw < 0 || raw > 4) return std::nullopt;
  return static_cast<TDNetworkTaskKind>(raw);
}

std::optional<TDNetworkState> networkState(std::int64_t raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<TDNetworkState>(raw);
}

// An error outweighs any status, and neither of them means pending. So 302 is a success, while 404
// and 0 are failures.
TDNetworkState TDNetworkRecord::stateFor(std::optional<std::int64_t> status, bool hasError) {
  if (hasError) return TDNetworkState::failure;
  if (!status) return TDNetworkState::pending;
  return *status >= 100 && *status <= 399 ? TDNetworkState::success : TDNetworkState::failure;
}

std::optional<std::string> TDNetworkRecord::host() const {
  auto parsed = boost::urls::parse_uri_reference(url);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
  return std::string(parsed->encoded_host());
}

std::string TDNetworkRecord::pathAndQuery() const {
  auto parsed = boost::urls::parse_uri_reference(url);
  if (!parsed) return url;
  std::string path = parsed->path();
  if (path.empty()) path = "/";
  if (parsed->has_query()) {
    std::string query = parsed->query();
    if (!query.empty()) return path + "?" + query;
  }
  return path;
}

}  // namespace Tandry
