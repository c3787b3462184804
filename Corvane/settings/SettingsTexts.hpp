/*
 * Holds the wording of the settings page as constants, so the C++ that feeds the page takes its
 * sentences from one place. Strings with %1, %2 or %3 are templates that the caller fills with
 * QString::arg, so their numbers must keep matching the order in which the caller passes its
 * values. In the speech group, SpeechModelsData and SpeechModelRow choose some texts by state and
 * hand others to the page in a map. The constants are inline variables: whatever includes this
 * shares one object of each, and editing one rebuilds all of it.
 */
#pragma once

#include <QString>

// Texts of the settings page.
namespace Corvane::SettingsTexts {

inline const QString title = QStringLiteral("Settings");

inline const QString producerTitle = QStringLiteral("What powers the Producer");
inline const QString producerExplanation = QStringLiteral(
    "The Producer starts on the built-in model: the local model named below. When Claude Code or Codex is installed on this computer, "
    "the Producer can run through it inside the studio; the hosted Producer needs nothing set up.");
// The same in a copy without a hosted service, which offers no hosted Producer.
inline const QString producerExplanationLocal = QStringLiteral(
    "The Producer starts on the built-in model: the local model named below. When Claude Code or Codex is installed on this computer, "
    "the Producer can run through it inside the studio.");
// What the hosted Producer's note says needs an account while nobody is signed in.
inline const QString hostedNeedsAccount = QStringLiteral("The hosted Producer");
// A button's words and, next to it, the line for the time the search runs; SettingsData::looking
// tells the page which time it is.
inline const QString lookAgain = QStringLiteral("Look again");
inline const QString looking = QStringLiteral("Looking for Claude Code and Codex on this computer\u2026");
// The local model that powers the built-in brain: an OpenAI-compatible endpoint on this computer.
inline const QString localModelLabel = QStringLiteral("Local model");
// Server names are examples of the kind of endpoint meant; what is asked for is the
// OpenAI-compatible interface.
inline const QString localModelDetail =
    QStringLiteral("An OpenAI-compatible server such as llama.cpp or Ollama. Nothing is sent anywhere else.");
// A loopback address over plain http, which fits the rule stated at SettingsData::setLocalModel:
// http on this computer, https otherwise. An example with plain http to another host would be
// refused there.
inline const QString localModelAddress = QStringLiteral("http://127.0.0.1:8080/v1");
inline const QString localModelName = QStringLiteral("Model name");
inline const QString localModelUse = QStringLiteral("Use");

inline const QString socialTitle = QStringLiteral("Social accounts");
// The number and the list of platforms are written out here, not filled in. Both must be changed
// by hand, and together, when a platform or the limit changes.
inline const QString socialExplanation =
    QStringLiteral("Connect up to 3 accounts for posting: one each on Instagram, TikTok and YouTube.");
inline const QString syncAccounts = QStringLiteral("Sync accounts");
inline const QString disconnect = QStringLiteral("Disconnect");
// One line of advice per platform. A platform added to the list above needs its own.
inline const QString instagramAbout = QStringLiteral("Reels \u00b7 needs a creator or business account");
inline const QString tiktokAbout = QStringLiteral("You choose who can see each post");
inline const QString youtubeAbout = QStringLiteral("Shorts and the full episode as video");
inline const QString reconnect = QStringLiteral("Reconnect");
inline const QString connected = QStringLiteral("Connected");
inline const QString connect = QStringLiteral("Connect");

// SocialService::Failure carries no details, so this sentence and the next can name only what did
// not work and what to try, not the cause.
inline const QString syncFailed =
    QStringLiteral("Could not refresh connected accounts. Check your connection and try again.");
inline const QString connectFailed =
    QStringLiteral("Could not start account sign-in right now. Try again in a moment.");
// Names a cause on the server's side, so unlike the two before it, it suggests no new try.
inline const QString unconfigured = QStringLiteral("Social posting isn't configured on the server yet.");
// Gives no number, so it stays true when the limit changes; it tells the order that works,
// disconnecting before connecting.
inline const QString tooManyAccounts =
    QStringLiteral("You've connected as many social accounts as you can. Disconnect one first, then connect this one.");
// SocialService::disconnect can fail outright or answer false. The wording fits both, as it claims
// only that the account was not disconnected.
inline const QString disconnectFailed = QStringLiteral("Could not disconnect this account right now. Try again.");

inline const QString accountLabel = QStringLiteral("Account");
// The account card has three values, this one, the next and accountLocal;
// SettingsData::accountValue picks among them.
inline const QString accountSignedIn = QStringLiteral("Signed in");
inline const QString accountSignedOut = QStringLiteral("Not signed in");
inline const QString accountDetail = QStringLiteral("Your shows and settings follow this account.");
// Reads the same as speechInstalled below but is about the account, so the two can be reworded
// apart.
inline const QString accountLocal = QStringLiteral("On this computer");
inline const QString accountLocalDetail = QStringLiteral(
    "Your episodes stay on this computer. Sign in for the hosted features: everything you made stays as it is.");
inline const QString languageLabel = QStringLiteral("Language");
// The languages are named in the sentence itself, so a new interface language has to be added here
// too.
inline const QString languageDetail =
    QStringLiteral("The app follows your computer: English or Turkish. Each episode has its own spoken language.");
inline const QString recordingLabel = QStringLiteral("Recording");
// Fixed text, not read from the recorder: a change of the recording format does not reach it.
inline const QString recordingDetail = QStringLiteral("48 kHz, 32-bit \u00b7 a track per source");
inline const QString noMicrophone = QStringLiteral("No microphone");
inline const QString openSoundCheck = QStringLiteral("Open Sound check");

// Transcription on this computer: the Whisper models.
inline const QString speechTitle = QStringLiteral("Transcription on this computer");
inline const QString speechExplanation = QStringLiteral(
    "Whisper models hear your episodes on this computer, with punctuation and capitals; nothing is sent anywhere. "
    "Larger models make fewer mistakes and take longer.");
inline const QString speechChooseFile = QStringLiteral("Choose a file\u2026");
inline const QString speechChooseFolder = QStringLiteral("Choose a folder\u2026");
// Has the form of a Qt file dialog filter, words and then a pattern in parentheses. The pattern is
// working syntax, not prose, and must survive a rewording.
inline const QString speechModelFiles = QStringLiteral("Whisper models (*.bin)");
inline const QString speechImporting = QStringLiteral("Reading the model\u2026");
inline const QString speechKeptIn = QStringLiteral("Kept in");
inline const QString speechShowFolder = QStringLiteral("Show in Files");
// With no model installed; the same when the hub could not be reached.
inline const QString speechNoModel = QStringLiteral(
    "No speech model is on this computer yet, so transcripts come from the built-in recogniser, in English only.");
// Takes the place of speechNoModel, not a place beside it, so it has to say both things: that the
// hub was out of reach and what transcribes meanwhile.
inline const QString speechNoModelNoNetwork = QStringLiteral(
    "Corvane couldn't reach the Hugging Face hub and no speech model is on this computer, so transcripts come from "
    "the built-in recogniser, in English only.");
// A model's name: its size, and "English" for the English-only ones.
inline const QString speechTiny = QStringLiteral("Tiny");
// These sizes stand alone for multilingual models and fill speechEnglishName for the others, so
// they must read well both ways.
inline const QString speechBase = QStringLiteral("Base");
inline const QString speechSmall = QStringLiteral("Small");
inline const QString speechMedium = QStringLiteral("Medium");
inline const QString speechLarge = QStringLiteral("Large");
inline const QString speechEnglishName = QStringLiteral("%1 English");
// A catalog model's name where it is offered beside other things: "Whisper Base English".
inline const QString whisperNamed = QStringLiteral("Whisper %1");
// %1 the download's size, %2 the kept file's.
inline const QString speechSizes = QStringLiteral("%1 download \u00b7 %2 on disk");
// %1 times real time, as "12" or "4.5".
inline const QString speechSpeed = QStringLiteral("%1\u00d7 real time here");
// Stands in the speed's place until a measured speed exists for the model.
inline const QString speechNotMeasured = QStringLiteral("Speed here not measured yet");
inline const QString speechHearOnImport = QStringLiteral("Transcribe recordings as soon as they are brought in");
// Shown when one model is the best for English and for the rest. The two below are for when these
// differ, so a row carries at most one of the three.
inline const QString speechUsedEverywhere = QStringLiteral("Used for every language");
inline const QString speechUsedEnglish = QStringLiteral("Used for English");
inline const QString speechUsedOthers = QStringLiteral("Used for other languages");
inline const QString speechInstalled = QStringLiteral("On this computer");
// The model to start with, marked while none is on this computer.
inline const QString speechDefault = QStringLiteral("Default");
inline const QString speechDownload = QStringLiteral("Download");
inline const QString speechDownloadAgain = QStringLiteral("Download again");
// After a download that never started: nothing came to download again.
inline const QString speechTryAgain = QStringLiteral("Try again");
inline const QString speechCancel = QStringLiteral("Cancel");
inline const QString speechRemove = QStringLiteral("Remove");
inline const QString speechKeep = QStringLiteral("Keep");
// Asked also before the files of a stopped download are removed, since SpeechModelRow::canRemove
// covers those too.
inline const QString speechRemoveAsk = QStringLiteral("Remove this model from this computer? You can download it again.");
// Shown from the start of a download until its first progress report arrives.
inline const QString speechConnecting = QStringLiteral("Asking the Hugging Face hub\u2026");
// %1 bytes done, %2 of all, %3 the time left.
inline const QString speechProgress = QStringLiteral("%1 of %2 \u00b7 %3");
// For reports that bring no estimate of the time left.
inline const QString speechProgressNoTime = QStringLiteral("%1 of %2");
// SpeechModelsData::timeLeftText fills this with 1 to 59, the next with 1 to 59 minutes, and the
// third from "1 h 0 min" up to "100 h 0 min".
inline const QString speechSecondsLeft = QStringLiteral("about %1 s left");
inline const QString speechMinutesLeft = QStringLiteral("about %1 min left");
inline const QString speechHoursLeft = QStringLiteral("about %1 h %2 min left");
inline const QString speechChecking = QStringLiteral("Checking the downloaded files\u2026");
inline const QString speechConverting = QStringLiteral("Making the whisper.cpp model file\u2026");
// Covers the wait between the press on Cancel and the worker's end, in place of the other progress
// texts.
inline const QString speechStopping = QStringLiteral("Stopping\u2026");
// %1 bytes there, %2 of all.
inline const QString speechPartial = QStringLiteral("Stopped at %1 of %2. Download again goes on from there.");

// Where the browser comes back to once a platform sign-in ends, after the application identifier.
inline const QString socialReturn = QStringLiteral("://social/return");

}  // namespace Corvane::SettingsTexts
