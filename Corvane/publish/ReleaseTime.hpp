#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// When the episode goes out: the short list of offered times, times typed in words, and the one
// rule that writes a release time as text. Days are counted on an ICU Gregorian calendar in a
// time zone (the user's own unless a zone is named); a wall time a daylight-saving change skips
// becomes the next valid one, one it repeats the first. Times are milliseconds since 1970 UTC.
namespace Corvane::ReleaseTime {

using Moment = double;  // milliseconds since 1970-01-01 00:00 UTC (ICU's UDate)

// The calendar a release time is read on: its time zone (an IANA id; empty for the user's own)
// and the locale it is written in (empty for the process's own).
struct Zone {
  std::string timeZone;
  std::string locale;
};

// Now (none), the first offered time (this evening at 18:00, or 06:00 the next morning once the
// evening has begun), then the next Thursday and Monday at 06:00 after now, in order, leaving out
// one equal to the first offered time.
std::vector<std::optional<Moment>> whens(Moment now, const Zone& zone = {});

// Every date and time the text names, in the order they appear (the phrases are listed in the
// publish README), resolved against now.
std::vector<Moment> times(const QString& text, Moment now, const Zone& zone = {});
// The first of them strictly after now; none when the text names no future time.
std::optional<Moment> read(const QString& text, Moment now, const Zone& zone = {});

// "Now"; "Today · " or "Tomorrow · " and the short time; else the full weekday, abbreviated
// month and day as the locale writes them, " · " and the short time.
QString label(std::optional<Moment> at, Moment now, const Zone& zone = {});

// A moment as whole seconds since 1970, rounded to the nearest (halves away from zero); none for
// a moment outside the 64-bit range or not a number.
std::optional<std::int64_t> seconds(Moment at);

}  // namespace Corvane::ReleaseTime
