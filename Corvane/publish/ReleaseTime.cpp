/*
 * Turns typed words into moments, offers a short list of release times and writes a moment as a
 * label. For typed text, scan() finds days and times and joins neighbours, resolve() places each
 * on the calendar relative to now, and read() takes the first one still ahead. Each public call
 * that needs a calendar makes its own for the zone and hands it down; the helpers move it as they
 * work, so they set its time before they read it. When it can't be made, only the immediate
 * release is offered, text yields nothing and the label reads "Now".
 */
#include "ReleaseTime.hpp"

#include "PublishTexts.hpp"

#include <QRegularExpression>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Corvane::ReleaseTime {

namespace {

using namespace Qt::StringLiterals;

icu::Locale localeOf(const Zone& zone) {
  return zone.locale.empty() ? icu::Locale::getDefault() : icu::Locale(zone.locale.c_str());
}

// ICU hands over a zone the caller must delete, hence the unique_ptr. For an id it doesn't know,
// it returns its unknown zone, which behaves as GMT, and not null.
std::unique_ptr<icu::TimeZone> timeZoneOf(const Zone& zone) {
  return std::unique_ptr<icu::TimeZone>(zone.timeZone.empty()
                                            ? icu::TimeZone::createDefault()
                                            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.timeZone)));
}

// A Gregorian calendar in the zone with the wall-time rules: skipped times move to the next valid
// one, repeated ones take the first.
std::unique_ptr<icu::Calendar> calendarOf(const Zone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar takes ownership of the zone, so the pointer is released to it; keeping it here as
  // well would delete it twice.
  auto calendar = std::make_unique<icu::GregorianCalendar>(timeZoneOf(zone).release(), localeOf(zone), status);
  if (U_FAILURE(status)) return nullptr;
  // Where clocks jump from 02:00 to 03:00, a typed 02:30 becomes 03:00. Where they fall back from
  // 02:00 to 01:00, 01:30 means the earlier of the two.
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  return calendar;
}

// The wall time hour:minute on the day `days` after now's day.
std::optional<Moment> wallTime(icu::Calendar& calendar, Moment now, int days, int hour, int minute) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(now, status);
  // Adds calendar days and not multiples of 24 hours, so a day of 23 or 25 hours still ends on the
  // right date.
  if (days != 0) calendar.add(UCAL_DATE, days, status);
  calendar.set(UCAL_HOUR_OF_DAY, hour);
  calendar.set(UCAL_MINUTE, minute);
  calendar.set(UCAL_SECOND, 0);
  // Seconds and milliseconds of now would otherwise remain in the result, and whens() could not
  // recognise two equal offers by comparing them.
  calendar.set(UCAL_MILLISECOND, 0);
  const Moment at = calendar.getTime(status);
  // One check is enough: ICU calls given a failed status do nothing and pass it on.
  if (U_FAILURE(status)) return std::nullopt;
  return at;
}

// Leaves the calendar standing at `at`, so a caller can't count on the time it held before.
int field(icu::Calendar& calendar, Moment at, UCalendarDateFields which) {
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(at, status);
  return calendar.get(which, status);
}

// Compares dates in the calendar's zone, not distance: 23:30 and 00:30 are an hour apart but on
// different days, while 00:10 and 23:50 share one.
bool sameDay(icu::Calendar& calendar, Moment a, Moment b) {
  return field(calendar, a, UCAL_ERA) == field(calendar, b, UCAL_ERA) &&
         field(calendar, a, UCAL_YEAR) == field(calendar, b, UCAL_YEAR) &&
         field(calendar, a, UCAL_DAY_OF_YEAR) == field(calendar, b, UCAL_DAY_OF_YEAR);
}

QString text(const icu::UnicodeString& unicode) {
  // Both classes hold UTF-16, so the units are copied as they are. The length is passed because
  // ICU's buffer need not end in a null.
  return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

// What the reader found at one place of the text: a day, a time of day, or both.
struct Found {
  // Offsets into the scanned text, with `end` one past the phrase. scan() reads what stands
  // between two finds from them.
  qsizetype start = 0;
  qsizetype end = 0;
  enum class Day { none, offset, weekday, nextWeekday, monthDay } day = Day::none;
  int offset = 0;   // days from today, for `offset`
  int weekday = 0;  // 1 Sunday ... 7 Saturday
  int month = 0;    // 0 January ... 11 December
  int date = 0;
  std::optional<std::pair<int, int>> time;  // hour and minute
  int defaultHour = 9;                      // a day named without a time
};

// The order matters: index plus one is ICU's weekday number, so "friday" at index 5 gives 6. The
// months' indexes are ICU's month numbers as they stand, from 0.
const QStringList weekdays{u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s,
                           u"saturday"_s};
const QStringList months{u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                         u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};

// Three letters decide, so "September", "sept" and "Sep" all give 8. An unknown name gives -1.
int monthOf(const QString& name) { return int(months.indexOf(name.left(3).toLower())); }

// "may" appears once because its short and full forms are the same.
const QString monthNames =
    u"january|february|march|april|may|june|july|august|september|october|november|december|"
    "jan|feb|mar|apr|jun|jul|aug|sept|sep|oct|nov|dec"_s;

const QRegularExpression& phrases() {
  // At the same starting place the earlier alternative wins, so "7:30 pm" is taken as a 12-hour
  // time before the 24-hour form can claim "7:30". A bare "7" matches nothing: a number needs am
  // or pm, minutes or a month. Compiled once, on first use.
  static const QRegularExpression expression(
      u"\\b(?<h12>\\d{1,2})(?::(?<m12>\\d{2}))?\\s*(?<half>[ap])\\.?m\\b\\.?"
      "|\\b(?<h24>\\d{1,2}):(?<m24>\\d{2})\\b"
      "|\\b(?<noon>noon|midday)\\b|\\b(?<midnight>midnight)\\b"
      "|\\b(?<word>today|tonight|tomorrow|yesterday)\\b"
      "|\\bnext\\s+(?<next>sunday|monday|tuesday|wednesday|thursday|friday|saturday)\\b"
      "|\\b(?<weekday>sunday|monday|tuesday|wednesday|thursday|friday|saturday)\\b"
      "|\\b(?<month>"_s +
          monthNames +
          u")\\.?\\s+(?<mday>\\d{1,2})(?:st|nd|rd|th)?\\b"
          "|\\b(?<dday>\\d{1,2})(?:st|nd|rd|th)?\\s+(?:of\\s+)?(?<dmonth>"_s +
          monthNames + u")\\b"_s,
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return expression;
}

std::vector<Found> scan(const QString& text) {
  std::vector<Found> found;
  auto matches = phrases().globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    Found item{match.capturedStart(), match.capturedEnd()};
    // A named group that took no part in the match has the start -1; that tells which alternative
    // was found.
    auto has = [&](const char* name) { return match.capturedStart(QString::fromLatin1(name)) >= 0; };
    auto number = [&](const char* name) { return match.captured(QString::fromLatin1(name)).toInt(); };
    if (has("h12")) {
      const int hour = number("h12"), minute = has("m12") ? number("m12") : 0;
      // An impossible time such as "13 pm" or "7:75 pm" is dropped whole, without trying a smaller
      // part of it.
      if (hour < 1 || hour > 12 || minute > 59) continue;
      const bool pm = match.captured(u"half"_s).toLower() == u"p";
      // The remainder turns 12 into 0 before the half-day is added: 12 am gives 0, 12 pm gives 12
      // and 7 pm gives 19.
      item.time = std::pair{hour % 12 + (pm ? 12 : 0), minute};
    } else if (has("h24")) {
      const int hour = number("h24"), minute = number("m24");
      if (hour > 23 || minute > 59) continue;
      item.time = std::pair{hour, minute};
    } else if (has("noon")) {
      item.time = std::pair{12, 0};
    } else if (has("midnight")) {
      item.time = std::pair{0, 0};
    } else if (has("word")) {
      const QString word = match.captured(u"word"_s).toLower();
      item.day = Found::Day::offset;
      item.offset = word == u"tomorrow" ? 1 : word == u"yesterday" ? -1 : 0;
      // Used only when no time is joined to it: "tonight" means 20:00, but "tonight 9 pm" means
      // 21:00.
      if (word == u"tonight") item.defaultHour = 20;
    } else if (has("next")) {
      item.day = Found::Day::nextWeekday;
      item.weekday = int(weekdays.indexOf(match.captured(u"next"_s).toLower())) + 1;
    } else if (has("weekday")) {
      item.day = Found::Day::weekday;
      item.weekday = int(weekdays.indexOf(match.captured(u"weekday"_s).toLower())) + 1;
    } else {
      item.day = Found::Day::monthDay;
      item.month = monthOf(has("month") ? match.captured(u"month"_s) : match.captured(u"dmonth"_s));
      item.date = has("mday") ? number("mday") : number("dday");
      // Only a rough check, as the month's length can depend on the year; resolve() rejects 31
      // April.
      if (item.month < 0 || item.date < 1 || item.date > 31) continue;
    }
    found.push_back(item);
  }
  // A day and a time next to each other ("Friday 7 am", "7 am on Friday") are one moment.
  static const QRegularExpression joiner(u"^[\\s,]*(?:at|on|@)?[\\s,]*$"_s, QRegularExpression::CaseInsensitiveOption);
  std::vector<Found> joined;
  for (std::size_t i = 0; i < found.size(); ++i) {
    Found item = found[i];
    if (i + 1 < found.size()) {
      const Found& next = found[i + 1];
      // True when exactly one of the two names a day. Two days or two times in a row remain
      // separate moments.
      const bool pair = (item.day != Found::Day::none) != (next.day != Found::Day::none);
      // Only spaces, commas and one "at", "on" or "@" may stand between them. A dropped phrase
      // still counts as text here, so in "Friday 25:00 7 am" the day and the last time stay apart.
      if (pair && joiner.match(text.mid(item.end, next.start - item.end)).hasMatch()) {
        if (item.day == Found::Day::none) {
          Found day = next;
          day.start = item.start;
          day.time = item.time;
          item = day;
        } else {
          item.time = next.time;
        }
        item.end = next.end;
        // The neighbour is used up. In "Friday 7 am Monday" the time goes to Friday, and Monday
        // stands alone at 09:00.
        ++i;
      }
    }
    joined.push_back(item);
  }
  return joined;
}

// The result may lie in the past, as "yesterday" does; read() leaves those out.
std::optional<Moment> resolve(icu::Calendar& calendar, const Found& item, Moment now) {
  const int today = field(calendar, now, UCAL_DAY_OF_WEEK);
  const auto [hour, minute] = item.time.value_or(std::pair{item.defaultHour, 0});
  switch (item.day) {
    case Found::Day::none: {
      // A time alone is the next time the clock shows it: today, or tomorrow once it has passed.
      auto at = wallTime(calendar, now, 0, hour, minute);
      if (at && *at <= now) at = wallTime(calendar, now, 1, hour, minute);
      return at;
    }
    case Found::Day::offset:
      return wallTime(calendar, now, item.offset, hour, minute);
    case Found::Day::weekday: {
      // Days until the weekday, 0 to 6. From Wednesday (4) to Monday (2) it is (2 - 4 + 7) % 7 =
      // 5.
      const int ahead = (item.weekday - today + 7) % 7;
      auto at = wallTime(calendar, now, ahead, hour, minute);
      // Only today's own weekday can already have passed: on a Friday at 08:00, "Friday 7 am"
      // means a week later.
      if (at && *at <= now && ahead == 0) at = wallTime(calendar, now, 7, hour, minute);
      return at;
    }
    case Found::Day::nextWeekday: {
      const int ahead = (item.weekday - today + 7) % 7;
      // Differs from a plain weekday only on that very day: on a Friday "next Friday" is 7 days
      // off even if the hour is still ahead. On a Wednesday it is 2 days off, just like "Friday".
      return wallTime(calendar, now, ahead == 0 ? 7 : ahead, hour, minute);
    }
    case Found::Day::monthDay: {
      // This year's, or next year's once it has passed; a day the month lacks names nothing.
      for (int years = 0; years < 2; ++years) {
        UErrorCode status = U_ZERO_ERROR;
        calendar.setTime(now, status);
        const int year = calendar.get(UCAL_YEAR, status) + years;
        // Drops what is left of now, milliseconds included. The calendar is then set to the first
        // of the month so that the maximum is asked of the right month, with no overflow into the
        // next.
        calendar.clear();
        calendar.set(year, item.month, 1);
        // Goes on to the next year instead of giving up: in 2027, "29 Feb" finds 2028. In 2025
        // neither year has the day, so the result is none.
        if (item.date > calendar.getActualMaximum(UCAL_DATE, status)) continue;
        calendar.set(year, item.month, item.date, hour, minute, 0);
        const Moment at = calendar.getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        if (at > now || years == 1) return at;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::optional<Moment>> whens(Moment now, const Zone& zone) {
  std::vector<std::optional<Moment>> offered{std::nullopt};
  auto calendar = calendarOf(zone);
  if (!calendar) return offered;
  const Moment evening = wallTime(*calendar, now, 0, 18, 0).value_or(now);
  // Once the evening has begun, the next morning: 06:00 on the next day's wall clock.
  const Moment first = evening > now ? evening : wallTime(*calendar, evening, 1, 6, 0).value_or(evening);
  offered.push_back(first);
  std::vector<Moment> mornings;
  for (const int weekday : {UCAL_THURSDAY, UCAL_MONDAY}) {
    // Eight days, because today counts too: on a Thursday after 06:00 the next one is 7 days
    // ahead.
    for (int days = 0; days <= 7; ++days) {
      const auto at = wallTime(*calendar, now, days, 6, 0);
      if (at && *at > now && field(*calendar, *at, UCAL_DAY_OF_WEEK) == weekday) {
        // On a Wednesday at 20:00 the first offer is already Thursday 06:00, so that morning is
        // left out. The loop still ends there and doesn't offer the Thursday a week later.
        if (*at != first) mornings.push_back(*at);
        break;
      }
    }
  }
  // Thursday is searched first, but from a Friday on Monday comes earlier.
  std::ranges::sort(mornings);
  offered.insert(offered.end(), mornings.begin(), mornings.end());
  return offered;
}

std::vector<Moment> times(const QString& text, Moment now, const Zone& zone) {
  std::vector<Moment> found;
  auto calendar = calendarOf(zone);
  if (!calendar) return found;
  for (const Found& item : scan(text))
    if (const auto at = resolve(*calendar, item, now)) found.push_back(*at);
  return found;
}

std::optional<Moment> read(const QString& text, Moment now, const Zone& zone) {
  for (const Moment at : times(text, now, zone))
    if (at > now) return at;
  return std::nullopt;
}

QString label(std::optional<Moment> at, Moment now, const Zone& zone) {
  if (!at) return PublishTexts::now;
  auto calendar = calendarOf(zone);
  const icu::Locale locale = localeOf(zone);
  std::unique_ptr<icu::DateFormat> timeFormat(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  if (!calendar || !timeFormat) return PublishTexts::now;
  // A new format uses the process's default zone, so it needs the named one before it writes. It
  // takes ownership, hence a second zone object beside the calendar's.
  timeFormat->adoptTimeZone(timeZoneOf(zone).release());
  icu::UnicodeString shortTime;
  timeFormat->format(*at, shortTime);
  const QString time = text(shortTime);
  if (sameDay(*calendar, *at, now)) return PublishTexts::today + time;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(now, status);
  calendar->add(UCAL_DATE, 1, status);
  const Moment tomorrow = calendar->getTime(status);
  if (U_SUCCESS(status) && sameDay(*calendar, *at, tomorrow)) return PublishTexts::tomorrow + time;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return time;
  // Names the wanted fields, and the locale settles order and punctuation: American English gives
  // "Friday, Jun 5", while German puts the day before the month.
  const icu::UnicodeString pattern = generator->getBestPattern(u"EEEEMMMd", status);
  icu::SimpleDateFormat dateFormat(pattern, locale, status);
  // Without a date pattern the short time alone is still returned.
  if (U_FAILURE(status)) return time;
  dateFormat.adoptTimeZone(timeZoneOf(zone).release());
  icu::UnicodeString date;
  dateFormat.format(*at, date);
  return text(date) + PublishTexts::separator + time;
}

std::optional<std::int64_t> seconds(Moment at) {
  const double rounded = std::round(at / 1000.0);
  // The bounds lie just inside the 64-bit limit of about 9.22e18, since casting a double beyond it
  // is undefined. Infinity and not-a-number are caught first.
  if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace Corvane::ReleaseTime
