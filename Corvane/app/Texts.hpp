#pragma once

#include <QString>

// Texts of the application's entry that users or other programs read.
namespace Corvane::Texts {

// The Producer's brains as the settings page lists them.
inline const QString builtInName = QStringLiteral("Built-in model");
inline const QString claudeCodeName = QStringLiteral("Claude Code");
inline const QString codexName = QStringLiteral("Codex");
inline const QString hostedName = QStringLiteral("Hosted Producer");
inline const QString builtInUnavailable = QStringLiteral("This computer can't run Apple's on-device model");
inline const QString notAvailable = QStringLiteral("Not available");
inline const QString claudeSignedIn =
    QStringLiteral("Installed on this computer \u00b7 signed in with your own Claude account");
inline const QString codexSignedIn =
    QStringLiteral("Installed on this computer \u00b7 signed in with your own OpenAI account");
inline const QString yourAccount = QStringLiteral("Your account");
inline const QString notLookedFor = QStringLiteral("Not looked for yet");
inline const QString agentNotFound =
    QStringLiteral("Not found on this computer \u00b7 install it and sign in, then Look again");
inline const QString notFound = QStringLiteral("Not found");
inline const QString agentSignedOut =
    QStringLiteral("Installed on this computer \u00b7 not signed in: sign in to it in a terminal, then Look again");
inline const QString signedOut = QStringLiteral("Signed out");
inline const QString hostedDetail = QStringLiteral("Our cloud models \u00b7 no setup");
inline const QString hostedStatus = QStringLiteral("Cloud");

inline constexpr char16_t windowTitle[] = u"Corvane";
// The line the automation driver reads where files would be shown in the file manager.
inline constexpr char driveShown[] = "drive shown in Finder ";

}  // namespace Corvane::Texts
