/*
 * Splits an absolute URL into stored parts and joins them back into the forms a client needs.
 * Parsing lowercases the scheme and host but keeps path, query and fragment in their encoded form.
 * It yields nothing when there is no host or the port is unusable. The other methods only read
 * those parts, and the absolute form builds on the authority.
 */
#include "Tandry/Text/URL.hpp"

#include "Tandry/Text/ASCIICase.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace Tandry {

std::optional<URL> URL::parse(std::string_view text) {
  auto parsed = boost::urls::parse_absolute_uri(text);
  if (!parsed) {
    // parse_absolute_uri refuses fragments; try again with them allowed.
    auto withFragment = boost::urls::parse_uri(text);
    if (!withFragment) return std::nullopt;
    parsed = boost::urls::parse_absolute_uri(std::string_view(text).substr(0, text.find('#')));
    if (!parsed) return std::nullopt;
  }
  const boost::urls::url_view& view = *parsed;
  if (!view.has_authority() || view.encoded_host().empty()) return std::nullopt;
  URL url;
  url.scheme = lowercased(std::string_view(view.scheme()));
  std::string host(view.encoded_host());
  // The encoded host of "[::1]" carries its brackets; "::1" is stored instead, and authority()
  // puts the brackets back when it sees a colon.
  if (view.host_type() == boost::urls::host_type::ipv6) host = std::string(view.encoded_host_address());
  url.host = lowercased(host);
  if (view.has_port()) {
    // port_number() gives 0 for a port beyond 16 bits, so "70000" is refused here while a literal
    // "0" passes. "host:" with no digits is refused too.
    if (view.port().empty() || (view.port_number() == 0 && view.port() != "0")) return std::nullopt;
    url.port = view.port_number();
  }
  url.path = std::string(view.encoded_path());
  if (view.has_query()) url.query = std::string(view.encoded_query());
  if (auto hash = text.find('#'); hash != std::string_view::npos) url.fragment = std::string(text.substr(hash + 1));
  return url;
}

std::string URL::authority() const {
  std::string text = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port) text += ":" + std::to_string(*port);
  return text;
}

int URL::effectivePort() const {
  if (port) return *port;
  return scheme == "http" ? 80 : 443;
}

std::string URL::target() const {
  std::string text = path.empty() ? "/" : path;
  if (query) text += "?" + *query;
  return text;
}

std::string URL::absoluteString() const {
  std::string text = scheme + "://" + authority() + path;
  if (query) text += "?" + *query;
  if (fragment) text += "#" + *fragment;
  return text;
}

}  // namespace Tandry
