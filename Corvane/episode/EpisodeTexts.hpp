#pragma once

#include <QString>

// The texts of the open episode and its player that people read.
namespace Corvane::EpisodeTexts {

inline const QString recordingRecovered =
    QStringLiteral("A recording that was cut short is back in the episode, up to its last second.");
inline const QString recordingUnreadable = QStringLiteral(
    "A recording that was cut short can't be read yet. It stays on the disk; Corvane tries again next time.");
inline const QString recordingNotAdded =
    QStringLiteral("A recording that was cut short couldn't be put back into the episode. It stays on the disk.");
inline const QString notSaved = QStringLiteral("The last change couldn't be saved. Check that the disk has room.");
// Said at quit when the last save, tried once more, still fails; %1 is the package folder.
inline const QString notSavedAtQuit =
    QStringLiteral("The last change to %1 couldn't be saved. Check that the disk has room, then quit again.");

// What a failed sound operation says, wherever it failed.
inline const QString audioIo = QStringLiteral("The file couldn't be read or written. Check the disk and try again.");
inline const QString audioFormat = QStringLiteral("This file isn't audio Corvane can read.");
inline const QString audioDevice = QStringLiteral("The microphone isn't available. Check that it's connected.");
inline const QString audioArgument = QStringLiteral("Something went wrong with the sound. Try again.");
inline const QString audioState = QStringLiteral("The sound isn't ready yet. Try again in a moment.");
// On this desktop the microphone is allowed in the system's sound settings.
inline const QString audioPermission =
    QStringLiteral("Corvane can't use the microphone. Allow it in your system's sound settings.");

inline const QString noOutput = QStringLiteral("No sound output is available. Connect speakers or headphones.");
inline const QString unreadable = QStringLiteral("This sound can't be read.");
inline const QString missingFiles =
    QStringLiteral("Some of this episode's sound files are missing. Those parts play as silence.");

// Why an episode could not be opened: the read failed with a system error number.
inline constexpr char readFailed[] = "read failed: errno ";

// The undo and redo titles of the changes, in the order of the Change cases.
inline constexpr const char16_t* changeTitles[][2] = {
    {u"Undo Rename", u"Redo Rename"},
    {u"Undo Recording", u"Redo Recording"},
    {u"Undo Bring In", u"Redo Bring In"},
    {u"Undo Add Sound", u"Redo Add Sound"},
    {u"Undo Move", u"Redo Move"},
    {u"Undo Trim", u"Redo Trim"},
    {u"Undo Fade", u"Redo Fade"},
    {u"Undo Level", u"Redo Level"},
    {u"Undo Lower Under Voices", u"Redo Lower Under Voices"},
    {u"Undo Loop", u"Redo Loop"},
    {u"Undo Split", u"Redo Split"},
    {u"Undo Duplicate", u"Redo Duplicate"},
    {u"Undo Remove", u"Redo Remove"},
    {u"Undo Cut", u"Redo Cut"},
    {u"Undo Track Change", u"Redo Track Change"},
    {u"Undo Plan Change", u"Redo Plan Change"},
    {u"Undo Language Change", u"Redo Language Change"},
    {u"Undo Remove Marked", u"Redo Remove Marked"},
    {u"Undo Restore", u"Redo Restore"},
    {u"Undo Re-record", u"Redo Re-record"},
    {u"Undo Studio Sound", u"Redo Studio Sound"},
    {u"Undo Cover", u"Redo Cover"},
    {u"Undo New Covers", u"Redo New Covers"},
    {u"Undo Show Notes", u"Redo Show Notes"},
    {u"Undo Package Change", u"Redo Package Change"},
    {u"Undo Ranked Clips", u"Redo Ranked Clips"},
    {u"Undo New Clip", u"Redo New Clip"},
    {u"Undo Clip Change", u"Redo Clip Change"},
    {u"Undo Release Change", u"Redo Release Change"},
    {u"Undo Research", u"Redo Research"},
    {u"Undo Written Script", u"Redo Written Script"},
    {u"Undo Scene Video", u"Redo Scene Video"},
    {u"Undo Transcribe Again", u"Redo Transcribe Again"},
};

}  // namespace Corvane::EpisodeTexts
