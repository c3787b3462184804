#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The compiled expressions of the redaction (ICU), matched over UTF-8 text or over bytes read one
// character a byte. Positions are byte offsets into what was given.
namespace Tandry::Redaction {

enum class Pattern { jwt, oneTimePassword, paymentKey, sdkSecretKey, email, accountNumber, phone, datePrefix, userInfo };

inline constexpr Pattern secretPatterns[] = {Pattern::jwt, Pattern::oneTimePassword, Pattern::paymentKey,
                                             Pattern::sdkSecretKey};

using MatchVisitor = std::function<void(std::size_t begin, std::size_t end)>;

// Every non-overlapping match over UTF-8 text.
void eachMatch(Pattern pattern, std::string_view text, const MatchVisitor& visit);
// Every non-overlapping match found by running the matcher over the whole text, passing over
// nothing: what eachMatch always agrees with.
void eachMatchOverWhole(Pattern pattern, std::string_view text, const MatchVisitor& visit);
// Every non-overlapping match over bytes read as ISO 8859-1.
void eachMatchInBytes(Pattern pattern, std::string_view bytes, const MatchVisitor& visit);
// Whether the pattern matches at the start of the text ("^" anchors there).
bool matchesAtStart(Pattern pattern, std::string_view text);

// Whether a query or form key (percent-decoded) names a sensitive value.
bool isSensitiveQueryKey(std::string_view decodedKey);

// The text with every match that `accept` takes replaced by "***" (the text itself when nothing
// matched). When `accept` takes no match with fewer than `fewestDigits` decimal digits, runs of the
// pattern's characters with fewer are not searched.
std::string replacedMatches(Pattern pattern, std::string_view text, bool (*accept)(std::string_view) = nullptr,
                            std::size_t fewestDigits = 0);

// The fewest decimal digits of a phone, card or account number that isPhoneOrCardNumber takes.
inline constexpr std::size_t fewestPhoneDigits = 8;

}  // namespace Tandry::Redaction
