#pragma once

#include "LibrarySummary.hpp"

#include <QLocale>
#include <QString>
#include <QVariantMap>
#include <cstdint>

// What the home screen's episode card and archive row say of one library row, at a time given
// in whole seconds since 1970 UTC, in the user's locale.
namespace Corvane::EpisodeRowText {

// The release time as a date: the abbreviated weekday for a release less than six days ahead,
// else the abbreviated month and the day. Empty without a release time.
QString releaseDate(const EpisodeStatus& status, std::int64_t now, const QLocale& locale);
// The card's time line: "Out " or "Due " and the date; without a release time the length, or
// nothing for an episode shorter than a frame.
QString when(const LibrarySummary& episode, std::int64_t now, const QLocale& locale);
// The stage reached as the card's chip and the archive row say it: "Making clips" until a clip is
// picked, then "Clips made".
QString stage(const LibrarySummary& episode, std::int64_t now);
// The archive row's caption: the stage (and " · " and the length once there is any), "Out ",
// the date, " · " and the length once released, or the stage, " · due " and the date.
QString detail(const LibrarySummary& episode, std::int64_t now, const QLocale& locale);
// The archive row's title line: "12 · Title", or the number without grouping and
// " · Untitled episode".
QString titleLine(std::int64_t number, const QString& title, const QLocale& locale);
// The card's title: the title, or "12 · Untitled episode" for an empty one.
QString cardTitle(std::int64_t number, const QString& title, const QLocale& locale);
// An episode number in the locale's digits without grouping: 1204, never 1,204.
QString plainNumber(std::int64_t number, const QLocale& locale);
// "EP 1234": the number without grouping.
QString numberText(std::int64_t number, const QLocale& locale);

// Everything the card view shows: title, show, number, palette, font, stage, when, progress, bars.
QVariantMap card(const LibrarySummary& episode, std::int64_t number, const QString& show, std::int64_t now,
                 const QLocale& locale);
// Everything the archive row shows: out, titleLine, detail.
QVariantMap archive(const LibrarySummary& episode, std::int64_t number, std::int64_t now, const QLocale& locale);

}  // namespace Corvane::EpisodeRowText
