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

// Recording again in place, and its strip.
namespace Corvane::EditTexts {

inline const QString getReady = QStringLiteral("Get ready: you hear the few seconds before it, then it records");
// The words recorded over go between the quotation marks.
inline const QString recordingOver = QStringLiteral("Recording over \u201C%1\u201D");
inline const QString recordingHere = QStringLiteral("Recording here");
inline const QString reRecorded = QStringLiteral("Re-recorded. The old take is kept; Undo puts it back.");
inline const QString recordedHere = QStringLiteral("Recorded here. Undo takes it out.");
inline const QString stop = QStringLiteral("Stop");
inline const QString undo = QStringLiteral("Undo");
inline const QString cancel = QStringLiteral("Cancel");
// A take that was recorded but could not be placed: its files and notes stay for recovery.
inline const QString keptAside = QStringLiteral(
    "The new take couldn't be placed. It is kept aside and comes back the next time this episode opens.");

}  // namespace Corvane::EditTexts

// The edit screen: its bar, transport row and empty state.
namespace Corvane::EditTexts {

inline const QString undoTheCut = QStringLiteral("Undo the cut");
// %1 is the number of marked cuts made.
inline const QString undoTheCuts = QStringLiteral("Undo the %1 cuts");
inline const QString removeMarked = QStringLiteral("Remove what's marked");
inline const QString showCuts = QStringLiteral("Show cuts");
inline const QString hideCuts = QStringLiteral("Hide cuts");
inline const QString bringingIn = QStringLiteral("Bringing in\u2026");
inline const QString mixTheSound = QStringLiteral("Mix the sound");
inline const QString play = QStringLiteral("Play");
inline const QString pause = QStringLiteral("Pause");
inline const QString keysHint = QStringLiteral("Space plays \u00B7 Backspace cuts the selection \u00B7 Ctrl+Z undoes");
inline const QString recordHere = QStringLiteral("Record here");
inline const QString zoomOut = QStringLiteral("Zoom out");
inline const QString zoomIn = QStringLiteral("Zoom in");
inline const QString nothingToEdit = QStringLiteral("Nothing to edit yet");
inline const QString recordOrBring = QStringLiteral("Record in the studio, or bring in audio you recorded elsewhere.");
inline const QString openTheStudio = QStringLiteral("Open the studio");
inline const QString importRecording = QStringLiteral("Import a recording");
// The file chooser's filter: audio and video files.
inline const QString soundFiles =
    QStringLiteral("Recordings (*.wav *.aif *.aiff *.aifc *.m4a *.mp3 *.caf *.flac *.mp4 *.mov *.m4v)");

}  // namespace Corvane::EditTexts
