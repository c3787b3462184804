#include "VezuveVor/base/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace VezuveVor::Text {
namespace {

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string toUTF8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Width folding, then diacritic folding, on UTF-16.
icu::UnicodeString foldMarksOf(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return text;

  icu::UnicodeString narrowed;
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
    icu::UnicodeString decomposition;
    if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkd->getDecomposition(c, decomposition))
      narrowed += decomposition;
    else
      narrowed += c;
  }

  icu::UnicodeString decomposed = nfd->normalize(narrowed, status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString bare;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    i += U16_LENGTH(c);
    if (u_charType(c) != U_NON_SPACING_MARK) bare += c;
  }
  icu::UnicodeString composed = nfc->normalize(bare, status);
  return U_FAILURE(status) ? bare : composed;
}

icu::Locale localeOf(std::string_view language) {
  if (language.empty()) return icu::Locale::getRoot();
  return icu::Locale(std::string(language).c_str());
}

icu::BreakIterator* characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return breaks.get();
}

}  // namespace

std::string fold(std::string_view text) {
  if (isAscii(text)) return asciiLower(text);
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  u.foldCase(U_FOLD_CASE_DEFAULT);
  return toUTF8(foldMarksOf(u));
}

std::string foldMarks(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  return toUTF8(foldMarksOf(u));
}

std::string lower(std::string_view text, std::string_view language) {
  auto isLanguage = [&](std::string_view code) {
    return language.starts_with(code) &&
           (language.size() == code.size() || language[code.size()] == '-' || language[code.size()] == '_');
  };
  // Only Turkic rules change the lower case of ASCII letters.
  bool turkic = isLanguage("tr") || isLanguage("az");
  if (!turkic && isAscii(text)) return asciiLower(text);
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  u.toLower(localeOf(language));
  return toUTF8(u);
}

std::vector<std::string_view> graphemes(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  if (isAscii(text) && text.find('\r') == std::string_view::npos) {
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out.push_back(text.substr(i, 1));
    return out;
  }
  icu::BreakIterator* breaks = characterBreaks();
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;
  utext_openUTF8(&ut, text.data(), int64_t(text.size()), &status);
  if (breaks) breaks->setText(&ut, status);
  if (!breaks || U_FAILURE(status)) {
    utext_close(&ut);
    // Without ICU's break rules, fall back to one scalar per character.
    for (std::size_t i = 0; i < text.size();) {
      std::size_t from = i;
      UChar32 c;
      U8_NEXT(text.data(), i, text.size(), c);
      (void)c;
      out.push_back(text.substr(from, i - from));
    }
    return out;
  }
  int32_t from = breaks->first();
  for (int32_t to = breaks->next(); to != icu::BreakIterator::DONE; to = breaks->next()) {
    out.push_back(text.substr(std::size_t(from), std::size_t(to - from)));
    from = to;
  }
  // The iterator keeps its own shallow copy of ut; the next call replaces it before any use.
  utext_close(&ut);
  return out;
}

std::size_t graphemeCount(std::string_view text) { return graphemes(text).size(); }

char32_t firstScalar(std::string_view text) {
  if (text.empty()) return 0xFFFD;
  std::size_t i = 0;
  UChar32 c;
  U8_NEXT(text.data(), i, text.size(), c);
  return c < 0 ? 0xFFFD : char32_t(c);
}

std::u32string scalars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    U8_NEXT(text.data(), i, text.size(), c);
    out.push_back(c < 0 ? U'\uFFFD' : char32_t(c));
  }
  return out;
}

void append(std::string& to, char32_t scalar) {
  char buffer[4];
  std::size_t length = 0;
  UBool failed = false;
  U8_APPEND(buffer, length, 4, UChar32(scalar), failed);
  if (failed) {
    to += "\xEF\xBF\xBD";
    return;
  }
  to.append(buffer, length);
}

bool isWhiteSpace(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE); }
bool isLetter(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC); }
bool isNumber(char32_t c) { return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }
bool isDecimalDigit(char32_t c) { return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool isMark(char32_t c) {
  auto type = u_charType(UChar32(c));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

std::string_view trimWhiteSpace(std::string_view text) { return trim(text, &isWhiteSpace); }

std::string_view trim(std::string_view text, bool (*drop)(char32_t)) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    UChar32 c;
    U8_NEXT(text.data(), next, text.size(), c);
    if (c < 0 || !drop(char32_t(c))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back over continuation bytes to the scalar's lead byte, then decode forward.
    std::size_t previous = end - 1;
    while (previous > begin && end - previous < 4 && (static_cast<unsigned char>(text[previous]) & 0xC0) == 0x80)
      --previous;
    std::size_t next = previous;
    UChar32 c;
    U8_NEXT(text.data(), next, end, c);
    if (next != end) break;  // not one whole scalar: invalid bytes are never trimmed
    if (c < 0 || !drop(char32_t(c))) break;
    end = previous;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> splitWhiteSpace(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    UChar32 c;
    U8_NEXT(text.data(), i, text.size(), c);
    if (c >= 0 && isWhiteSpace(char32_t(c))) {
      if (at > start) out.push_back(text.substr(start, at - start));
      start = i;
    }
  }
  if (text.size() > start) out.push_back(text.substr(start));
  return out;
}

std::vector<std::string_view> splitLettersAndNumbers(std::string_view text) {
  std::vector<std::string_view> out;
  const char* runStart = nullptr;
  const char* runEnd = nullptr;
  for (std::string_view character : graphemes(text)) {
    if (isLetterOrNumber(character)) {
      if (!runStart) runStart = character.data();
      runEnd = character.data() + character.size();
    } else if (runStart) {
      out.emplace_back(runStart, std::size_t(runEnd - runStart));
      runStart = nullptr;
    }
  }
  if (runStart) out.emplace_back(runStart, std::size_t(runEnd - runStart));
  return out;
}

}  // namespace VezuveVor::Text
