#pragma once

#include <QString>

#include "ShowsTexts.hpp"

// The texts of the episode library that people read: its errors, the stages an episode has
// reached and the release rhythms of a show.
namespace Corvane::LibraryTexts {

// The show store keeps its shows in the library folder, so it says this first (ShowsTexts).
inline const QString folderUnavailable = QString::fromUtf8(ShowsTexts::folderUnavailable);
inline const QString notWritten = QStringLiteral("The new episode couldn't be saved. Check that the disk has room.");

// Stage titles and short names, in the order of the stages.
inline constexpr const char16_t* stageTitles[][2] = {
    {u"Planning", u"Plan"},      {u"Recording", u"Record"},  {u"Editing", u"Edit"}, {u"Packaging", u"Package"},
    {u"Making clips", u"Clips"}, {u"Scheduled", u"Publish"}, {u"Live", u"Live"},
};

// The names of an episode's folders of release files and videos: the show's when there is no
// show (or its name is empty), the episode's by its number ("Episode 12") or its title; the scene
// video's clip name.
inline const QString noShow = QStringLiteral("Corvane");
inline const QString episodeLead = QStringLiteral("Episode ");
inline const QString untitled = QStringLiteral("Untitled episode");
inline const QString sceneVideo = QStringLiteral("Scene video");

inline const QString weekly = QStringLiteral("Weekly");
inline const QString everyTwoWeeks = QStringLiteral("Every two weeks");
inline const QString monthly = QStringLiteral("Monthly");

}  // namespace Corvane::LibraryTexts
