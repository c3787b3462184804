#pragma once

#include <QString>

// Texts of the transcription job's views.
namespace Corvane::TranscribeTexts {

inline const QString consentTitle = QStringLiteral("Before your first transcript");
inline const QString consentReason = QStringLiteral(
    "Transcripts are made by our transcript partner, so a compressed copy of this episode's audio leaves your "
    "computer for that. Nothing else does. We ask once.");
inline const QString consentAction = QStringLiteral("Transcribe this episode");
inline const QString localTitle = QStringLiteral("Words for this episode");
inline const QString localReason =
    QStringLiteral("The transcript can be made on this computer, in English. Nothing leaves it.");
inline const QString offlineTitle = QStringLiteral("Waiting for a connection");
inline const QString offlineReason = QStringLiteral(
    "The recording is safe on this computer. The transcript starts by itself when you're back online.");
inline const QString stoppedTitle = QStringLiteral("Transcription stopped");
inline const QString serviceReason =
    QStringLiteral("The transcript service did not answer. The recording is safe on this computer.");
inline const QString unreadableReason = QStringLiteral("This episode's recording can't be read, so it wasn't sent.");
inline const QString answerReason = QStringLiteral(
    "The transcript couldn't be saved into the episode. Check that the disk has room, then try again.");
// Why a transcript, or the words heard so far, could not be written, each cause as it is: %1 the
// system's words for it.
inline const QString notSavedRoom = QStringLiteral(
    "The transcript couldn't be saved into the episode: the disk is full. Free some room, then try again.");
inline const QString notSavedAccess = QStringLiteral(
    "The transcript couldn't be saved into the episode: its folder can't be written to (%1). Check who may "
    "change it, then try again.");
inline const QString notSavedOther =
    QStringLiteral("The transcript couldn't be saved into the episode (%1). Try again.");
inline const QString unkeptRoom = QStringLiteral(
    "The words heard so far can't be kept in the episode: the disk is full. If the studio closes now, they "
    "are heard again.");
inline const QString unkeptAccess = QStringLiteral(
    "The words heard so far can't be kept in the episode: its folder can't be written to (%1). If the studio "
    "closes now, they are heard again.");
inline const QString unkeptOther = QStringLiteral(
    "The words heard so far can't be kept in the episode (%1). If the studio closes now, they are heard again.");
// A stored transcript that could not be read as the episode opened: %1 the tracks ("Voice 1",
// "Voice 1 and Co-host"), %2 the names the damaged files are kept aside under.
inline const QString unreadableWords = QStringLiteral(
    "The words of %1 couldn't be read, so they are heard again. The damaged file is kept as %2.");
inline const QString timeoutReason = QStringLiteral(
    "The transcript service took too long, so the job was stopped. The recording is safe on this computer.");
inline const QString userStoppedReason =
    QStringLiteral("You stopped the transcript. The recording is safe on this computer.");
inline const QString hereFailedReason =
    QStringLiteral("The transcript couldn't be made on this computer. The recording is safe.");
inline const QString tryAgain = QStringLiteral("Try again");
// After the speech engine failed on a part of a recording (its sentence names the part).
inline const QString partKept = QStringLiteral("%1 The words before it are kept.");
inline const QString partLeftOut = QStringLiteral("%1 It failed there twice: Go on leaves that part out and hears the rest.");
inline const QString goOn = QStringLiteral("Go on");
inline const QString here = QStringLiteral("Transcribe on this computer");
inline const QString englishOnly = QStringLiteral(
    "Transcripts made on this computer are in English only. Use the transcript service for other languages.");
inline const QString noSpeechModel =
    QStringLiteral("This computer has no speech model for transcripts, so they are made by the transcript service.");
inline const QString working = QStringLiteral("Transcribing");
inline const QString workingHint =
    QStringLiteral("Words come back with timings and speakers. You can keep working while it runs.");
inline const QString workingHereHint =
    QStringLiteral("Words come back with timings. You can keep working while this computer listens.");
inline const QString stop = QStringLiteral("Stop");
// What the gate's note says needs an account ("… needs a Corvane account: sign in to use it.").
inline const QString serviceNeedsAccount = QStringLiteral("Transcribing with the transcript service");
// How much of the episode is heard on this computer: the parts heard over every track's parts.
inline const QString heard = QStringLiteral("%1 of %2 parts heard");
// Where no Whisper model hears the episode's language: the one offered, downloaded in place.
inline const QString modelTitle = QStringLiteral("Transcribe with Whisper");
// %1 the model's name ("Whisper Base English"), %2 its sizes ("291 MB download · 81.8 MB on disk").
inline const QString modelReason = QStringLiteral(
    "%1 (%2) is downloaded once from the Hugging Face hub, then hears this episode on this computer, with "
    "punctuation and timings. Nothing of yours leaves it.");
inline const QString modelAction = QStringLiteral("Download and transcribe");
inline const QString builtIn = QStringLiteral("Use the rough built-in recogniser");
inline const QString builtInNote = QStringLiteral(
    "The built-in recogniser hears English only, and roughly: many words come out wrong.");
// %1 what stopped the last download.
inline const QString modelFailed = QStringLiteral("The download stopped: %1");
inline const QString modelFailedUnsaid = QStringLiteral("The download stopped before the model was installed.");
// %1 the model's name.
inline const QString downloading = QStringLiteral("Downloading %1");
inline const QString downloadingHint =
    QStringLiteral("Then this computer hears the episode with it. You can keep working meanwhile.");
inline const QString cancel = QStringLiteral("Cancel");

}  // namespace Corvane::TranscribeTexts
