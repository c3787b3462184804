/*
 * Rounds dates to millisecond counts and makes lowercase random ids, prefixed to tell anonymous
 * identities from sessions.
 */
#include "TandryAnalytics/AnalyticsTime.hpp"

#include "Tandry/Text/UUID.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace TandryAnalytics {

double milliseconds(Tandry::Date date) { return std::round(date.secondsSince1970 * 1000.0); }

std::optional<std::int64_t> wholeMilliseconds(Tandry::Date date) {
  const double value = milliseconds(date);
  // 2^63 fits a double but not an int64, so the upper bound is exclusive; casting NaN or an
  // out-of-range value would be undefined.
  if (!std::isfinite(value) || value < -0x1p63 || value >= 0x1p63) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::string lowerUUID() {
  auto text = Tandry::UUID::random().text();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string newAnonymousId() { return "anon_" + lowerUUID(); }
std::string newSessionId() { return "ses_" + lowerUUID(); }

}  // namespace TandryAnalytics
