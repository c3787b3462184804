#include "Console/RedactionPatterns.hpp"

#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Text/ProcessorFeatures.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <span>
#include <memory>
#include <vector>

namespace Tandry::Redaction {

namespace {

constexpr std::size_t patternCount = 9;

std::string paymentKeyExpression() {
  return "(?<![A-Za-z0-9])(?:" + std::string(Texts::paymentSecretKeyKind) + "|" +
         std::string(Texts::paymentRestrictedKeyKind) + ")_(?:" + std::string(Texts::paymentLiveMode) + "|" +
         std::string(Texts::paymentTestMode) + ")_[A-Za-z0-9]{8,}";
}

std::string sdkSecretKeyExpression() {
  return "(?<![A-Za-z0-9])" + std::string(Texts::sdkKeyPrefix) + "_[a-z0-9]+_s[A-Za-z0-9]{8,}";
}

// Compiled once for the process; a pattern that does not compile (none does) matches nothing.
// Never destroyed: the console's threads, never joined, may still redact as the process ends.
const std::array<std::unique_ptr<icu::RegexPattern>, patternCount>& compiled() {
  static const auto* const patterns = new std::array<std::unique_ptr<icu::RegexPattern>, patternCount>([] {
    const std::array<std::string, patternCount> expressions = {
        R"(eyJ[A-Za-z0-9_\-]{8,}(?:\.[A-Za-z0-9_\-]*){0,2})",
        R"(otpauth://[^\s"'<>]+)",
        paymentKeyExpression(),
        sdkSecretKeyExpression(),
        R"((?<![A-Za-z0-9._%+\-])[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})",
        R"((?<![\p{L}\p{Nd}_])[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]){11,30}(?![\p{L}\p{Nd}_]))",
        R"((?<![\p{L}\p{Nd}_.+\-])(?:\+|%2[Bb])?\(?\p{Nd}[\p{Nd} \-()]*\p{Nd}(?![\p{L}\p{Nd}_]))",
        R"(^(19|20)\d\d-\d\d-\d\d)",
        R"((//)[^/?#\s]*@)",
    };
    std::array<std::unique_ptr<icu::RegexPattern>, patternCount> made;
    for (std::size_t index = 0; index < patternCount; ++index) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError where;
      std::unique_ptr<icu::RegexPattern> pattern(
          icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(expressions[index]), 0, where, status));
      if (U_SUCCESS(status)) made[index] = std::move(pattern);
    }
    return made;
  }());
  return *patterns;
}

// A matcher holds matching state, so each thread keeps its own over the shared patterns.
icu::RegexMatcher* matcher(Pattern pattern) {
  thread_local std::array<std::unique_ptr<icu::RegexMatcher>, patternCount> matchers;
  auto index = static_cast<std::size_t>(pattern);
  if (!matchers[index]) {
    const auto& compiledPattern = compiled()[index];
    if (!compiledPattern) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> made(compiledPattern->matcher(status));
    if (U_FAILURE(status)) return nullptr;
    matchers[index] = std::move(made);
  }
  return matchers[index].get();
}

void visitMatches(icu::RegexMatcher& found, const MatchVisitor& visit) {
  UErrorCode status = U_ZERO_ERROR;
  while (found.find(status) && U_SUCCESS(status)) {
    auto begin = found.start64(status);
    auto end = found.end64(status);
    if (U_FAILURE(status) || end <= begin) break;
    visit(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
  }
}

// Where in a text the matcher needs to look. Most patterns are made of a few kinds of character
// only, so every match lies inside one unbroken run of them, and the runs that cannot hold a match
// (no "@" for an address, too few characters for an account number) are passed over without the
// matcher. The others start with a fixed text, so nothing before its first occurrence can match.
// The matcher runs over each stretch with transparent bounds: its look-behind and look-ahead still
// see the characters around it, so it finds exactly the matches it finds in the whole text.
struct Stretch {
  std::size_t begin;
  std::size_t end;
};

using CharacterSet = std::array<bool, 128>;

CharacterSet characterSet(std::string_view members) {
  CharacterSet set{};
  for (char c : members) set[static_cast<unsigned char>(c)] = true;
  return set;
}

CharacterSet withLettersAndDigits(std::string_view others, bool lowerCase) {
  std::string members(others);
  for (char c = 'A'; c <= 'Z'; ++c) members += c;
  if (lowerCase)
    for (char c = 'a'; c <= 'z'; ++c) members += c;
  for (char c = '0'; c <= '9'; ++c) members += c;
  return characterSet(members);
}

// What a run must hold for the matcher to look at it.
struct RunRule {
  CharacterSet members;
  // A decimal digit outside ASCII (read from UTF-8) belongs to the run.
  bool otherDigits = false;
  std::string_view mustHold;
  // Matches start with mustHold, so the stretch starts there.
  bool startsWithHeld = false;
  std::size_t fewestMembers = 0;  // spaces not counted
  std::size_t fewestDigits = 0;
  // The pattern's look-behind refuses a start after these characters (ASCII only; others are
  // left to the matcher). A match may start inside a run only after one of `startsAfter`, so a
  // run preceded by a refused character and holding none of them cannot hold a match.
  CharacterSet refusedBefore{};
  std::string_view startsAfter;
};

const RunRule* runRule(Pattern pattern) {
  static const RunRule jwt{withLettersAndDigits("_-.", true), false, "eyJ", true, 0, 0};
  static const RunRule email{withLettersAndDigits("._%+-@", true), false, "@", false, 0, 0};
  // Two letters, two digits and eleven more, spaces between them not counted.
  static const RunRule account{withLettersAndDigits(" ", false), false, {}, false, 15, 0};
  // An optional "+" or "%2B", an optional "(", then digits, spaces, hyphens and brackets between
  // two digits.
  // Its look-behind refuses letters, digits, "_", ".", "+" and "-" before the start: inside a run
  // only a space, a bracket or the "%" of "%2B" lets a match start.
  static const RunRule phone{characterSet("0123456789 -()+%Bb"), true, {}, false, 0, 2,
                             withLettersAndDigits("_.+-", true), " ()%"};
  switch (pattern) {
    case Pattern::jwt: return &jwt;
    case Pattern::email: return &email;
    case Pattern::accountNumber: return &account;
    case Pattern::phone: return &phone;
    default: return nullptr;
  }
}

// The fixed text every match of the pattern starts with (after its look-behind), if it has one.
std::vector<std::string> leadingTexts(Pattern pattern) {
  switch (pattern) {
    case Pattern::oneTimePassword: return {"otpauth://"};
    case Pattern::paymentKey:
      return {std::string(Texts::paymentSecretKeyKind) + "_", std::string(Texts::paymentRestrictedKeyKind) + "_"};
    case Pattern::sdkSecretKey: return {std::string(Texts::sdkKeyPrefix) + "_"};
    default: return {};
  }
}

// The length of the character at `at` when it belongs to the rule's runs, else 0. `utf8` reads
// characters beyond ASCII from UTF-8; otherwise each byte is a character of its own.
std::size_t memberLength(const RunRule& rule, std::string_view text, std::size_t at, bool utf8, bool& digit) {
  auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    digit = byte >= '0' && byte <= '9';
    return rule.members[byte] ? 1 : 0;
  }
  digit = false;
  if (!utf8 || !rule.otherDigits) return 0;
  int32_t next = static_cast<int32_t>(at);
  UChar32 scalar;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), next, static_cast<int32_t>(text.size()), scalar);
  if (scalar < 0 || u_charType(scalar) != U_DECIMAL_DIGIT_NUMBER) return 0;
  digit = true;
  return static_cast<std::size_t>(next) - at;
}

using ByteTable = std::array<bool, 256>;

// Bytes that may stand just before a match's start: those the look-behind does not refuse, and
// every byte beyond ASCII (left to the matcher).
ByteTable allowedBefore(const CharacterSet& refused) {
  ByteTable table{};
  for (unsigned byte = 0; byte < 256; ++byte) table[byte] = byte >= 0x80 || !refused[byte];
  return table;
}

#if defined(__SSE2__)
// Sixteen bytes at once: each result byte is all ones where its byte passes. Bytes beyond ASCII
// compare as negative, so they fall in no ASCII range.
__m128i bytesAt(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
__m128i inRange(__m128i x, char lowest, char highest) {
  return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(lowest - 1))),
                       _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(highest + 1))));
}
__m128i equal(__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }
unsigned passing(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }
#endif

// The bytes an account number's start may follow: none of a letter, a digit or "_".
const ByteTable& accountBefore() {
  static const ByteTable table = allowedBefore(withLettersAndDigits("_", true));
  return table;
}
bool isCapital(unsigned char c) { return static_cast<unsigned char>(c - 'A') < 26; }
bool isDigit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }
// Two capital letters and two digits at the place, after a byte accountBefore allows.
bool accountStartsAt(const unsigned char* bytes, std::size_t size, std::size_t at) {
  return at + 4 <= size && isCapital(bytes[at]) && isCapital(bytes[at + 1]) && isDigit(bytes[at + 2]) &&
         isDigit(bytes[at + 3]) && (at == 0 || accountBefore()[bytes[at - 1]]);
}

// A phone number starts with a "+", the "%" of "%2B", a "(" or a digit (any beyond ASCII may be
// one), after none of the characters the look-behind refuses: letters, digits, "_", ".", "+", "-".
const ByteTable& phoneFirst() {
  static const ByteTable table = [] {
    ByteTable made{};
    for (unsigned byte = 0; byte < 256; ++byte)
      made[byte] = byte >= 0x80 || byte == '+' || byte == '%' || byte == '(' || (byte >= '0' && byte <= '9');
    return made;
  }();
  return table;
}
const ByteTable& phoneBefore() {
  static const ByteTable table = allowedBefore(withLettersAndDigits("_.+-", true));
  return table;
}
bool phoneStartsAt(const unsigned char* bytes, std::size_t at) {
  return phoneFirst()[bytes[at]] && (at == 0 || phoneBefore()[bytes[at - 1]]);
}

#if defined(__SSE2__)
// The places of sixteen where a phone number's start may follow the byte before: letters, digits,
// "_", ".", "+" and "-" refuse. A letter of either case is a lower-case letter with its 0x20 bit set.
unsigned phoneAllowedAfter(__m128i prior) {
  return ~passing(_mm_or_si128(
             _mm_or_si128(inRange(prior, '0', '9'), inRange(_mm_or_si128(prior, _mm_set1_epi8(0x20)), 'a', 'z')),
             _mm_or_si128(_mm_or_si128(equal(prior, '_'), equal(prior, '.')),
                          _mm_or_si128(equal(prior, '+'), equal(prior, '-'))))) &
         0xFFFFu;
}
// The places of sixteen holding a byte a phone number may start with.
unsigned phoneFirstHere(__m128i here) {
  return passing(_mm_or_si128(_mm_or_si128(inRange(here, '0', '9'), _mm_cmplt_epi8(here, _mm_setzero_si128())),
                              _mm_or_si128(equal(here, '+'), _mm_or_si128(equal(here, '%'), equal(here, '(')))));
}
#endif

// The texts a secret starts with; a key kind counts only before "_".
std::span<const std::string_view> secretLeads() {
  static const std::string kinds[] = {std::string(Texts::paymentSecretKeyKind) + "_",
                                      std::string(Texts::paymentRestrictedKeyKind) + "_",
                                      std::string(Texts::sdkKeyPrefix) + "_"};
  static const std::string_view leads[] = {"eyJ", "otpauth:", kinds[0], kinds[1], kinds[2]};
  return leads;
}

// The first place at or after `from` where a match of an account or phone number can start, judged
// by the bytes at and before it alone (npos when there is none); `from` itself for other patterns.
// Bytes beyond ASCII always may, so no place where the matcher could find a match is passed over.
// Much cheaper than reading runs, and most long texts (digits inside words, hex, Base64) have few
// such places.
std::size_t nextStart(Pattern pattern, std::string_view text, std::size_t from) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  if (pattern == Pattern::accountNumber) {
    for (std::size_t at = from; at + 4 <= size; ++at) {
#if defined(__SSE2__)
      // Sixteen places without a capital letter are passed at once.
      if (at + 16 <= size && !passing(inRange(bytesAt(bytes + at), 'A', 'Z'))) {
        at += 15;
        continue;
      }
#endif
      if (accountStartsAt(bytes, size, at)) return at;
    }
    return std::string_view::npos;
  }
  if (pattern == Pattern::phone) {
    if (from >= size) return std::string_view::npos;
    if (from == 0) {
      if (phoneStartsAt(bytes, 0)) return 0;
      from = 1;
    }
    std::size_t at = from;
#if defined(__SSE2__)
    for (; at + 16 <= size; at += 16) {
      // The bytes before first: in a block of letters and digits (hex, Base64, words) every one
      // refuses a start, and the starts need not be looked for.
      const unsigned allowed = phoneAllowedAfter(bytesAt(bytes + at - 1));
      if (allowed == 0) continue;
      if (const unsigned both = phoneFirstHere(bytesAt(bytes + at)) & allowed)
        return at + static_cast<std::size_t>(std::countr_zero(both));
    }
#endif
    for (; at < size; ++at)
      if (phoneStartsAt(bytes, at)) return at;
    return std::string_view::npos;
  }
  return from;
}

// `starts`, when given, are every place nextStart would find, so the run's reading begins at the
// first of them at or after where it stands, without reading the bytes between.
std::vector<Stretch> stretches(Pattern pattern, std::string_view text, bool utf8, std::size_t fewestDigits,
                               const Starts* starts = nullptr) {
  std::vector<Stretch> found;
  if (const auto* rule = runRule(pattern)) {
    // A run that must hold a text can be only where the text is.
    if (!rule->mustHold.empty() && text.find(rule->mustHold) == std::string_view::npos) return found;
    fewestDigits = std::max(fewestDigits, rule->fewestDigits);
    const auto isMember = [&](unsigned char byte) { return byte < 0x80 && rule->members[byte]; };
    // A run is read from the first place in it where a match can start: every match of the run
    // lies in what follows, so the counts below hold for it too.
    const bool startsKnown = pattern == Pattern::accountNumber || pattern == Pattern::phone;
    std::size_t at = 0;
    auto listed = starts ? starts->begin() : Starts::const_iterator();
    while (at < text.size()) {
      if (startsKnown && starts) {
        listed = std::lower_bound(listed, starts->end(), at);
        if (listed == starts->end()) break;
        at = *listed;
      } else if (startsKnown) {
        at = nextStart(pattern, text, at);
        if (at == std::string_view::npos) break;
      }
      // ASCII outside the runs is passed over a byte at a time without the general reading.
      while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80 &&
             !isMember(static_cast<unsigned char>(text[at])))
        ++at;
      if (at == text.size()) break;
      bool digit = false;
      auto length = memberLength(*rule, text, at, utf8, digit);
      if (length == 0) {
        ++at;
        continue;
      }
      auto begin = at;
      std::size_t members = 0, digits = 0;
      while (length > 0) {
        members += text[at] != ' ';
        digits += digit;
        at += length;
        length = 0;
        if (at < text.size()) {
          auto byte = static_cast<unsigned char>(text[at]);
          if (byte < 0x80) {
            digit = byte >= '0' && byte <= '9';
            length = rule->members[byte] ? 1 : 0;
          } else {
            length = memberLength(*rule, text, at, utf8, digit);
          }
        }
      }
      if (members < rule->fewestMembers || digits < fewestDigits) continue;
      auto run = text.substr(begin, at - begin);
      if (!rule->startsAfter.empty() && begin > 0) {
        auto before = static_cast<unsigned char>(text[begin - 1]);
        if (before < 0x80 && rule->refusedBefore[before] &&
            run.find_first_of(rule->startsAfter) == std::string_view::npos)
          continue;
      }
      if (rule->mustHold.empty()) {
        found.push_back({begin, at});
      } else if (auto held = run.find(rule->mustHold); held != std::string_view::npos) {
        found.push_back({rule->startsWithHeld ? begin + held : begin, at});
      }
    }
    return found;
  }
  auto leading = leadingTexts(pattern);
  if (leading.empty()) return {{0, text.size()}};
  auto first = std::string_view::npos;
  for (const auto& each : leading) first = std::min(first, text.find(each));
  if (first != std::string_view::npos) found.push_back({first, text.size()});
  return found;
}

void visitMatchesIn(icu::RegexMatcher& found, const std::vector<Stretch>& where, const MatchVisitor& visit) {
  for (const auto& stretch : where) {
    UErrorCode status = U_ZERO_ERROR;
    found.region(static_cast<int64_t>(stretch.begin), static_cast<int64_t>(stretch.end), status);
    if (U_FAILURE(status)) continue;
    found.useTransparentBounds(true);
    found.useAnchoringBounds(false);
    visitMatches(found, visit);
  }
}

void eachMatchWithin(Pattern pattern, std::string_view text, std::size_t fewestDigits, const MatchVisitor& visit,
                     const Starts* starts) {
  auto* found = matcher(pattern);
  if (!found || text.empty()) return;
  auto where = stretches(pattern, text, true, fewestDigits, starts);
  if (where.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  UText input = UTEXT_INITIALIZER;
  utext_openUTF8(&input, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  found->reset(&input);
  if (where.size() == 1 && where.front().begin == 0 && where.front().end == text.size()) {
    visitMatches(*found, visit);
  } else {
    visitMatchesIn(*found, where, visit);
  }
  found->reset(&input);
  found->useTransparentBounds(false);
  found->useAnchoringBounds(true);
  utext_close(&input);
}

}  // namespace

namespace {

// More places than this are not kept: the step looks for them itself.
constexpr std::size_t mostStarts = std::size_t{1} << 14;

void keepStart(std::optional<Starts>& starts, std::size_t at) {
  if (!starts) return;
  if (starts->size() == mostStarts) {
    starts.reset();
    return;
  }
  starts->push_back(at);
}

}  // namespace

const Starts* Triggers::startsOf(Pattern pattern) const {
  const std::optional<Starts>* kept = pattern == Pattern::accountNumber ? &accountStarts
                                      : pattern == Pattern::phone       ? &phoneStarts
                                                                        : nullptr;
  return kept && *kept ? &**kept : nullptr;
}

#if defined(__x86_64__)
// What each ASCII byte is to triggersOf, as bits looked up by its two halves (four bits each): a
// bit is set for a byte when it is set in both the low half's entry and the high half's, so each
// bit names the bytes of one rectangle of low and high halves. Bytes beyond ASCII have none.
struct ByteClasses {
  // Of the byte itself.
  static constexpr std::uint8_t digit = 0x01, equals = 0x02, quote = 0x04, at = 0x08, capitalLow = 0x10,
                                capitalHigh = 0x20, phonePunctuation = 0x40, leadEndOther = 0x80;
  // Of the byte as the one before a place: what refuses a phone number's start there, and the
  // lead ends.
  static constexpr std::uint8_t refusingDigit = 0x01, letterLow = 0x02, letterHigh = 0x04, underscore = 0x08,
                                dotPlusMinus = 0x10, refusing = 0x1F;
  std::uint8_t low[2][16] = {};
  std::uint8_t high[2][16] = {};
  std::uint8_t leadEndsHere = 0, leadEndsBefore = 0;

  void add(int table, std::uint8_t bit, std::initializer_list<int> highs, int lowest, int highest) {
    for (int half : highs) high[table][half] |= bit;
    for (int half = lowest; half <= highest; ++half) low[table][half] |= bit;
  }
  // The leads' last bytes take the spare bits: three of the second table's, then the first's last.
  explicit ByteClasses(const char (&leadEnds)[4]) {
    add(0, digit, {3}, 0, 9);
    add(0, equals, {3}, 0xD, 0xD);
    add(0, quote, {2}, 2, 2);
    add(0, at, {4}, 0, 0);
    add(0, capitalLow, {4}, 1, 0xF);
    add(0, capitalHigh, {5}, 0, 0xA);
    high[0][2] |= phonePunctuation;
    for (char c : {'+', '%', '('}) low[0][c & 0xF] |= phonePunctuation;
    add(1, refusingDigit, {3}, 0, 9);
    add(1, letterLow, {4, 6}, 1, 0xF);
    add(1, letterHigh, {5, 7}, 0, 0xA);
    add(1, underscore, {5}, 0xF, 0xF);
    high[1][2] |= dotPlusMinus;
    for (char c : {'.', '+', '-'}) low[1][c & 0xF] |= dotPlusMinus;
    std::string distinct;
    for (char c : leadEnds)
      if (distinct.find(c) == std::string::npos) distinct += c;
    for (std::size_t index = 0; index < distinct.size(); ++index) {
      const auto c = static_cast<unsigned char>(distinct[index]);
      if (c >= 0x80) continue;  // never the case: the leads are ASCII
      const int table = index < 3 ? 1 : 0;
      const auto bit = index < 3 ? static_cast<std::uint8_t>(0x20 << index) : leadEndOther;
      (table ? leadEndsBefore : leadEndsHere) |= bit;
      add(table, bit, {c >> 4}, c & 0xF, c & 0xF);
    }
  }
  std::uint8_t before(unsigned char c) const { return c < 0x80 ? low[1][c & 0xF] & high[1][c >> 4] : 0; }
};

// The blocks of triggersOf thirty-two places at a time, where the processor has AVX2: each byte's
// classes are looked up once (by its halves), the places' bytes before them are the same classes
// moved by one place, and the characters the steps need are found in the same reading. From `at`
// (at least 1: the byte before each block is read); gives where it stopped.
__attribute__((target("avx2"))) std::size_t wideBlocks(const unsigned char* bytes, std::size_t size, std::size_t at,
                                                      const char (&leadEnds)[4], std::size_t& firstLeadEnd,
                                                      Triggers& found) {
  // The leads' last bytes are the same at every call (made once from the secret leads).
  static const ByteClasses classes(leadEnds);
// (Macros, not lambdas: a lambda would not share the function's AVX2 target.)
#define TANDRY_TABLE(entries) _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)))
#define TANDRY_BITS(bits) _mm256_set1_epi8(static_cast<char>(bits))
// The places whose classes, masked, are none.
#define TANDRY_WITHOUT(classesOf, mask) \
  static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(classesOf, mask), none)))
  const __m256i lowHere = TANDRY_TABLE(classes.low[0]), highHere = TANDRY_TABLE(classes.high[0]);
  const __m256i lowBefore = TANDRY_TABLE(classes.low[1]), highBefore = TANDRY_TABLE(classes.high[1]);
  const __m256i half = _mm256_set1_epi8(0x0F), none = _mm256_setzero_si256();
  const __m256i capital = TANDRY_BITS(ByteClasses::capitalLow | ByteClasses::capitalHigh);
  const __m256i phoneFirst = TANDRY_BITS(ByteClasses::digit | ByteClasses::phonePunctuation);
  const __m256i refusing = TANDRY_BITS(ByteClasses::refusing);
  const __m256i leadHere = TANDRY_BITS(classes.leadEndsHere), leadBefore = TANDRY_BITS(classes.leadEndsBefore);
  __m256i seen = none, highSeen = none;
  // The second classes of the block before; only its last place is read, the byte before `at`.
  __m256i previous = _mm256_set1_epi8(static_cast<char>(classes.before(bytes[at - 1])));
  for (; at + 32 <= size; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i low = _mm256_and_si256(here, half);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(here, 4), half);
    const __m256i own = _mm256_and_si256(_mm256_shuffle_epi8(lowHere, low), _mm256_shuffle_epi8(highHere, high));
    const __m256i asBefore =
        _mm256_and_si256(_mm256_shuffle_epi8(lowBefore, low), _mm256_shuffle_epi8(highBefore, high));
    seen = _mm256_or_si256(seen, own);
    highSeen = _mm256_or_si256(highSeen, here);
    if (firstLeadEnd == std::string_view::npos)
      if (const auto places = ~(TANDRY_WITHOUT(own, leadHere) & TANDRY_WITHOUT(asBefore, leadBefore)))
        firstLeadEnd = at + static_cast<std::size_t>(std::countr_zero(places));
    for (auto capitals = ~TANDRY_WITHOUT(own, capital); capitals; capitals &= capitals - 1) {
      const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(capitals));
      if (accountStartsAt(bytes, size, place)) keepStart(found.accountStarts, place);
    }
    // Each place's byte before: this block's classes one place on, the first from the block before.
    const __m256i prior = _mm256_alignr_epi8(asBefore, _mm256_permute2x128_si256(previous, asBefore, 0x21), 15);
    previous = asBefore;
    const auto allowed = TANDRY_WITHOUT(prior, refusing);
    if (!allowed) continue;
    const auto first = ~TANDRY_WITHOUT(own, phoneFirst) | static_cast<std::uint32_t>(_mm256_movemask_epi8(here));
    for (auto places = first & allowed; places; places &= places - 1)
      keepStart(found.phoneStarts, at + static_cast<std::size_t>(std::countr_zero(places)));
  }
#define TANDRY_SEEN(bit) !_mm256_testz_si256(seen, TANDRY_BITS(bit))
  found.equals |= TANDRY_SEEN(ByteClasses::equals);
  found.quote |= TANDRY_SEEN(ByteClasses::quote);
  found.at |= TANDRY_SEEN(ByteClasses::at);
  found.asciiDigit |= TANDRY_SEEN(ByteClasses::digit);
#undef TANDRY_SEEN
#undef TANDRY_WITHOUT
#undef TANDRY_BITS
#undef TANDRY_TABLE
  // A byte beyond ASCII has its sign bit set.
  found.nonASCII |= _mm256_movemask_epi8(highSeen) != 0;
  return at;
}
#endif

Triggers triggersOf(std::string_view text, bool wide) {
  Triggers found;
  found.accountStarts.emplace();
  found.phoneStarts.emplace();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const auto leads = secretLeads();
  // The first place holding the last byte of a lead: no lead ends before it.
  std::size_t firstLeadEnd = std::string_view::npos;
  static const std::string leadEnds = [&] {
    std::string ends;
    for (auto lead : leads)
      if (ends.find(lead.back()) == std::string::npos) ends += lead.back();
    return ends;
  }();
  const auto byByte = [&](std::size_t at) {
    const unsigned char c = bytes[at];
    found.equals |= c == '=';
    found.quote |= c == '"';
    found.at |= c == '@';
    found.asciiDigit |= isDigit(c);
    found.nonASCII |= c >= 0x80;
    if (firstLeadEnd == std::string_view::npos && leadEnds.find(static_cast<char>(c)) != std::string::npos)
      firstLeadEnd = at;
    if (accountStartsAt(bytes, size, at)) keepStart(found.accountStarts, at);
    if (phoneStartsAt(bytes, at)) keepStart(found.phoneStarts, at);
  };
  std::size_t at = 0;
  // The blocks below read the byte before each.
  if (size > 0) byByte(at++);
  // The leads' last bytes (up to four different ones, repeated to fill four; with more, every
  // place may end one).
  char ends[4];
  for (std::size_t index = 0; index < 4; ++index)
    ends[index] = leadEnds[std::min(index, std::min<std::size_t>(leadEnds.size(), 4) - 1)];
  if (leadEnds.size() > 4) firstLeadEnd = 0;
#if defined(__x86_64__)
  if (wide && processorHasAVX2 && at > 0) at = wideBlocks(bytes, size, at, ends, firstLeadEnd, found);
#endif
#if defined(__SSE2__)
  // Without AVX2 a search for one byte (the library's) reads faster than the blocks below could.
  if (at + 16 <= size) {
    const auto rest = text.substr(at);
    found.equals |= rest.find('=') != std::string_view::npos;
    found.quote |= rest.find('"') != std::string_view::npos;
    found.at |= rest.find('@') != std::string_view::npos;
    found.asciiDigit |= std::ranges::any_of(rest, [](char c) { return isDigit(static_cast<unsigned char>(c)); });
    found.nonASCII |= !isASCII(rest);
  }
  for (; at + 16 <= size; at += 16) {
    const __m128i here = bytesAt(bytes + at);
    if (firstLeadEnd == std::string_view::npos) {
      const __m128i ending = _mm_or_si128(_mm_or_si128(equal(here, ends[0]), equal(here, ends[1])),
                                          _mm_or_si128(equal(here, ends[2]), equal(here, ends[3])));
      if (const unsigned places = passing(ending)) firstLeadEnd = at + static_cast<std::size_t>(std::countr_zero(places));
    }
    for (unsigned capitals = passing(inRange(here, 'A', 'Z')); capitals; capitals &= capitals - 1) {
      const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(capitals));
      if (accountStartsAt(bytes, size, place)) keepStart(found.accountStarts, place);
    }
    if (const unsigned allowed = phoneAllowedAfter(bytesAt(bytes + at - 1)))
      for (unsigned places = phoneFirstHere(here) & allowed; places; places &= places - 1)
        keepStart(found.phoneStarts, at + static_cast<std::size_t>(std::countr_zero(places)));
  }
#endif
  for (; at < size; ++at) byByte(at);
  if (firstLeadEnd != std::string_view::npos) {
    std::size_t longest = 0;
    for (auto lead : leads) longest = std::max(longest, lead.size());
    found.secretLead = holdsAny(text.substr(firstLeadEnd + 1 >= longest ? firstLeadEnd + 1 - longest : 0), leads);
  }
  return found;
}

void eachMatch(Pattern pattern, std::string_view text, const MatchVisitor& visit, const Starts* starts) {
  eachMatchWithin(pattern, text, 0, visit, starts);
}

void eachMatchOverWhole(Pattern pattern, std::string_view text, const MatchVisitor& visit) {
  auto* found = matcher(pattern);
  if (!found || text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  UText input = UTEXT_INITIALIZER;
  utext_openUTF8(&input, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  found->reset(&input);
  visitMatches(*found, visit);
  found->reset(&input);
  utext_close(&input);
}

void eachMatchInBytes(Pattern pattern, std::string_view bytes, const MatchVisitor& visit) {
  auto* found = matcher(pattern);
  if (!found || bytes.empty()) return;
  auto where = stretches(pattern, bytes, false, 0);
  if (where.empty()) return;
  // One UTF-16 unit a byte, so positions stay byte offsets.
  icu::UnicodeString text;
  char16_t* units = text.getBuffer(static_cast<int32_t>(bytes.size()));
  if (!units) return;
  for (std::size_t index = 0; index < bytes.size(); ++index) units[index] = static_cast<unsigned char>(bytes[index]);
  text.releaseBuffer(static_cast<int32_t>(bytes.size()));
  found->reset(text);
  visitMatchesIn(*found, where, visit);
  static const icu::UnicodeString nothing;
  found->reset(nothing);
  found->useTransparentBounds(false);
  found->useAnchoringBounds(true);
}

bool matchesAtStart(Pattern pattern, std::string_view text) {
  bool matched = false;
  eachMatch(pattern, text, [&](std::size_t begin, std::size_t) { matched = matched || begin == 0; });
  return matched;
}

std::optional<std::string> replacedMatchesIfAny(Pattern pattern, std::string_view text,
                                                bool (*accept)(std::string_view), std::size_t fewestDigits,
                                                const Starts* starts) {
  std::string out;
  std::size_t copied = 0;
  bool replaced = false;
  eachMatchWithin(pattern, text, fewestDigits, [&](std::size_t begin, std::size_t end) {
    if (accept && !accept(text.substr(begin, end - begin))) return;
    if (!replaced) out.reserve(text.size());
    replaced = true;
    out.append(text.substr(copied, begin - copied));
    out.append(redactionMark);
    copied = end;
  }, starts);
  if (!replaced) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

std::string replacedMatches(Pattern pattern, std::string_view text, bool (*accept)(std::string_view),
                            std::size_t fewestDigits) {
  auto replaced = replacedMatchesIfAny(pattern, text, accept, fewestDigits);
  return replaced ? std::move(*replaced) : std::string(text);
}

bool holdsAny(std::string_view text, std::span<const std::string_view> parts) {
  if (std::ranges::any_of(parts, [](std::string_view part) { return part.empty(); })) return true;
  // Whether a part ends at the place (where its last byte stands).
  const auto endsAt = [&](std::size_t place) {
    for (auto part : parts)
      if (part.back() == text[place] && place + 1 >= part.size() &&
          text.compare(place + 1 - part.size(), part.size(), part) == 0)
        return true;
    return false;
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen places at a time where some part's last byte stands: the leads of secrets end in bytes
  // that most text seldom holds ("J", ":", "_"), so most blocks cost one comparison for each
  // different last byte. Only in a block that holds one are the parts' first bytes compared too
  // (a search led by one byte stops at each of its many occurrences), and each place where both
  // stand is compared whole: one pass for all (up to eight parts).
  constexpr std::size_t mostParts = 8;
  if (parts.size() <= mostParts) {
    __m128i firsts[mostParts], lasts[mostParts], distinctLasts[mostParts];
    std::size_t distinct = 0, longest = 0;
    for (std::size_t index = 0; index < parts.size(); ++index) {
      const auto part = parts[index];
      longest = std::max(longest, part.size());
      firsts[index] = _mm_set1_epi8(part.front());
      lasts[index] = _mm_set1_epi8(part.back());
      if (std::ranges::none_of(parts.first(index), [&](std::string_view other) { return other.back() == part.back(); }))
        distinctLasts[distinct++] = lasts[index];
    }
    // Before the longest part fits, place by place.
    for (; at + 1 < longest && at < text.size(); ++at)
      if (endsAt(at)) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (; at + 16 <= text.size(); at += 16) {
      const __m128i here = bytesAt(bytes + at);
      __m128i ending = _mm_setzero_si128();
      for (std::size_t index = 0; index < distinct; ++index)
        ending = _mm_or_si128(ending, _mm_cmpeq_epi8(here, distinctLasts[index]));
      if (!passing(ending)) continue;
      __m128i found = _mm_setzero_si128();
      for (std::size_t index = 0; index < parts.size(); ++index)
        found = _mm_or_si128(found, _mm_and_si128(_mm_cmpeq_epi8(here, lasts[index]),
                                                  _mm_cmpeq_epi8(bytesAt(bytes + at + 1 - parts[index].size()), firsts[index])));
      for (unsigned places = passing(found); places; places &= places - 1)
        if (endsAt(at + static_cast<std::size_t>(std::countr_zero(places)))) return true;
    }
  }
#endif
  for (; at < text.size(); ++at)
    if (endsAt(at)) return true;
  return false;
}

std::string asciiDigits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    auto byte = static_cast<unsigned char>(text[index]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++index;
      continue;
    }
    auto start = index;
    UChar32 scalar;
    int32_t at = static_cast<int32_t>(index);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), scalar);
    index = static_cast<std::size_t>(at);
    if (scalar >= 0 && u_charType(scalar) == U_DECIMAL_DIGIT_NUMBER) {
      out += static_cast<char>('0' + u_charDigitValue(scalar));
    } else {
      out.append(text.substr(start, index - start));
    }
  }
  return out;
}

bool passesLuhn(std::string_view digits) {
  int sum = 0;
  bool doubled = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it < '0' || *it > '9') return false;
    int digit = *it - '0';
    if (doubled) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

bool passesMod97(std::string_view candidate) {
  std::string compact;
  for (char c : candidate)
    if (c != ' ') compact += c;
  if (compact.empty()) return false;
  auto moved = compact.size() < 4 ? compact : compact.substr(4) + compact.substr(0, 4);
  int remainder = 0;
  auto add = [&](int digit) { remainder = (remainder * 10 + digit) % 97; };
  for (char c : moved) {
    if (c >= '0' && c <= '9') {
      add(c - '0');
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      int value = static_cast<unsigned char>(c) - 55;
      for (char digit : std::to_string(value)) add(digit - '0');
    } else {
      return false;
    }
  }
  return remainder == 1;
}

bool isPhoneOrCardNumber(std::string_view candidate) {
  auto s = asciiDigits(candidate);
  bool international = false;
  std::string_view rest = s;
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
    international = true;
  } else if (rest.size() >= 3 && rest[0] == '%' && rest[1] == '2' && (rest[2] == 'b' || rest[2] == 'B')) {
    rest.remove_prefix(3);
    international = true;
  }
  std::string digits;
  std::vector<std::size_t> runs;
  bool inRun = false;
  for (char c : rest) {
    bool digit = c >= '0' && c <= '9';
    if (digit) {
      digits += c;
      if (!inRun) runs.push_back(0);
      ++runs.back();
    }
    inRun = digit;
  }
  auto n = digits.size();
  auto groups = runs.size();
  if (n < fewestPhoneDigits) return false;
  if (n >= 13 && n <= 19 && passesLuhn(digits)) {
    if (groups > 1) return true;
    if ((n == 15 || n == 16) && digits[0] >= '3' && digits[0] <= '6') return true;
  }
  if (international) return n >= 8 && n <= 15;
  if (groups == 1) {
    if (digits.starts_with("00")) return n >= 11 && n <= 15 && digits[2] != '0';
    return n >= 10 && n <= 12 && digits.starts_with('0');
  }
  if (n < 16) return n >= 10 && n <= 15 && !matchesAtStart(Pattern::datePrefix, rest);
  for (auto run : runs)
    if (run < 2) return false;
  return true;
}

}  // namespace Tandry::Redaction

namespace Tandry {

bool mayHoldSecret(std::string_view text) { return Redaction::holdsAny(text, Redaction::secretLeads()); }

namespace Redaction {

const Triggers* Redacting::triggers() {
  if (held_) return nullptr;
  if (!triggers_) triggers_ = triggersOf(given_);
  return &*triggers_;
}

void Redacting::replace(Pattern pattern, bool (*accept)(std::string_view), std::size_t fewestDigits) {
  const auto* found = triggers();
  if (auto replaced = replacedMatchesIfAny(pattern, current(), accept, fewestDigits, found ? found->startsOf(pattern) : nullptr))
    held_ = std::move(*replaced);
}

void Redacting::secrets() {
  const auto* found = triggers();
  if (found ? !found->secretLead : !mayHoldSecret(current())) return;
  for (auto pattern : secretPatterns) replace(pattern);
}

void Redacting::personal() {
  // Each pattern needs a character the text may lack: an "@", an ASCII digit, or any digit (one
  // outside ASCII may hide behind a byte above 0x7F). Without it the pattern is not run.
  auto text = current();
  const auto* found = triggers();
  bool hasAt = found ? found->at : text.find('@') != std::string_view::npos;
  bool hasASCIIDigit = found ? found->asciiDigit : std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
  bool hasNonASCII = found ? found->nonASCII : !isASCII(text);
  if (hasAt) replace(Pattern::email);
  if (hasASCIIDigit) replace(Pattern::accountNumber, passesMod97);
  if (hasASCIIDigit || hasNonASCII) replace(Pattern::phone, isPhoneOrCardNumber, fewestPhoneDigits);
}

}  // namespace Redaction

std::string redactedSecrets(std::string_view text) {
  Redaction::Redacting redacting(text);
  redacting.secrets();
  return std::move(redacting).result();
}

std::string redactedPersonal(std::string_view text) {
  Redaction::Redacting redacting(text);
  redacting.personal();
  return std::move(redacting).result();
}

}  // namespace Tandry
