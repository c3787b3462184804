#pragma once

#include <string_view>

// The sentences and sentence parts of the SDK's messages, in one place. Every message begins with
// the operation's name; these are the pieces that follow it.
namespace Tandry::Texts {

inline constexpr std::string_view cannotBe = " cannot be ";
inline constexpr std::string_view empty = "empty";
inline constexpr std::string_view serverAnswered = ": the server answered ";
inline constexpr std::string_view notDeclared =
    ", which its contract does not declare; the request may have taken effect";
inline constexpr std::string_view notTheAnswer = "the answer is not the ";
inline constexpr std::string_view itsContractDeclares = " its contract declares: ";
inline constexpr std::string_view request = " (request ";

}  // namespace Tandry::Texts

// The realtime socket and its channels.
namespace Tandry::Texts {

inline constexpr std::string_view realtimeOp = "realtime";
inline constexpr std::string_view realtimeJoinOp = "realtime.join";
inline constexpr std::string_view realtimePath = "/realtime/v1/websocket";
inline constexpr std::string_view realtimeCouldNotOpen = "the realtime socket could not be opened: ";
inline constexpr std::string_view realtimeClosedWhileOpening = "the realtime socket was closed while it opened";
inline constexpr std::string_view realtimeOpenTimedOut = "it did not open within its time limit";
inline constexpr std::string_view realtimeNoAddress = "no socket address for ";
inline constexpr std::string_view realtimeDropped = "dropped";
inline constexpr std::string_view realtimeLost = "the realtime connection was lost: ";
inline constexpr std::string_view realtimeHeartbeatUnanswered =
    "the realtime server did not answer a heartbeat for a whole interval; the connection is closed";
inline constexpr std::string_view realtimeProbeUnanswered =
    "the realtime server did not answer the probe after a wake; the connection is closed";
inline constexpr std::string_view realtimeTooLarge = "the realtime server sent a message over the size limit";
inline constexpr std::string_view realtimeReadFailed = "the realtime connection could not be read: ";
inline constexpr std::string_view realtimeNotText = "the realtime server sent text that is not UTF-8";
inline constexpr std::string_view realtimeBadFrame = "the realtime server broke the websocket protocol: ";
inline constexpr std::string_view realtimeNotUpgraded = "the server did not open a websocket: ";
inline constexpr std::string_view realtimeNoReply = "no reply";
inline constexpr std::string_view realtimeSocketClosed = "socket closed";
inline constexpr std::string_view realtimeClosedByServer = "closed by the server";
inline constexpr std::string_view realtimeNoToken = "no token: ";
inline constexpr std::string_view realtimeJoin = "join ";
inline constexpr std::string_view realtimeSocketWasClosed = ": the socket was closed";
inline constexpr std::string_view realtimeChannelLeft = ": the channel was left";
inline constexpr std::string_view realtimeJoinFirst = ": join the channel first";
inline constexpr std::string_view realtimeOn = " on ";
inline constexpr std::string_view realtimeRefused = " refused: ";

}  // namespace Tandry::Texts

// Sign-in.
namespace Tandry::Texts {

inline constexpr std::string_view passkeyOptions = ": the passkey options ";
inline constexpr std::string_view noChallenge = "carry no base64url challenge";
inline constexpr std::string_view noRelyingParty = "name no relying party (rpId or rp.id)";
inline constexpr std::string_view userWithNoId = "name the user with no id";
inline constexpr std::string_view noUser = "for a new passkey name no user";
inline constexpr std::string_view userWithNoName = "for a new passkey name the user with no name, and none was given";
inline constexpr std::string_view askedForPasskeyOf = "auth asked for a passkey of ";
inline constexpr std::string_view documentNames = ", and the app's client document names ";
inline constexpr std::string_view serviceIs = ", and this client's service is ";
inline constexpr std::string_view runAppsSync =
    ": run tandry apps:sync, and give the app the webcredentials: domain it names";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view keptSignInsUnreadable = "the kept sign-ins cannot be read; they are dropped";
inline constexpr std::string_view passkeySignUpAnsweredFor = "the sign-in after the passkey sign-up answered for ";
inline constexpr std::string_view notTheAccount = ", not the account just opened (";
inline constexpr std::string_view noSessionStarted = "): no session was started";
inline constexpr std::string_view needsSlug =
    " sign-in needs the app's slug, which the client document carries (tandry apps:sync): a configuration given in "
    "code names no app";
inline constexpr std::string_view onlyBrowserClient = "only a browser client is set up for ";
inline constexpr std::string_view addNative =
    "; this SDK signs in with the native one: add it in Brelant's Auth providers";
inline constexpr std::string_view addInProviders = ": add it in Brelant's Auth providers";
inline constexpr std::string_view wouldRefuse = " would refuse its token";
inline constexpr std::string_view notTheTransaction = ": auth began a transaction that is not the one asked for (";
inline constexpr std::string_view answerNotKept =
    " sign-in's answer could not be kept in the keyring; it completes, and is not sent again if its answer is lost";
inline constexpr std::string_view linkedAnIdentity = ": auth linked an identity, and this was a sign-in";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view notLoopback =
    "the redirect URI must be an http address on 127.0.0.1 (a loopback callback), without query or fragment";
inline constexpr std::string_view callbackTaken = "Signed in. You can close this page and return to the app.\n";
inline constexpr std::string_view callbackRefused = "This address is not the sign-in's.\n";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view hasNoScheme = " has no scheme";
inline constexpr std::string_view cannotComeBack =
    " cannot bring the browser back to this app: it must be an http address on 127.0.0.1";
inline constexpr std::string_view browserCouldNotStart = "the system browser could not start the sign-in";
inline constexpr std::string_view browserCouldNotComplete = "the system browser could not complete the sign-in: ";
inline constexpr std::string_view noAnswer = "no answer";
inline constexpr std::string_view signInCancelled = "Sign-in was cancelled.";
inline constexpr std::string_view appleUnavailable = "Sign in with Apple is not available on this system.";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view noAuthenticator =
    "No security key or other passkey authenticator is connected to this computer.";
inline constexpr std::string_view passkeyDismissed = "The passkey sheet was dismissed.";
inline constexpr std::string_view passkeyExists = "This device already holds a passkey for the account.";
inline constexpr std::string_view noPasskey =
    "No passkey for this app is on this device or on a connected security key.";
inline constexpr std::string_view passkeyFailed = "The passkey request failed (";
inline constexpr std::string_view passkeyFailedCheck =
    "): check that the security key is connected and that the project serves the app's relying party.";
inline constexpr std::string_view notAnAssertion =
    "the system answered with a credential that is not a passkey assertion";
inline constexpr std::string_view noAttestation = "the system answered without the new passkey's attestation";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view noGoogleURL = "the Google client's values do not make an authorization URL";
inline constexpr std::string_view callbackUnreadable =
    "the callback URL carries a fragment or a user, or cannot be read";
inline constexpr std::string_view callbackRepeats = "the callback URL repeats or empties ";
inline constexpr std::string_view notThisSignIn =
    "the URL the browser came back with is not this sign-in's (its address or state differs)";
inline constexpr std::string_view googleDidNotAuthorize = "Google did not authorize the sign-in (";
inline constexpr std::string_view noAuthorizationCode = "Google came back without an authorization code";
inline constexpr std::string_view googleUnreachable = "Google's token endpoint could not be reached: ";
inline constexpr std::string_view startNewSignIn = "; start a new sign-in";
inline constexpr std::string_view googleRefused = "Google refused to exchange the code (";
inline constexpr std::string_view closeStartNewSignIn = "); start a new sign-in";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view timedOut = "The request timed out.";
inline constexpr std::string_view onlyHttps = "Only https addresses can be reached.";
inline constexpr std::string_view noHttpAnswer = ": no HTTP answer";
inline constexpr std::string_view didNotReach = ": the request did not reach ";
inline constexpr std::string_view serverRedirected = ": the server redirected (";
inline constexpr std::string_view notFollowed = "); the request was not followed, its credentials stay here";
inline constexpr std::string_view notAbsolute = " is not absolute";
inline constexpr std::string_view notPercentEncoded = " is not percent-encoded";
inline constexpr std::string_view leavesOrigin = ": the path leaves the project's origin";
inline constexpr std::string_view needsOneOf = " needs one of: ";
inline constexpr std::string_view nothing = "nothing";
inline constexpr std::string_view lineTooLong = ": an event-stream line is longer than 1 MiB";
inline constexpr std::string_view cutOffAfter = ": the answer was cut off after ";
inline constexpr std::string_view mayHaveTakenEffect = "; the request may have taken effect";
inline constexpr std::string_view bytesWord = " bytes";
inline constexpr std::string_view didNotAnswerWithin = " did not answer within ";
inline constexpr std::string_view answerUnfinishedWithin = ": the answer did not finish within ";
inline constexpr std::string_view quietFor = ": the answer stopped for ";
inline constexpr std::string_view afterBytes = " (after ";
inline constexpr std::string_view bytesClose = " bytes)";
inline constexpr std::string_view secondWord = " second";
inline constexpr std::string_view secondsWord = " seconds";
inline constexpr std::string_view closedBeforeAnswer = ": the connection was closed before an answer came";
inline constexpr std::string_view answerLargerThan = ": the answer is larger than ";
inline constexpr std::string_view mostThisCallReads = ", the most this call reads";
inline constexpr std::string_view certificateExpired = "its certificate has expired";
inline constexpr std::string_view certificateNotYetValid = "its certificate is not valid yet";
inline constexpr std::string_view certificateWrongHost = "its certificate is for another host";
inline constexpr std::string_view certificateUnknownAuthority =
    "its certificate is signed by an authority this computer does not trust";
inline constexpr std::string_view certificateRefused = "its certificate was refused (";
inline constexpr std::string_view powAboveCeiling = "proof-of-work: difficulty ";
inline constexpr std::string_view powIsAbove = " is above auth's ceiling of ";
inline constexpr std::string_view powNoNonce = "proof-of-work: no nonce for difficulty ";
inline constexpr std::string_view powWithin = " within ";
inline constexpr std::string_view powGaveUp = "proof-of-work: gave up on difficulty ";
inline constexpr std::string_view powAfter = " after ";
inline constexpr std::string_view powAttempts = " attempts";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view keyringCannotBeRead = "the keyring cannot be read now (";
inline constexpr std::string_view keyringCannotBeUsed = "the keyring cannot be used (";
inline constexpr std::string_view signsWithKeyInMemory = "); this process signs with a key kept in memory";
inline constexpr std::string_view keyringPrefix = "keyring ";
inline constexpr std::string_view noDefaultKeyring =
    "this desktop has no default keyring, so the installation's id lasts for this run only and sign-ins are not kept";
inline constexpr std::string_view statusPrefix = "status ";
// What a secure item's status means, said where the store gives no words of its own.
inline constexpr std::string_view itemNotFound = "no such item";
inline constexpr std::string_view itemAlreadyThere = "the item is already there";
inline constexpr std::string_view keyringLocked = "locked";
inline constexpr std::string_view groupNotOurs = "the item's group is not this program's";
inline constexpr std::string_view keyringRefused = "refused";
inline constexpr std::string_view keyNotKept = "the key could be neither kept nor read back";
inline constexpr std::string_view keyringFailed = "failed";
inline constexpr std::string_view noSecretService =
    "no Secret Service answers: secure items are kept in memory for this run only (";

}  // namespace Tandry::Texts

// The messages of configurations that cannot be made.
namespace Tandry::Texts {

inline constexpr std::string_view configurationPrefix = "Tandry configuration: ";
inline constexpr std::string_view documentUnreadable = "the client document cannot be read: ";
inline constexpr std::string_view schemaPrefix = "client document schema ";
inline constexpr std::string_view schemaUnknown = " is not one this SDK reads (1)";
inline constexpr std::string_view urlPrefix = "url ";
inline constexpr std::string_view notAURL = " is not a URL";
inline constexpr std::string_view backendPrefix = "backend ";
inline constexpr std::string_view backendURL = "'s url ";
inline constexpr std::string_view projectLabel = "the project";
inline constexpr std::string_view mustBeHttps = "'s address must be https (http only for this machine): ";
inline constexpr std::string_view originAlone =
    "'s address is its origin alone, with no path, user, query or fragment: ";
inline constexpr std::string_view secretKey =
    "a secret key never goes into an app: the SDK takes the publishable key (td_<ref>_c\u2026)";
inline constexpr std::string_view publishableKey = "publishableKey is the project's publishable key (td_<ref>_c\u2026)";
inline constexpr std::string_view consentStartPrefix = "consent.start: ";
inline constexpr std::string_view notConsentKey = " is not a consent key (a platform key, or custom.<name>)";
inline constexpr std::string_view consentCustomPrefix = "consent.customKeys: ";
inline constexpr std::string_view notCustomKey = " is not custom.<name> (a-z, 0-9 and _, 48 at most)";
inline constexpr std::string_view textVersionLength = "consent.textVersion: 1 to 64 characters";
inline constexpr std::string_view consentNotRead = "the choices are not read yet";
inline constexpr std::string_view consentRegionElsewhere = "the region was read for someone else";
inline constexpr std::string_view consentSessionRefused = "consent sync: the session was refused; retrying";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view keyringRefusedSession = "the keyring refused the session (status ";
inline constexpr std::string_view entitlementsLackGroup = ": the app's entitlements lack the keychain group ";
inline constexpr std::string_view listItUnderGroups = " \u2014 list it under keychain-access-groups";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view sessionKeptByApp =
    "this client's session is the app's: the app signs in, signs out and renews it itself (TandrySessionKeeper)";

}  // namespace Tandry::Texts

// The texts of record decoding failures.
namespace Tandry::Texts {

inline constexpr std::string_view keyMissing = "key missing";
inline constexpr std::string_view valueMissing = "value missing";
inline constexpr std::string_view typeMismatch = "type mismatch";
inline constexpr std::string_view dataCorrupted = "data corrupted";
inline constexpr std::string_view codingAt = " at ";
inline constexpr std::string_view noValueForKey = "no value for the key \"";
inline constexpr std::string_view expected = "expected ";
inline constexpr std::string_view foundNull = ", found null";
inline constexpr std::string_view found = ", found ";
inline constexpr std::string_view isNot = " is not ";
inline constexpr std::string_view isNotTrue = " is not true";
inline constexpr std::string_view isNotFalse = " is not false";
inline constexpr std::string_view noneOfItsForms = ": the value is none of its forms";
inline constexpr std::string_view outOfIntegerRange = " does not fit a 64-bit integer";
inline constexpr std::string_view notRFC3339 = "not an RFC 3339 date: ";

}  // namespace Tandry::Texts

// The session manager's failures.
namespace Tandry::Texts {

inline constexpr std::string_view noSessionToRefresh = "no session to refresh";
inline constexpr std::string_view changedWhileRefreshed = "the session changed while it was refreshed";
inline constexpr std::string_view renewalOfAnotherUser = "the renewal answered another user's session";
inline constexpr std::string_view changedInAnotherProcess =
    "the session changed in another process while it was refreshed";
inline constexpr std::string_view signedOutElsewhere = "signed out in another process";
inline constexpr std::string_view anotherUserElsewhere = "another user signed in in another process";
inline constexpr std::string_view changedWhileSteppedUp = "the session changed while it was stepped up";
inline constexpr std::string_view refreshDidNotAnswer = "the refresh did not answer within ";
inline constexpr std::string_view appSessionEnded = "the app's session has ended";
inline constexpr std::string_view appKeeperFailed = "the app's session keeper failed: ";

}  // namespace Tandry::Texts

// The client's messages.
namespace Tandry::Texts {

inline constexpr std::string_view deviceKeyCannotSign = "the device's key cannot sign now (";
inline constexpr std::string_view requestNotSent = "); the request was not sent";
inline constexpr std::string_view eventAs = " as ";
inline constexpr std::string_view eventSignedIn = "signed in";
inline constexpr std::string_view eventTokenRefreshed = "the access token was refreshed";
inline constexpr std::string_view eventUserUpdated = "the user was updated";
inline constexpr std::string_view eventSignedOut = "signed out";
inline constexpr std::string_view eventSessionExpired = "the session ended: its refresh was refused";
inline constexpr std::string_view noBackendNamed = "this environment has no backend named ";
inline constexpr std::string_view itHas = " (it has ";
inline constexpr std::string_view backendLabel = "the backend";
inline constexpr std::string_view notOwnOrigin =
    "'s address is neither the project's service nor one of its backends, so it gets no user credentials: ";
inline constexpr std::string_view noLongerUsers = "the session is no longer ";

}  // namespace Tandry::Texts

// The sign-in facade's messages.
namespace Tandry::Texts {

inline constexpr std::string_view guestAnsweredNoSession = "the guest sign-in answered no session";
inline constexpr std::string_view answeredUnsuccessful =
    ": the service answered \"success\": false, so it did not do what was asked";
inline constexpr std::string_view signOutNotTold = "the service was not told of the sign-out: ";

}  // namespace Tandry::Texts

// Debug console: the key forms its redaction takes out of free text.
namespace Tandry::Texts {

// The card-payment service's kind codes of a secret and of a restricted key ("sk_live_...",
// "rk_test_...") and its two modes.
inline constexpr std::string_view paymentSecretKeyKind = "sk";
inline constexpr std::string_view paymentRestrictedKeyKind = "rk";
inline constexpr std::string_view paymentLiveMode = "live";
inline constexpr std::string_view paymentTestMode = "test";
// The SDK's own key prefix: publishable keys are "td_<project>_p...", secret keys "td_<project>_s...".
inline constexpr std::string_view sdkKeyPrefix = "td";

}  // namespace Tandry::Texts

// Debug console: its store's own log lines.
namespace Tandry::Texts {

inline constexpr std::string_view consoleFolderHeld = "another process holds the console's folder ";
inline constexpr std::string_view consoleKeepsInMemory = ": this one keeps its records in memory only";
inline constexpr std::string_view consoleBudgetSpent =
    "the console's disk budget is spent: later records of this launch stay in its screens and are not kept on disk";
inline constexpr std::string_view consoleSinkThrew = "a sink of the console threw; the other sinks still get each event";
inline constexpr std::string_view consoleDroppedAtExit = "the console's disk queue did not finish in time: ";
inline constexpr std::string_view consoleDroppedOperations = " operations still queued were dropped";

}  // namespace Tandry::Texts
