#pragma once

#include "Tandry/Text/Date.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace TandryAnalytics {

// Milliseconds since 1970 as analytics records carry them: the seconds times 1000, rounded to the
// nearest whole number, halves away from zero.
double milliseconds(Tandry::Date date);
// The same as a whole number; none outside the 64-bit range (a clock gone wild).
std::optional<std::int64_t> wholeMilliseconds(Tandry::Date date);

// A new random UUID as lower-case text.
std::string lowerUUID();
// "anon_" and "ses_" followed by a new lower-case UUID.
std::string newAnonymousId();
std::string newSessionId();

}  // namespace TandryAnalytics
