/*
 * Turns one library row and a moment into the short texts and values that the home card and the
 * archive row show. The two map builders at the end gather their values from the smaller functions
 * and pass one `now` down, so stage, date and progress are judged at the same moment. Dates go
 * through ICU formats cached per thread, while the other texts are joined from fixed pieces. A row
 * without a release time shows its length in place of a date.
 */
#include "EpisodeRowText.hpp"

#include "Brand.hpp"
#include "ClockText.hpp"
#include "HomeTexts.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <string>
#include <utility>
#include <memory>

using namespace Qt::StringLiterals;

namespace Corvane::EpisodeRowText {

QString plainNumber(std::int64_t number, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return plain.toString(qlonglong(number));
}

namespace {

// The instant in the locale's own pattern for the skeleton ("EEE", "MMMd"), in the process's
// time zone. Making a format is costly (it builds the locale's pattern generator), so each
// thread keeps the formats it made, set to the zone in use at each call.
QString formatted(std::int64_t seconds, const char* skeleton, const QLocale& locale) {
  thread_local std::map<std::pair<QString, std::string>, std::unique_ptr<icu::DateFormat>> made;
  // A new key starts with a null entry. If making the format fails, the entry stays null, so the
  // text is empty and the next call tries again.
  auto& format = made[{locale.name(), skeleton}];
  if (!format) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.name().toStdString().c_str());
    format.reset(icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(skeleton), where, status));
    if (U_FAILURE(status)) format.reset();
    if (!format) return {};
  }
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  // The cached format may date from before a change of the process's time zone, so the zone is
  // compared at each call and set only when it differs.
  if (zone && format->getTimeZone() != *zone) format->setTimeZone(*zone);
  icu::UnicodeString text;
  // ICU counts in milliseconds since 1970, so 60 seconds are passed as 60000.0.
  format->format(double(seconds) * 1000.0, text);
  // Both string types hold UTF-16, so the units can be taken as they are. The QString copies them,
  // because ICU's buffer goes with the local text.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The palette the cover look names, midnight for any other text.
QString paletteOf(const std::string& raw) {
  static const QStringList palettes{u"midnight"_s, u"forest"_s, u"paper"_s, u"oxblood"_s, u"graphite"_s};
  const QString name = QString::fromStdString(raw);
  // The fallback is the first entry, so the order of the list matters: midnight must stay in
  // front.
  return palettes.contains(name) ? name : palettes.front();
}

// The bars drawn on an episode's cover.
const QVariantList defaultBars{0.3, 0.6, 1.0, 0.5, 0.8, 0.35, 0.7, 0.45, 0.9, 0.4, 0.6, 0.25};

}  // namespace

QString releaseDate(const EpisodeStatus& status, std::int64_t now, const QLocale& locale) {
  if (!status.release) return {};
  // The status decides between the two forms; this function only picks the skeleton that goes with
  // the answer.
  const bool soon = status.releaseStyle(now) == EpisodeStatus::ReleaseStyle::weekday;
  return formatted(*status.release, soon ? "EEE" : "MMMd", locale);
}

QString when(const LibrarySummary& episode, std::int64_t now, const QLocale& locale) {
  const auto& release = episode.status.release;
  if (!release) return episode.length < 1 ? QString() : clockText(episode.length);
  // A release exactly at `now` already counts as out. With a release at 1000, 999 gives the due
  // lead and 1000 the out lead.
  return (now >= *release ? HomeTexts::outLead : HomeTexts::dueLead) + releaseDate(episode.status, now, locale);
}

QString stage(const LibrarySummary& episode, std::int64_t now) {
  const EpisodeStatus::Stage shown = episode.status.stage(now);
  // Only the clips stage has a second wording; the others use their own title even when clips
  // exist.
  if (shown == EpisodeStatus::Stage::clips && !episode.clips.isEmpty()) return HomeTexts::clipsMade;
  return title(shown);
}

QString detail(const LibrarySummary& episode, std::int64_t now, const QLocale& locale) {
  const auto& status = episode.status;
  const EpisodeStatus::Stage shown = status.stage(now);
  // The qualified name is needed, because the variable being declared already hides the function
  // of the same name.
  const QString stage = EpisodeRowText::stage(episode, now);
  if (!status.release) return episode.length < 1 ? stage : stage + HomeTexts::separator + clockText(episode.length);
  // This is reached only with a release time, so the date here is not empty for want of one.
  if (shown == EpisodeStatus::Stage::out)
    return HomeTexts::outLead + releaseDate(status, now, locale) + HomeTexts::separator + clockText(episode.length);
  return stage + HomeTexts::dueMiddle + releaseDate(status, now, locale);
}

QString titleLine(std::int64_t number, const QString& title, const QLocale& locale) {
  // With a title the number is written in plain ASCII digits whatever the locale; only the
  // untitled form below uses the locale's digits.
  if (!title.isEmpty()) return QString::number(number) + HomeTexts::separator + title;
  return plainNumber(number, locale) + HomeTexts::separator + HomeTexts::untitled;
}

QString cardTitle(std::int64_t number, const QString& title, const QLocale& locale) {
  // Untitled cards are told apart by their number, as the sidebar and the archive do.
  return title.isEmpty() ? titleLine(number, title, locale) : title;
}

QString numberText(std::int64_t number, const QLocale& locale) {
  return HomeTexts::numberLead + plainNumber(number, locale);
}

QVariantMap card(const LibrarySummary& episode, std::int64_t number, const QString& show, std::int64_t now,
                 const QLocale& locale) {
  const EpisodeStatus::Stage shown = episode.status.stage(now);
  // Stands in for an episode without its own cover look, so the palette and font below have
  // something to read.
  const auto cover = episode.cover.value_or(VezuveVor::CoverLook{"midnight", "Inter", std::nullopt});
  // A font name that is not recognised becomes Inter, just as an unknown palette becomes midnight.
  const auto font = brandFont(QString::fromStdString(cover.font)).value_or(Brand::Font::inter);
  return {{u"title"_s, cardTitle(number, episode.title, locale)},
          {u"show"_s, show},
          {u"number"_s, numberText(number, locale)},
          {u"palette"_s, paletteOf(cover.palette)},
          {u"font"_s, int(font)},
          {u"stage"_s, stage(episode, now)},
          {u"when"_s, when(episode, now, locale)},
          {u"progress"_s, progress(shown)},
          {u"bars"_s, defaultBars}};
}

QVariantMap archive(const LibrarySummary& episode, std::int64_t number, std::int64_t now, const QLocale& locale) {
  return {{u"out"_s, episode.status.stage(now) == EpisodeStatus::Stage::out},
          {u"titleLine"_s, titleLine(number, episode.title, locale)},
          {u"detail"_s, detail(episode, now, locale)}};
}

}  // namespace Corvane::EpisodeRowText
