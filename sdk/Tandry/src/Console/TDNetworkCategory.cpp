/*
 * Maps network categories to their texts, and URL paths to categories. One table holds each
 * category's raw value, title and infrastructure mark; the look-ups, the full list and the default
 * visible list all draw on it. A second table, of path prefixes, sorts a path such as pathOfURL
 * gives into a category.
 */
#include "Tandry/Console/TDNetworkCategory.hpp"

#include <boost/url/parse.hpp>

#include <array>
#include <utility>

namespace Tandry {

namespace {

struct CategoryRow {
  TDNetworkCategory category;
  std::string_view raw;
  std::string_view title;
  bool infrastructure;
};

// Rows must stand in the order of the enum's values, since row() uses the value as the index: a
// row out of place would give another category's texts.
constexpr std::array<CategoryRow, 9> categoryRows = {{
    {TDNetworkCategory::backend, "backend", "Backend", false},
    {TDNetworkCategory::auth, "auth", "Auth", false},
    {TDNetworkCategory::app, "app", "App", false},
    {TDNetworkCategory::storage, "storage", "Storage", false},
    {TDNetworkCategory::notifications, "notifications", "Notifications", false},
    {TDNetworkCategory::flags, "flags", "Flags", true},
    {TDNetworkCategory::analytics, "analytics", "Analytics", true},
    {TDNetworkCategory::session, "session", "Session", true},
    {TDNetworkCategory::realtime, "realtime", "Realtime", true},
}};

// The first match wins, so the longer /auth/ paths must come before /auth/ itself: after it,
// /auth/token/refresh would count as auth, not session.
constexpr std::array<std::pair<std::string_view, TDNetworkCategory>, 9> pathPrefixes = {{
    {"/analytics/", TDNetworkCategory::analytics},
    {"/flags/", TDNetworkCategory::flags},
    {"/auth/token/refresh", TDNetworkCategory::session},
    {"/auth/pow/challenge", TDNetworkCategory::session},
    {"/auth/installations", TDNetworkCategory::session},
    {"/auth/", TDNetworkCategory::auth},
    {"/oauth/", TDNetworkCategory::auth},
    {"/notify/", TDNetworkCategory::notifications},
    {"/storage/", TDNetworkCategory::storage},
}};

const CategoryRow& row(TDNetworkCategory category) { return categoryRows[static_cast<std::size_t>(category)]; }

}  // namespace

std::string_view rawValue(TDNetworkCategory category) { return row(category).raw; }
std::string_view title(TDNetworkCategory category) { return row(category).title; }
bool isInfrastructure(TDNetworkCategory category) { return row(category).infrastructure; }

std::optional<TDNetworkCategory> networkCategory(std::string_view raw) {
  for (const auto& each : categoryRows)
    if (each.raw == raw) return each.category;
  return std::nullopt;
}

const std::vector<TDNetworkCategory>& allNetworkCategories() {
  static const std::vector<TDNetworkCategory> all = [] {
    std::vector<TDNetworkCategory> made;
    for (const auto& each : categoryRows) made.push_back(each.category);
    return made;
  }();
  return all;
}

std::vector<TDNetworkCategory> defaultVisibleCategories() {
  std::vector<TDNetworkCategory> visible;
  for (auto category : allNetworkCategories())
    if (!isInfrastructure(category)) visible.push_back(category);
  return visible;
}

std::string pathOfURL(std::string_view url) {
  if (auto parsed = boost::urls::parse_uri_reference(url)) {
    // path() decodes percent escapes and leaves the query out: /a%20b?x=1 gives "/a b".
    std::string path = parsed->path();
    if (!path.empty()) return path;
  }
  // Reached when parsing fails or the path is empty. The text is then cut by hand, escapes kept; a
  // host with no slash after it gives "/".
  auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  auto rest = url.substr(scheme + 3);
  auto slash = rest.find('/');
  if (rest.empty() || slash == std::string_view::npos) return "/";
  return std::string(rest.substr(slash));
}

TDNetworkCategory categoryForPath(std::string_view path) {
  for (const auto& [prefix, category] : pathPrefixes)
    if (path.starts_with(prefix)) return category;
  // "/auth" without its closing slash matches no prefix and lands here too.
  return TDNetworkCategory::backend;
}

}  // namespace Tandry
