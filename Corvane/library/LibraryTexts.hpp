#pragma once

#include <QString>

// The texts of the episode library that people read: its errors, the stages an episode has
// reached and the release rhythms of a show.
namespace Corvane::LibraryTexts {

inline const QString folderUnavailable = QStringLiteral("The Corvane folder in Music can't be opened.");
inline const QString notWritten = QStringLiteral("The new episode couldn't be saved. Check that the disk has room.");

// Stage titles and short names, in the order of the stages.
inline constexpr const char16_t* stageTitles[][2] = {
    {u"Planning", u"Plan"},      {u"Recording", u"Record"},  {u"Editing", u"Edit"}, {u"Packaging", u"Package"},
    {u"Making clips", u"Clips"}, {u"Scheduled", u"Publish"}, {u"Live", u"Live"},
};

inline const QString weekly = QStringLiteral("Weekly");
inline const QString everyTwoWeeks = QStringLiteral("Every two weeks");
inline const QString monthly = QStringLiteral("Monthly");

}  // namespace Corvane::LibraryTexts
