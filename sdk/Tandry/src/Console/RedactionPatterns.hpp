#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The compiled expressions of the redaction (ICU), matched over UTF-8 text or over bytes read one
// character a byte. Positions are byte offsets into what was given.
namespace Tandry::Redaction {

enum class Pattern { jwt, oneTimePassword, paymentKey, sdkSecretKey, email, accountNumber, phone, datePrefix, userInfo };

inline constexpr Pattern secretPatterns[] = {Pattern::jwt, Pattern::oneTimePassword, Pattern::paymentKey,
                                             Pattern::sdkSecretKey};

using MatchVisitor = std::function<void(std::size_t begin, std::size_t end)>;

// Places in a text where a match of a pattern can start, ascending (see `Triggers`).
using Starts = std::vector<std::size_t>;

// What one reading of a text tells every step of the text chain: which of the characters the steps
// need it holds, whether a secret's lead stands in it, and every place where an account or phone
// number can start, judged by the bytes at and before it (the places the steps would otherwise
// look for one by one, each in a reading of its own).
struct Triggers {
  bool equals = false;  // "=", which the query step needs
  bool quote = false;   // '"', which the quoted-value step needs
  bool at = false;      // "@", which an e-mail address needs
  bool asciiDigit = false;
  bool nonASCII = false;
  bool secretLead = false;  // as mayHoldSecret answers
  // Absent when there were too many places to keep: the step then looks for them itself.
  std::optional<Starts> accountStarts;
  std::optional<Starts> phoneStarts;
  // The places of the pattern, when it is one of the two and they were kept.
  const Starts* startsOf(Pattern pattern) const;
};
// `wide` false reads sixteen places at a time even where the processor has AVX2 (the tests
// compare the two readings).
Triggers triggersOf(std::string_view text, bool wide = true);

// The text chain (as redactedText) over a text triggersOf has read, without reading it again, or
// none when the chain left the text as it is.
std::optional<std::string> redactedTextAsReadIfChanged(std::string_view text, Triggers found);

// Every non-overlapping match over UTF-8 text; `starts`, when given, are the text's places of the
// pattern from `triggersOf`.
void eachMatch(Pattern pattern, std::string_view text, const MatchVisitor& visit, const Starts* starts = nullptr);
// Every non-overlapping match found by running the matcher over the whole text, passing over
// nothing: what eachMatch always agrees with.
void eachMatchOverWhole(Pattern pattern, std::string_view text, const MatchVisitor& visit);
// Every non-overlapping match over bytes read as ISO 8859-1.
void eachMatchInBytes(Pattern pattern, std::string_view bytes, const MatchVisitor& visit);
// Whether the pattern matches at the start of the text ("^" anchors there).
bool matchesAtStart(Pattern pattern, std::string_view text);

// Whether any of the parts stands somewhere in the text.
bool holdsAny(std::string_view text, std::span<const std::string_view> parts);

// Whether a query or form key (percent-decoded) names a sensitive value.
bool isSensitiveQueryKey(std::string_view decodedKey);

// The text with every match that `accept` takes replaced by "***" (the text itself when nothing
// matched). When `accept` takes no match with fewer than `fewestDigits` decimal digits, runs of the
// pattern's characters with fewer are not searched.
std::string replacedMatches(Pattern pattern, std::string_view text, bool (*accept)(std::string_view) = nullptr,
                            std::size_t fewestDigits = 0);
// The same, or none when nothing matched (no copy of the text is made then); `starts` as for
// `eachMatch`.
std::optional<std::string> replacedMatchesIfAny(Pattern pattern, std::string_view text,
                                                bool (*accept)(std::string_view) = nullptr,
                                                std::size_t fewestDigits = 0, const Starts* starts = nullptr);

// A text taken through redaction steps, copied only by a step that changes it. The given text is
// read once for what every step needs (`triggersOf`), so a long body that no rule touches is read
// once, passed over by the steps it lacks the characters of, and copied once, at the end.
class Redacting {
 public:
  explicit Redacting(std::string_view text) : given_(text) {}
  // A text triggersOf has read.
  Redacting(std::string_view text, Triggers found) : given_(text), triggers_(std::move(found)) {}
  std::string_view current() const { return held_ ? std::string_view(*held_) : given_; }
  // Applies a step that gives the changed text or none.
  template <class Step>
  void apply(Step step) {
    if (auto changed = step(current())) held_ = std::move(*changed);
  }
  // The same, passed over when the text is still the given one and lacks what the step needs.
  template <class Step>
  void apply(Step step, bool Triggers::*needs) {
    if (const auto* found = triggers(); found && !(found->*needs)) return;
    apply(step);
  }
  void replace(Pattern pattern, bool (*accept)(std::string_view) = nullptr, std::size_t fewestDigits = 0);
  // The secret rules, then the personal ones (as redactedSecrets and redactedPersonal).
  void secrets();
  void personal();
  std::string result() && { return held_ ? std::move(*held_) : std::string(given_); }
  // The changed text, or none when no step changed it.
  std::optional<std::string> changed() && { return std::move(held_); }

 private:
  // What the given text holds, read at the first asking; none once a step has changed the text.
  const Triggers* triggers();

  std::string_view given_;
  std::optional<std::string> held_;
  std::optional<Triggers> triggers_;
};

// The fewest decimal digits of a phone, card or account number that isPhoneOrCardNumber takes.
inline constexpr std::size_t fewestPhoneDigits = 8;

}  // namespace Tandry::Redaction
