#pragma once

#include <QString>

// The texts of the episode screen that people read.
namespace Corvane::EpisodeScreenTexts {

// Why an episode could not be opened.
inline const QString openNewer =
    QStringLiteral("This episode was saved by a newer Corvane. Update the app to open it.");
inline const QString openDamaged = QStringLiteral("This episode can't be opened.");
inline const QString openNotSaved = QStringLiteral("The episode couldn't be saved. Check that the disk has room.");

// The heading's title field and its caption, the show's name and the length ("Night Shift ·
// 12:34"), "Corvane" in place of the show's name when there is no show.
inline const QString episodeName = QStringLiteral("Episode name");
inline const QString untitled = QStringLiteral("Untitled episode");
inline const QString caption = QStringLiteral("%1 · %2");
inline const QString noShow = QStringLiteral("Corvane");

inline const QString exportButton = QStringLiteral("Export");

}  // namespace Corvane::EpisodeScreenTexts
