/*
 * Holds the message pieces of the SDK as compile-time views of literals, which live as long as the
 * program, so a view of one never dangles. A piece brings its own spaces, colons and brackets, and
 * a value is joined to it as it is. A piece that opens a bracket or a quotation mark leaves the
 * closing to what follows it. The blocks below reopen one namespace, so a name defined in two of
 * them would not compile.
 */
#pragma once

#include <string_view>

// The sentences and sentence parts of the SDK's messages, in one place. Every message begins with
// the operation's name; these are the pieces that follow it.
namespace Tandry::Texts {

inline constexpr std::string_view cannotBe = " cannot be ";
inline constexpr std::string_view empty = "empty";
inline constexpr std::string_view serverAnswered = ": the server answered ";
// Follows serverAnswered and the answer's status, as in: the server answered 418, which its
// contract does not declare. The last clause is there because an answer shows that the request
// arrived, so sending it again may repeat its effect.
inline constexpr std::string_view notDeclared =
    ", which its contract does not declare; the request may have taken effect";
// The declared type's name goes between this piece and itsContractDeclares, as in: the answer is
// not the User its contract declares, and then the reason.
inline constexpr std::string_view notTheAnswer = "the answer is not the ";
inline constexpr std::string_view itsContractDeclares = " its contract declares: ";
// Opens a bracket that the caller closes after the value.
inline constexpr std::string_view request = " (request ";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view timedOut = "The request timed out.";
inline constexpr std::string_view onlyHttps = "Only https addresses can be reached.";
inline constexpr std::string_view noHttpAnswer = ": no HTTP answer";
inline constexpr std::string_view didNotReach = ": the request did not reach ";
inline constexpr std::string_view serverRedirected = ": the server redirected (";
// Closes the bracket that serverRedirected opens, so the two are used together with the redirect's
// detail between them.
inline constexpr std::string_view notFollowed = "); the request was not followed, its credentials stay here";
inline constexpr std::string_view notAbsolute = " is not absolute";
inline constexpr std::string_view notPercentEncoded = " is not percent-encoded";
inline constexpr std::string_view leavesOrigin = ": the path leaves the project's origin";
inline constexpr std::string_view needsOneOf = " needs one of: ";
inline constexpr std::string_view nothing = "nothing";
inline constexpr std::string_view lineTooLong = ": an event-stream line is longer than 1 MiB";
// This piece and the six after it make three messages: a difficulty above the ceiling (difficulty
// 30 is above auth's ceiling of 24), no nonce within a bound, and giving up after a number of
// attempts.
inline constexpr std::string_view powAboveCeiling = "proof-of-work: difficulty ";
inline constexpr std::string_view powIsAbove = " is above auth's ceiling of ";
inline constexpr std::string_view powNoNonce = "proof-of-work: no nonce for difficulty ";
inline constexpr std::string_view powWithin = " within ";
inline constexpr std::string_view powGaveUp = "proof-of-work: gave up on difficulty ";
inline constexpr std::string_view powAfter = " after ";
inline constexpr std::string_view powAttempts = " attempts";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view keychainCannotBeRead = "the keychain cannot be read now (OSStatus ";
inline constexpr std::string_view noSecretService =
    "no Secret Service answers: secure items are kept in memory for this run only (";

}  // namespace Tandry::Texts

// The messages of configurations that cannot be made.
namespace Tandry::Texts {

inline constexpr std::string_view configurationPrefix = "Tandry configuration: ";
inline constexpr std::string_view documentUnreadable = "the client document cannot be read: ";
inline constexpr std::string_view schemaPrefix = "client document schema ";
// The 1 in brackets is plain text and follows no constant, so it has to be changed by hand when
// the schemas that are read change.
inline constexpr std::string_view schemaUnknown = " is not one this SDK reads (1)";
inline constexpr std::string_view urlPrefix = "url ";
inline constexpr std::string_view notAURL = " is not a URL";
inline constexpr std::string_view backendPrefix = "backend ";
// Begins with the possessive, so a name goes directly before it: backendPrefix, media and this
// piece give backend media's url.
inline constexpr std::string_view backendURL = "'s url ";
// Stands as the subject where no backend is named; mustBeHttps and originAlone begin with a
// possessive that joins onto it.
inline constexpr std::string_view projectLabel = "the project";
inline constexpr std::string_view mustBeHttps = "'s address must be https (http only for this machine): ";
inline constexpr std::string_view originAlone =
    "'s address is its origin alone, with no path, user, query or fragment: ";
// The escape is an ellipsis, which keeps this source plain ASCII while the message shows one
// character.
inline constexpr std::string_view secretKey =
    "a secret key never goes into an app: the SDK takes the publishable key (td_<ref>_c\u2026)";
inline constexpr std::string_view publishableKey = "publishableKey is the project's publishable key (td_<ref>_c\u2026)";
inline constexpr std::string_view consentStartPrefix = "consent.start: ";
inline constexpr std::string_view notConsentKey = " is not a consent key (a platform key, or custom.<name>)";
inline constexpr std::string_view consentCustomPrefix = "consent.customKeys: ";
// The alphabet and the limit of 48 are written out here, so the text does not follow a change in
// the check it describes.
inline constexpr std::string_view notCustomKey = " is not custom.<name> (a-z, 0-9 and _, 48 at most)";
inline constexpr std::string_view textVersionLength = "consent.textVersion: 1 to 64 characters";

}  // namespace Tandry::Texts

namespace Tandry::Texts {

inline constexpr std::string_view keychainRefusedSession = "the keychain refused the session (OSStatus ";
inline constexpr std::string_view entitlementsLackGroup = ": the app's entitlements lack the keychain group ";
// Comes after the group's name that entitlementsLackGroup ends before, and tells the developer
// where to add it.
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
// Opens a quotation mark that the caller closes after the key.
inline constexpr std::string_view noValueForKey = "no value for the key \"";
inline constexpr std::string_view expected = "expected ";
// Completes a message begun with expected, while found below still needs the kind of value that
// was met: expected a string, found null, or expected a string, found a number.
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
// Ends in a space, as the length of the wait follows it.
inline constexpr std::string_view refreshDidNotAnswer = "the refresh did not answer within ";
inline constexpr std::string_view appSessionEnded = "the app's session has ended";
inline constexpr std::string_view appKeeperFailed = "the app's session keeper failed: ";

}  // namespace Tandry::Texts

// The client's messages.
namespace Tandry::Texts {

// TandryClient's signingFailure puts the cause between this piece and requestNotSent, which closes
// the bracket.
inline constexpr std::string_view deviceKeyCannotSign = "the device's key cannot sign now (";
inline constexpr std::string_view requestNotSent = "); the request was not sent";
// Joins a user's id to the three events that name one: signed in as u1. The texts for a sign-out
// and an ended session are used without it.
inline constexpr std::string_view eventAs = " as ";
inline constexpr std::string_view eventSignedIn = "signed in";
inline constexpr std::string_view eventTokenRefreshed = "the access token was refreshed";
inline constexpr std::string_view eventUserUpdated = "the user was updated";
inline constexpr std::string_view eventSignedOut = "signed out";
inline constexpr std::string_view eventSessionExpired = "the session ended: its refresh was refused";
inline constexpr std::string_view noBackendNamed = "this environment has no backend named ";
// Opens a bracket after the name that was asked for; the backends there are follow, and the caller
// closes it.
inline constexpr std::string_view itHas = " (it has ";
inline constexpr std::string_view backendLabel = "the backend";
inline constexpr std::string_view notOwnOrigin =
    "'s address is neither the project's service nor one of its backends, so it gets no user credentials: ";
inline constexpr std::string_view noLongerUsers = "the session is no longer ";

}  // namespace Tandry::Texts
