/*
 * Converts between seconds since 1970 UTC and date texts with a zone, using integer arithmetic
 * alone. read() checks the text, counts the days with daysFromCivil() and takes off the zone
 * offset; write() splits the seconds into days and a rest, and civilFromDays() finds the date.
 * write() always gives UTC with a Z.
 */
#include "SocialTime.hpp"

#include <QRegularExpression>

namespace Corvane::SocialTime {

namespace {

constexpr std::int64_t day = 86400;

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts the leap day at the end of the
  // counted year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The proleptic Gregorian date of a count of days from 1970-01-01.
Civil civilFromDays(std::int64_t z) {
  z += 719468;
  // Integer division rounds toward zero; the shift makes it round down for negative days.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

QString padded(std::int64_t value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

}  // namespace

// A zone is required and fractions of a second are refused, so "2026-03-05T10:00:00.5Z" gives
// nullopt.
std::optional<std::int64_t> read(const QString& text) {
  static const QRegularExpression form(
      QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
  const auto match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const auto part = [&match](int i) { return match.capturedView(i).toInt(); };
  const int year = part(1), month = part(2), dayOfMonth = part(3), hour = part(4), minute = part(5),
            second = part(6);
  static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || dayOfMonth < 1) return std::nullopt;
  if (dayOfMonth > monthDays[month - 1] + (month == 2 && leap(year) ? 1 : 0)) return std::nullopt;
  // A leap second reads as the second after it.
  if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::int64_t offset = 0;
  if (match.capturedLength(7) == 0) {
    const int zoneHours = part(9), zoneMinutes = part(10);
    if (zoneHours > 23 || zoneMinutes > 59) return std::nullopt;
    // 12:00:00+02:00 gives 7200, which is subtracted below to reach 10:00:00 UTC.
    offset = (zoneHours * 60 + zoneMinutes) * 60 * (match.capturedView(8) == u"-" ? -1 : 1);
  }
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(dayOfMonth)) * day +
         hour * 3600 + minute * 60 + second - offset;
}

QString write(std::int64_t seconds) {
  // Rounds down before 1970 too: -1 gives day -1 and 86399 seconds within it,
  // 1969-12-31T23:59:59Z.
  const std::int64_t days = seconds >= 0 ? seconds / day : -((-seconds + day - 1) / day);
  const std::int64_t within = seconds - days * day;
  const Civil date = civilFromDays(days);
  return padded(date.year, 4) + u'-' + padded(date.month, 2) + u'-' + padded(date.day, 2) + u'T' +
         padded(within / 3600, 2) + u':' + padded(within / 60 % 60, 2) + u':' + padded(within % 60, 2) + u'Z';
}

}  // namespace Corvane::SocialTime
