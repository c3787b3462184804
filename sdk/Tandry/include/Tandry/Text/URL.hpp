#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// An absolute URL taken apart (RFC 3986): the parts are kept as written, percent-encoding included.
struct URL {
  std::string scheme;  // lower case
  std::string host;    // without brackets for IPv6 literals
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // Absent unless the text is an absolute URL with a host.
  static std::optional<URL> parse(std::string_view text);
  std::string absoluteString() const;
  // "host" or "host:port", brackets around IPv6 literals.
  std::string authority() const;
  // The port, or the scheme's default (443 for https, 80 for http).
  int effectivePort() const;
  // The path and query as a request target.
  std::string target() const;

  friend bool operator==(const URL&, const URL&) = default;
};

}  // namespace Tandry
