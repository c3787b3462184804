#include "Console/RedactionPatterns.hpp"

#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Text/Texts.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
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
const std::array<std::unique_ptr<icu::RegexPattern>, patternCount>& compiled() {
  static const auto patterns = [] {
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
  }();
  return patterns;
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

}  // namespace

void eachMatch(Pattern pattern, std::string_view text, const MatchVisitor& visit) {
  auto* found = matcher(pattern);
  if (!found || text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  UText input = UTEXT_INITIALIZER;
  utext_openUTF8(&input, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return;
  found->reset(&input);
  visitMatches(*found, visit);
  utext_close(&input);
}

void eachMatchInBytes(Pattern pattern, std::string_view bytes, const MatchVisitor& visit) {
  auto* found = matcher(pattern);
  if (!found || bytes.empty()) return;
  // One UTF-16 unit a byte, so positions stay byte offsets.
  icu::UnicodeString text;
  char16_t* units = text.getBuffer(static_cast<int32_t>(bytes.size()));
  if (!units) return;
  for (std::size_t index = 0; index < bytes.size(); ++index) units[index] = static_cast<unsigned char>(bytes[index]);
  text.releaseBuffer(static_cast<int32_t>(bytes.size()));
  found->reset(text);
  visitMatches(*found, visit);
  static const icu::UnicodeString nothing;
  found->reset(nothing);
}

bool matchesAtStart(Pattern pattern, std::string_view text) {
  bool matched = false;
  eachMatch(pattern, text, [&](std::size_t begin, std::size_t) { matched = matched || begin == 0; });
  return matched;
}

std::string replacedMatches(Pattern pattern, std::string_view text, bool (*accept)(std::string_view)) {
  std::string out;
  std::size_t copied = 0;
  bool replaced = false;
  eachMatch(pattern, text, [&](std::size_t begin, std::size_t end) {
    if (accept && !accept(text.substr(begin, end - begin))) return;
    if (!replaced) out.reserve(text.size());
    replaced = true;
    out.append(text.substr(copied, begin - copied));
    out.append(redactionMark);
    copied = end;
  });
  if (!replaced) return std::string(text);
  out.append(text.substr(copied));
  return out;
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

bool mayHoldSecret(std::string_view text) {
  auto holds = [&](std::string_view kind) {
    for (std::size_t at = text.find(kind); at != std::string_view::npos; at = text.find(kind, at + 1))
      if (at + kind.size() < text.size() && text[at + kind.size()] == '_') return true;
    return false;
  };
  return text.find("eyJ") != std::string_view::npos || text.find("otpauth:") != std::string_view::npos ||
         holds(Texts::paymentSecretKeyKind) || holds(Texts::paymentRestrictedKeyKind) || holds(Texts::sdkKeyPrefix);
}

std::string redactedSecrets(std::string_view text) {
  if (!mayHoldSecret(text)) return std::string(text);
  std::string current(text);
  for (auto pattern : Redaction::secretPatterns) current = Redaction::replacedMatches(pattern, current);
  return current;
}

std::string redactedPersonal(std::string_view text) {
  using namespace Redaction;
  // Each pattern needs a character the text may lack: an "@", an ASCII digit, or any digit (one
  // outside ASCII may hide behind a byte above 0x7F). Without it the pattern is not run.
  bool hasAt = text.find('@') != std::string_view::npos;
  bool hasASCIIDigit = text.find_first_of("0123456789") != std::string_view::npos;
  bool hasNonASCII = std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  std::string current(text);
  if (hasAt) current = replacedMatches(Pattern::email, current);
  if (hasASCIIDigit) current = replacedMatches(Pattern::accountNumber, current, passesMod97);
  if (hasASCIIDigit || hasNonASCII) current = replacedMatches(Pattern::phone, current, isPhoneOrCardNumber);
  return current;
}

}  // namespace Tandry
