/*
 * Gives the settings page the sentences and short status words that say whether a brain can be
 * used and, where it can't, often what to do about it. The strings are `inline const`, so the
 * files that include the header share one object for each, and `QStringLiteral` lays out the
 * characters at compile time. The longer details join their parts with a middle dot; the status
 * words stand alone.
 */
#pragma once

#include <QString>

// Texts of the Producer's brains that users read.
namespace Corvane::Texts {

// The Producer's brains as the settings page lists them (their names are the records' own). The
// built-in brain is the local model named in Settings.
inline const QString builtInReady =
    QStringLiteral("A local model on this computer \u00b7 free, private, good for short jobs");
inline const QString onThisComputer = QStringLiteral("On this computer");
// `Look again` is named here and in `agentNotFound` and `agentSignedOut`, so a new wording has to
// change in all three.
inline const QString builtInOff =
    QStringLiteral("The local model named in Settings isn't answering \u00b7 start it, then Look again");
inline const QString builtInPreparing = QStringLiteral("The local model is still getting ready on this computer");
inline const QString notReady = QStringLiteral("Not ready");
inline const QString builtInUnavailable =
    QStringLiteral("No local model is set up on this computer \u00b7 name one under Local model below to use it");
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
// The same words as `signedOut` in a text of its own, so either can change alone.
inline const QString hostedSignedOut = QStringLiteral("Signed out");

}  // namespace Corvane::Texts
