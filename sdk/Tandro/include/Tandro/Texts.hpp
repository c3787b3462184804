#pragma once

#include <string_view>

// The sentences and sentence parts of the backend module client's messages, in one place.
namespace Tandro::Texts {

// Coders.
inline constexpr std::string_view theValueAt = "the value at ";
inline constexpr std::string_view isNot = " is not ";
inline constexpr std::string_view isMissing = " is missing";
inline constexpr std::string_view unsupportedJSONValue = "Unsupported JSON value";
inline constexpr std::string_view notFinite = "a number that is not finite cannot be written as JSON";

// Request assembly.
inline constexpr std::string_view routeSegment = "the route segment \"";
inline constexpr std::string_view isNotPlain = "\" is not plain; the request was not sent";
inline constexpr std::string_view pathParameter = "the path parameter \"";
inline constexpr std::string_view isNotOneSegment = "\" is not one segment; the request was not sent";
inline constexpr std::string_view theRoute = "the route \"";
inline constexpr std::string_view isNotPlainSegments = "\" is not plain path segments; the request was not sent";
inline constexpr std::string_view cancelled = "cancelled";
inline constexpr std::string_view unknownFailure = "the request failed";
inline constexpr std::string_view clientGone = "the SDK client is gone";

// Sealed fields.
inline constexpr std::string_view noTransitConfiguration =
    ": the route carries encrypted fields, and this backend's client holds no project id and signing key to seal "
    "them with — it is made with tandro(_:transit:), as tandry apps:sync writes it";

// Backend errors.
inline constexpr std::string_view validationFailed = "Input validation failed.";
inline constexpr std::string_view validationFailedWith = "Input validation failed: ";
inline constexpr std::string_view rateLimited = "Rate limited.";
inline constexpr std::string_view rateLimitedRetryAfter = "Rate limited. Retry after ";
inline constexpr std::string_view unauthorized = "Unauthorized.";
inline constexpr std::string_view recentSignIn = "This action requires a recent sign-in.";
inline constexpr std::string_view recentSignInWith = "This action requires a recent sign-in with ";
inline constexpr std::string_view decodingError = "Decoding error: ";
inline constexpr std::string_view encodingError = "Encoding error: ";
inline constexpr std::string_view notConfigured = "Not configured.";
inline constexpr std::string_view mediaUnavailable = "No media transport is registered for calls.";

}  // namespace Tandro::Texts

// The strict JSON reader.
namespace Tandro::Texts {

inline constexpr std::string_view notJSONAtByte = "not JSON at byte ";
inline constexpr std::string_view jsonTextAfter = "text after the value";
inline constexpr std::string_view jsonNestedDeeper = "nested deeper than ";
inline constexpr std::string_view jsonEndsBeforeValue = "the text ends before a value";
inline constexpr std::string_view jsonNoValue = "no value starts here";
inline constexpr std::string_view jsonNumberDigits = "a number's digits";
inline constexpr std::string_view jsonStringNotClosed = "a string is not closed";
inline constexpr std::string_view jsonControlCharacter = "a control character in a string";
inline constexpr std::string_view jsonNotUTF8 = "a string is not UTF-8";
inline constexpr std::string_view jsonNoSuchEscape = "an escape JSON does not have";
inline constexpr std::string_view jsonFourHex = "\\u takes four hex digits";
inline constexpr std::string_view jsonSurrogateAlone = "a surrogate alone";
inline constexpr std::string_view jsonArraySeparators = "an array's items are separated by , and end with ]";
inline constexpr std::string_view jsonMemberName = "a member's name is a string";
inline constexpr std::string_view jsonMemberColon = "a member's name is followed by :";
inline constexpr std::string_view jsonObjectSeparators = "an object's members are separated by , and end with }";

}  // namespace Tandro::Texts

// Sealed values and the project's key list.
namespace Tandro::Texts {

inline constexpr std::string_view notBase64URL = "not base64url";
inline constexpr std::string_view isNotEncryptedField = " is not an encrypted field";
inline constexpr std::string_view tooShortToBeEncrypted = " is too short to be an encrypted field";
inline constexpr std::string_view doesNotOpen =
    " does not open: changed, moved from another field, or another request's";
inline constexpr std::string_view opensToNoJSON = " opens to no JSON value";
inline constexpr std::string_view listDoesNotVerify = "the project's key list does not verify";
inline constexpr std::string_view listNotSigned = "the project's key list is not signed with the project's key";
inline constexpr std::string_view listNoJSON = "the project's key list is no JSON";
inline constexpr std::string_view listNotThisProjects = "the key list is not this project's, or holds no key";
inline constexpr std::string_view listNonce = "the key list was not asked for just now: its nonce is not the one sent";
inline constexpr std::string_view keyMalformed = "a key of the list is malformed";
inline constexpr std::string_view keyNotX25519 = "a key of the list is not an X25519 public key";
inline constexpr std::string_view projectsKey = "the project's key ";
inline constexpr std::string_view sealsNothing = " seals nothing: ";

}  // namespace Tandro::Texts

// The project's key lists.
namespace Tandro::Texts {

inline constexpr std::string_view keysNotFetched = "the project's encryption keys could not be fetched: ";
inline constexpr std::string_view noFieldWithoutThem = "no encrypted field is sent without them (";
inline constexpr std::string_view keysUnverified =
    "the project's list of encryption keys does not verify with the key this app was built with: nothing is sealed "
    "to it (";

}  // namespace Tandro::Texts

// Sealing and opening a call's fields.
namespace Tandro::Texts {

inline constexpr std::string_view requestKeyNotSealed = ": the request's key could not be sealed: ";
inline constexpr std::string_view its = ": its ";
inline constexpr std::string_view noJSONToSealIn = " is no JSON to seal fields in: ";
inline constexpr std::string_view answerNotJSON = ": the answer is not JSON: ";
inline constexpr std::string_view doesNotOpenWithKey = " does not open with this call's key: ";
inline constexpr std::string_view cameAsPlain = " came plain where the backend's contract says it is encrypted";
inline constexpr std::string_view transitMalformed =
    ": the backend's encryption is the project's id and its Ed25519 signing key, base64url";
inline constexpr std::string_view placesOutsideRoots =
    ": its encrypted places are pointers under /body/ or /query/ (the request's) and /response (the answer's)";
inline constexpr std::string_view streamFramesNotOpened =
    ": a stream's frames are not opened — its encryption names no place of the answer";

}  // namespace Tandro::Texts

// Streams and uploads.
namespace Tandro::Texts {

inline constexpr std::string_view streamFailed = "stream failed: ";
inline constexpr std::string_view streamLineTooLong = "a line of the event stream is longer than 1 MiB";
inline constexpr std::string_view opensNoStreams = "this backend's transport opens no streams";
inline constexpr std::string_view couldNotReadFile = "Could not read the file: ";
inline constexpr std::string_view uploadsNothing =
    "this backend's client uploads nothing: it was made for an address, not for a machine of the environment";

}  // namespace Tandro::Texts

// The hosted chat: its history reads and its routes.
namespace Tandro::Texts {

inline constexpr std::string_view limitOrTurns = "loadOlder: limit (events) or turns (turns), not both";
inline constexpr std::string_view turnsRange =
    "loadOlder: turns is how many more of the chat's turns to read back to, 1 to 20 (got ";
inline constexpr std::string_view limitRange = "loadOlder: limit is how many of the chat's events a page reads: 1 to 1000";
inline constexpr std::string_view attachmentPlace = "chatAttachment: a message carries 12 attachments at most \u2014 ";
inline constexpr std::string_view noPlaceAmongThem = " is no place among them";
inline constexpr std::string_view messageHasNoId =
    "chatAttachment: the message has no id yet \u2014 its attachments are read once the module has it";
inline constexpr std::string_view noPartsPage = "ListChatParts: the answer is no page of the chat's parts";
inline constexpr std::string_view noToolCall = "GetChatToolCall: the answer is no tool call";
inline constexpr std::string_view workspacePath =
    "chatWorkspaceFile: path is the file as the workspace's tree names it, relative to its root";

}  // namespace Tandro::Texts
