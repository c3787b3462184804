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
inline const QString lookAgain = QStringLiteral("Look again");
inline const QString looking = QStringLiteral("Looking for Claude Code and Codex on this computer\u2026");
// The local model that powers the built-in brain: an OpenAI-compatible endpoint on this computer.
inline const QString localModelLabel = QStringLiteral("Local model");
inline const QString localModelDetail =
    QStringLiteral("An OpenAI-compatible server such as llama.cpp or Ollama. Nothing is sent anywhere else.");
inline const QString localModelAddress = QStringLiteral("http://127.0.0.1:8080/v1");
inline const QString localModelName = QStringLiteral("Model name");
inline const QString localModelUse = QStringLiteral("Use");

inline const QString socialTitle = QStringLiteral("Social accounts");
inline const QString socialExplanation =
    QStringLiteral("Connect up to 3 accounts for posting: one each on Instagram, TikTok and YouTube.");
inline const QString syncAccounts = QStringLiteral("Sync accounts");
inline const QString disconnect = QStringLiteral("Disconnect");
inline const QString instagramAbout = QStringLiteral("Reels \u00b7 needs a creator or business account");
inline const QString tiktokAbout = QStringLiteral("You choose who can see each post");
inline const QString youtubeAbout = QStringLiteral("Shorts and the full episode as video");
inline const QString reconnect = QStringLiteral("Reconnect");
inline const QString connected = QStringLiteral("Connected");
inline const QString connect = QStringLiteral("Connect");

inline const QString syncFailed =
    QStringLiteral("Could not refresh connected accounts. Check your connection and try again.");
inline const QString connectFailed =
    QStringLiteral("Could not start account sign-in right now. Try again in a moment.");
inline const QString unconfigured = QStringLiteral("Social posting isn't configured on the server yet.");
inline const QString tooManyAccounts =
    QStringLiteral("You've connected as many social accounts as you can. Disconnect one first, then connect this one.");
inline const QString disconnectFailed = QStringLiteral("Could not disconnect this account right now. Try again.");

inline const QString accountLabel = QStringLiteral("Account");
inline const QString accountSignedIn = QStringLiteral("Signed in");
inline const QString accountSignedOut = QStringLiteral("Not signed in");
inline const QString accountDetail = QStringLiteral("Your shows and settings follow this account.");
inline const QString accountLocal = QStringLiteral("On this computer");
inline const QString accountLocalDetail = QStringLiteral(
    "Your episodes stay on this computer. Sign in for the hosted features: everything you made stays as it is.");
inline const QString languageLabel = QStringLiteral("Language");
inline const QString languageDetail =
    QStringLiteral("The app follows your computer: English or Turkish. Each episode has its own spoken language.");
inline const QString recordingLabel = QStringLiteral("Recording");
inline const QString recordingDetail = QStringLiteral("48 kHz, 32-bit \u00b7 a track per source");
inline const QString noMicrophone = QStringLiteral("No microphone");
inline const QString openSoundCheck = QStringLiteral("Open Sound check");

// Where the browser comes back to once a platform sign-in ends, after the application identifier.
inline const QString socialReturn = QStringLiteral("://social/return");

}  // namespace Corvane::SettingsTexts
