#pragma once

#include <QString>

// The texts of the record stage that people read.
namespace Corvane::RecordTexts {

// Why a take could not start or went on without something.
inline const QString noSources = QStringLiteral("Add a source to record from.");
// A show of two: each person's source is named after them; with one input they share it.
inline const QString you = QStringLiteral("You");
inline const QString cohost = QStringLiteral("Co-host");
inline const QString guest = QStringLiteral("Guest");
inline const QString sharedWithCohost = QStringLiteral(
    "One microphone here: you and your co-host will share it, on one track. Connect a second one to record each of "
    "you on your own track.");
inline const QString sharedWithGuest = QStringLiteral(
    "One microphone here: you and your guest will share it, on one track. Connect a second one to record each of "
    "you on your own track.");
// The spoken-language choice: the language left to the recogniser, and the rest by name.
inline const QString detectLanguage = QStringLiteral("Detect it");
inline const QString moreLanguages = QStringLiteral("More languages");
inline const QString noRoom = QStringLiteral("The recording couldn't start. Check that the disk has room.");
inline const QString deviceGone =
    QStringLiteral("A microphone went away, so recording stopped. What was recorded is in the episode.");
inline const QString lostAudio = QStringLiteral(
    "Part of the recording couldn't be kept: the disk fell behind. Everything before and after it is in the take.");
// %1 is the label of the source that is left out.
inline const QString notConnected = QStringLiteral("%1 isn't connected, so it's left out of the recording.");
// There is no lid switch to read here; the text names the usual cause on a laptop.
inline const QString hearsNothing = QStringLiteral(
    "No sound is reaching the microphone. If the computer's lid is closed, open it or choose another microphone.");

// What a refused change of the episode says.
inline const QString nothingChanged = QStringLiteral("Nothing changed.");
inline const QString missing = QStringLiteral("That part isn't in the episode anymore.");
inline const QString outOfRange = QStringLiteral("That's outside the clip.");
inline const QString trackKindChanged = QStringLiteral("Music and sounds go on their own tracks.");
inline const QString breaksRule = QStringLiteral("That change would break the episode, so it wasn't made.");

// How a device is attached, as the source rows say it.
inline const QString builtIn = QStringLiteral("Built-in");
inline const QString usb = QStringLiteral("USB");
inline const QString bluetooth = QStringLiteral("Bluetooth");
inline const QString thunderbolt = QStringLiteral("Thunderbolt");
inline const QString virtualDevice = QStringLiteral("Virtual");
// A Bluetooth microphone in the sound check's list.
inline const QString bluetoothNotForRecording = QStringLiteral("Bluetooth · not recommended for recording");

// The sound check that could not hear its microphone. This desktop has no microphone permission
// to point to, so the text names what does stop a microphone here.
inline const QString cantHearMic = QStringLiteral(
    "Corvane can't hear this mic. Check that it's plugged in and that it isn't muted in the computer's sound "
    "settings.");

}  // namespace Corvane::RecordTexts
