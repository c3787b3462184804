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
// The hint where the transport row is too narrow for the whole of it, then narrower still.
inline const QString keysHintShort = QStringLiteral("Space plays \u00B7 Backspace cuts");
inline const QString keysHintShortest = QStringLiteral("Space plays");
inline const QString recordHere = QStringLiteral("Record here");
inline const QString zoomOut = QStringLiteral("Zoom out");
inline const QString zoomIn = QStringLiteral("Zoom in");
inline const QString nothingToEdit = QStringLiteral("Nothing to edit yet");
inline const QString recordOrBring = QStringLiteral("Record in the studio, or bring in audio you recorded elsewhere.");
// Named for the stage it opens.
inline const QString goToRecord = QStringLiteral("Go to Record");
inline const QString importRecording = QStringLiteral("Import a recording");
// The voice track's menu: more recordings after what the track holds, or another person's
// recordings on voice tracks of their own. %1 the track's name.
inline const QString addRecordingsTo = QStringLiteral("Add recordings to %1\u2026");
inline const QString addPersonsRecording = QStringLiteral("Add a person\u2019s recording\u2026");
// %1 the track's name: its words heard anew by the best model on this computer.
inline const QString transcribeTrackAgain = QStringLiteral("Transcribe %1 again");
// The file chooser's filter: audio and video files.
inline const QString soundFiles =
    QStringLiteral("Recordings (*.wav *.aif *.aiff *.aifc *.m4a *.mp3 *.caf *.flac *.mp4 *.mov *.m4v)");

}  // namespace Corvane::EditTexts

// The sound picker, its cards and the sound tools.
namespace Corvane::EditTexts {

inline const QString starterSet = QStringLiteral("Starter set");
inline const QString yourSounds = QStringLiteral("Your sounds");
// %1 is the playhead's time with tenths; %2 the word the sound stays with.
inline const QString addSoundAt = QStringLiteral("Add a sound at %1");
inline const QString addMusicAt = QStringLiteral("Add music at %1");
inline const QString addSoundOnWord = QStringLiteral("Add a sound at %1, on \u201C%2\u201D");
inline const QString chooseFile = QStringLiteral("Choose a file\u2026");
inline const QString recordItNow = QStringLiteral("Record it now");
inline const QString dragHint = QStringLiteral("Or drag any audio from your file manager straight onto the timeline.");
inline const QString soundsStay = QStringLiteral(
    "A sound stays with the moment it's on: cut what comes before it and it moves along. Music and sounds are "
    "lowered under voices by themselves.");
// What assistive technology hears of the spinner while the starter sounds are made.
inline const QString makingStarter = QStringLiteral("Making the starter sounds");
// The starter shelf when the library could not be made; the user's own files still work.
inline const QString starterFailed =
    QStringLiteral("The starter sounds couldn't be made. You can still choose a file of your own.");

// A card's line under its title: %1 the kind word or "Your file", %2 the length.
inline const QString cardDetail = QStringLiteral("%1 \u00B7 %2");
inline const QString cardLoops = QStringLiteral(" \u00B7 loops");
inline const QString yourFile = QStringLiteral("Your file");
inline const QString listenBeforePlacing = QStringLiteral("Listen before placing");
inline const QString stopListening = QStringLiteral("Stop listening");

// %1 the clip's start, %2 its length, both with tenths.
inline const QString clipAt = QStringLiteral("at %1 \u00B7 %2 long");
inline const QString split = QStringLiteral("Split");
inline const QString duplicate = QStringLiteral("Duplicate");
inline const QString remove = QStringLiteral("Remove");
inline const QString done = QStringLiteral("Done");
inline const QString level = QStringLiteral("Level");
// %1 is the level as a whole percentage.
inline const QString levelPercent = QStringLiteral("%1%");
// %1 and %2 are lengths in seconds with at most one decimal.
inline const QString fadeInOut = QStringLiteral("Fade in %1 s \u00B7 out %2 s");
inline const QString fadeIn = QStringLiteral("Fade in %1 s");
inline const QString fadeOut = QStringLiteral("Fade out %1 s");
inline const QString noFades = QStringLiteral("No fades");
inline const QString fades = QStringLiteral("Fades");
inline const QString lowersUnderVoices = QStringLiteral("Lowers 12 dB under voices");
inline const QString staysAtFullLevel = QStringLiteral("Stays at full level");
inline const QString lowerUnderVoices = QStringLiteral("Lower under voices");
inline const QString loopsToFill = QStringLiteral("Loops to fill");
inline const QString playsOnce = QStringLiteral("Plays once");
inline const QString loop = QStringLiteral("Loop");
inline const QString toolsHint = QStringLiteral("Drag to move \u00B7 edges trim \u00B7 corners fade");

}  // namespace Corvane::EditTexts
