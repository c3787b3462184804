#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Corvane::SocialTime {

// Seconds since 1970 of an internet date and time ("2026-03-05T09:30:00Z", "…+01:00"); none for
// anything else, fractions of a second included.
std::optional<std::int64_t> read(const QString& text);
// The internet date and time in UTC, to the second, zone "Z": "2026-03-05T09:30:00Z".
QString write(std::int64_t seconds);

}  // namespace Corvane::SocialTime
