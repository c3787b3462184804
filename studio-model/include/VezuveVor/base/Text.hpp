#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text facilities the word rules share, all over UTF-8 and all backed by ICU: folding,
// lower-casing by a language's rules, user-perceived characters and character properties.
// Invalid UTF-8 is read as U+FFFD wherever a scalar is judged.
namespace VezuveVor::Text {

// Case, diacritic and width folding without a locale: the comparison form used for names.
// Diacritics are the non-spacing marks left after canonical decomposition; width folding maps
// full-width and half-width forms to their ordinary characters.
std::string fold(std::string_view text);
// Diacritic and width folding only, leaving case alone.
std::string foldMarks(std::string_view text);
// Lower-casing by the rules of a language code ("tr" maps I to dotless ı); an empty code uses
// the root rules.
std::string lower(std::string_view text, std::string_view language = {});

// The user-perceived characters (extended grapheme clusters) of a text, as slices of it.
std::vector<std::string_view> graphemes(std::string_view text);
std::size_t graphemeCount(std::string_view text);

// The first Unicode scalar of a text (U+FFFD when it is empty or invalid).
char32_t firstScalar(std::string_view text);
// Decodes every scalar of the text in order.
std::u32string scalars(std::string_view text);
void append(std::string& to, char32_t scalar);

// Character properties of one scalar.
bool isWhiteSpace(char32_t c);  // Unicode White_Space
bool isLetter(char32_t c);      // Alphabetic
bool isNumber(char32_t c);      // any numeric type
bool isDecimalDigit(char32_t c);
bool isMark(char32_t c);  // general categories Mn, Mc, Me
// A user-perceived character is judged on its first scalar.
inline bool isLetterOrNumber(std::string_view character) {
  char32_t c = firstScalar(character);
  return isLetter(c) || isNumber(c);
}

// The text without the scalars that `drop` selects at either end.
std::string_view trim(std::string_view text, bool (*drop)(char32_t));
// The text without White_Space scalars at either end.
std::string_view trimWhiteSpace(std::string_view text);
// The pieces between White_Space scalars, empty pieces dropped.
std::vector<std::string_view> splitWhiteSpace(std::string_view text);
// The runs of user-perceived characters that are letters or numbers, everything else a separator.
std::vector<std::string_view> splitLettersAndNumbers(std::string_view text);

// Parts joined with one separator between them.
template <class Range, class Project>
std::string joined(const Range& parts, std::string_view separator, Project project) {
  std::string out;
  bool first = true;
  for (const auto& part : parts) {
    if (!first) out += separator;
    first = false;
    out += project(part);
  }
  return out;
}

}  // namespace VezuveVor::Text
