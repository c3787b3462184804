#pragma once

#include <QString>
#include <string>
#include <string_view>

// Text as the search in what was said compares it: case folded, decomposed, with the combining
// marks and the characters collation ignores taken out, so that a plain search of folded text
// finds what a search at primary strength finds.
namespace Corvane::SaidFolding {

// The folded form of a UTF-16 text (the default case folding, the same for every locale); ASCII
// takes a short way.
std::u16string folded(std::u16string_view text);
// The folded form of a text as Qt holds it.
std::u16string folded(const QString& text);
// How many characters people count in the text (grapheme clusters).
qsizetype characters(const QString& text);

}  // namespace Corvane::SaidFolding
