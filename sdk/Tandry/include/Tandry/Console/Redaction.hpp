#pragma once

#include "Tandry/HTTP/TDNetworkMetrics.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the debug console takes out of everything it records: tokens, keys, passwords, e-mail
// addresses, phone, card and account numbers. Every operation is a pure function that never fails
// and gives its input back unchanged when it finds nothing; a redacted value becomes "***", keys
// and header names keep their names. Safe to call from any thread.
namespace Tandry {

inline constexpr std::string_view redactionMark = "***";

// Whether a key, field or header name names a secret or personal value ("password",
// "refreshToken", "X-Api-Key", "user_phone"...).
bool isSensitiveKey(std::string_view key);

// Free text: the query pass, the quoted-value pass, secrets, then personal data.
std::string redactedText(std::string_view text);
// "a=1&password=x" keeps its keys and replaces the values of sensitive ones.
std::string redactedQuery(std::string_view text);
// "\"password\": \"x\"" inside JSON-like text: the text values of sensitive keys.
std::string redactedQuotedValues(std::string_view text);
// Tokens of the JWT form, one-time-password set-up URLs, secret API keys.
std::string redactedSecrets(std::string_view text);
// E-mail addresses, IBANs that pass their check, phone and card numbers.
std::string redactedPersonal(std::string_view text);
// Whether the text holds one of the triggers of the secret patterns (a cheap gate).
bool mayHoldSecret(std::string_view text);

// A URL's user and password, sensitive query items, secrets and personal data in its path, query
// values and fragment; host, port and scheme stay. Text that is no URL gets the text rules.
std::string redactedURL(std::string_view url);
// Sensitive headers become "***", URL-valued ones ("Location") get the URL rules, others the text.
std::map<std::string, std::string> redactedHeaders(const std::map<std::string, std::string>& headers);
// Values of sensitive keys become "***", the others get the text rules.
std::map<std::string, std::string> redactedMetadata(const std::map<std::string, std::string>& metadata);
// Each transaction's URL through the URL rules; every other measure stays.
TDNetworkMetrics redactedMetrics(TDNetworkMetrics metrics);
std::optional<TDNetworkMetrics> redactedMetrics(std::optional<TDNetworkMetrics> metrics);
// A request or response body: JSON (up to 1,000,000 bytes) walked and written again compact with
// sorted keys, else UTF-8 text through the text rules, else bytes with secrets masked in place.
std::string redactedBody(std::string_view bytes);
// The same, or none when the rules leave the bytes as they are (a JSON body always comes back
// written again), so a caller holding the bytes may keep them without a copy.
std::optional<std::string> redactedBodyIfChanged(std::string_view bytes);
// The same without the size limit (a realtime frame's JSON).
std::string redactedJSON(std::string_view bytes);
// The same, first handing the document to `read` when the bytes parse as JSON (a realtime frame's
// envelope is read from the one parse).
std::string redactedJSON(std::string_view bytes, const std::function<void(const nlohmann::json&)>& read);
// A parsed document redacted and written as `redactedJSON` writes it (nested deeper than the walk
// may go, it is written back as text through the text rules). `sizeHint`: the length of the text
// it was parsed from, when known.
std::string redactedJSONDocument(const nlohmann::json& document, std::size_t sizeHint = 256);

// The pieces the operations above are made of, for the console's own use and its tests.
namespace Redaction {

// Lower-cased with every "_" and "-" removed.
std::string normalizedKey(std::string_view key);
// The key's words, lower-cased: "userPassword" gives user and password, "API_KEY" gives api, key.
std::vector<std::string> keyWords(std::string_view key);
// ISO 13616's check of an account number candidate (spaces ignored).
bool passesMod97(std::string_view candidate);
// Whether a match of the phone pattern is a phone or card number.
bool isPhoneOrCardNumber(std::string_view candidate);
// Decimal digits of any script as their ASCII digits.
std::string asciiDigits(std::string_view text);
bool passesLuhn(std::string_view digits);
// The text rules for body bytes: UTF-8 text through the text chain, other bytes masked.
std::string redactedBodyText(std::string_view bytes);

}  // namespace Redaction

}  // namespace Tandry
