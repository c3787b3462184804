#include "HomePosts.hpp"

#include <QRegularExpression>
#include <unicode/udat.h>

namespace Corvane::HomePosts {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The seconds since 1970 written with an ICU date pattern in the locale and the default zone.
QString patterned(std::int64_t seconds, const char16_t* pattern, const QLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const QByteArray name = locale.name().toUtf8();
  UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, name.constData(), nullptr, 0,
                                  reinterpret_cast<const UChar*>(pattern), -1, &status);
  if (U_FAILURE(status)) return {};
  UChar text[64];
  const int32_t length = udat_format(format, static_cast<UDate>(seconds) * 1000.0, text, 64, nullptr, &status);
  udat_close(format);
  if (U_FAILURE(status)) return {};
  return QString(reinterpret_cast<const QChar*>(text), length);
}

}  // namespace

std::optional<std::int64_t> internetTime(const QString& text) {
  static const QRegularExpression form(
      QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
  const auto match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const auto part = [&match](int i) { return match.capturedView(i).toInt(); };
  const int year = part(1), month = part(2), day = part(3), hour = part(4), minute = part(5), second = part(6);
  static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > monthDays[month - 1] + (month == 2 && leap(year) ? 1 : 0)) return std::nullopt;
  // A leap second reads as the second after it.
  if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::int64_t offset = 0;
  if (match.capturedLength(7) == 0) {
    const int zoneHours = part(9), zoneMinutes = part(10);
    if (zoneHours > 23 || zoneMinutes > 59) return std::nullopt;
    offset = (zoneHours * 60 + zoneMinutes) * 60 * (match.capturedView(8) == u"-" ? -1 : 1);
  }
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second - offset;
}

std::vector<ScheduledPost> scheduled(const std::vector<Row>& rows, std::int64_t now, const QLocale& locale) {
  std::vector<ScheduledPost> posts;
  for (const Row& row : rows) {
    if (posts.size() == most) break;
    if (row.state == u"cancelled" || row.state == u"failed") continue;
    ScheduledPost post;
    post.id = row.id;
    post.title = row.title;
    post.caption = row.caption;
    post.scheduledAt = internetTime(row.scheduledAt).value_or(now);
    post.dayLabel = patterned(post.scheduledAt, u"EEE", locale);
    post.dateLabel = patterned(post.scheduledAt, u"MMM d", locale);
    post.platform = SocialPlatforms::fromRaw(row.platform).value_or(SocialPlatform::instagram);
    post.palette = Palettes::fromRaw(row.palette.toStdString()).value_or(Palette::midnight);
    if (row.tiktokAudience) post.tiktokAudience = TikTokAudiences::fromRaw(*row.tiktokAudience);
    posts.push_back(std::move(post));
  }
  return posts;
}

}  // namespace Corvane::HomePosts
