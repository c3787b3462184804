#pragma once

#include <QString>

// The texts of the edit stage that people read. The player's and the episode's own sentences
// (no output, an unreadable sound, missing files, the notices) are theirs: EpisodeTexts.
namespace Corvane::EditTexts {

// Why a change was refused.
inline const QString missing = QStringLiteral("That part isn't in the episode anymore.");
inline const QString outOfRange = QStringLiteral("That's outside the clip.");
inline const QString trackKindChanged = QStringLiteral("Music and sounds go on their own tracks.");
inline const QString breaksRule = QStringLiteral("That change would break the episode, so it wasn't made.");

inline const QString nothingToSplit = QStringLiteral("Put the playhead over the part to split.");
inline const QString noSoundTrack = QStringLiteral("This episode has no track for sounds.");
// Follows the name of the first file that could not be brought in.
inline const QString cantRead = QStringLiteral(" can't be read. Try a WAV, AIFF, M4A or MP3 file.");
// A library sound whose starter is not known.
inline const QString sound = QStringLiteral("Sound");

}  // namespace Corvane::EditTexts
