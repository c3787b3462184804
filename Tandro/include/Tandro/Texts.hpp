/*
 * Holds the fixed pieces from which the backend client's failure messages are joined, as
 * compile-time views of literals that need no allocation. Pieces that stand before or after a
 * value carry their own spaces, colons and quotation marks, so the value goes between them bare. A
 * caller makes a std::string of a piece before joining it to other text, as sealedBytes does.
 */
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
// Closes the quotation mark that routeSegment opens: the segment a/b gives the route segment "a/b"
// is not plain; the request was not sent. A change to one half needs the matching change in the
// other.
inline constexpr std::string_view isNotPlain = "\" is not plain; the request was not sent";
inline constexpr std::string_view pathParameter = "the path parameter \"";
inline constexpr std::string_view isNotOneSegment = "\" is not one segment; the request was not sent";
inline constexpr std::string_view theRoute = "the route \"";
inline constexpr std::string_view isNotPlainSegments = "\" is not plain path segments; the request was not sent";
inline constexpr std::string_view cancelled = "cancelled";
inline constexpr std::string_view unknownFailure = "the request failed";

// Sealed fields.
inline constexpr std::string_view noTransitConfiguration =
    ": the route carries encrypted fields, and this backend's client holds no project id and signing key to seal "
    "them with — it is made with tandro(_:transit:), as tandry apps:sync writes it";

// Backend errors.
inline constexpr std::string_view validationFailed = "Input validation failed.";
inline constexpr std::string_view validationFailedWith = "Input validation failed: ";
inline constexpr std::string_view rateLimited = "Rate limited.";
// Ends in a space because the wait follows it; rateLimited is the whole sentence where no wait is
// named.
inline constexpr std::string_view rateLimitedRetryAfter = "Rate limited. Retry after ";
inline constexpr std::string_view unauthorized = "Unauthorized.";
inline constexpr std::string_view recentSignIn = "This action requires a recent sign-in.";
inline constexpr std::string_view recentSignInWith = "This action requires a recent sign-in with ";
inline constexpr std::string_view decodingError = "Decoding error: ";
inline constexpr std::string_view encodingError = "Encoding error: ";
inline constexpr std::string_view notConfigured = "Not configured.";
inline constexpr std::string_view mediaUnavailable = "No media transport is registered for calls.";

}  // namespace Tandro::Texts
