/*
 * Turns the backend's rows of scheduled posts into at most four posts with their labels, in the
 * order the rows came. Each kept row's time is read to seconds first, since both labels are
 * written from those seconds through ICU. A field that does not read takes a fallback, so the row
 * still shows.
 */
#include "HomePosts.hpp"

#include "SocialTime.hpp"

#include <unicode/udat.h>

namespace Corvane::HomePosts {

namespace {

// The seconds since 1970 written with an ICU date pattern in the locale and the default zone.
QString patterned(std::int64_t seconds, const char16_t* pattern, const QLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const QByteArray name = locale.name().toUtf8();
  UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, name.constData(), nullptr, 0,
                                  reinterpret_cast<const UChar*>(pattern), -1, &status);
  if (U_FAILURE(status)) return {};
  UChar text[64];
  // ICU takes milliseconds: 60 seconds go in as 60000.0. A label longer than the 64 units fails as
  // an overflow and comes back empty.
  const int32_t length = udat_format(format, static_cast<UDate>(seconds) * 1000.0, text, 64, nullptr, &status);
  // Closed before the status is looked at, so a failed format does not leak it.
  udat_close(format);
  if (U_FAILURE(status)) return {};
  return QString(reinterpret_cast<const QChar*>(text), length);
}

}  // namespace

std::vector<ScheduledPost> scheduled(const std::vector<Row>& rows, std::int64_t now, const QLocale& locale) {
  std::vector<ScheduledPost> posts;
  for (const Row& row : rows) {
    // Counts the posts kept, not the rows read: six rows with the first two cancelled still give
    // four.
    if (posts.size() == most) break;
    if (row.state == u"cancelled" || row.state == u"failed") continue;
    ScheduledPost post;
    post.id = row.id;
    post.title = row.title;
    post.caption = row.caption;
    post.scheduledAt = SocialTime::read(row.scheduledAt).value_or(now);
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
