#pragma once
#include <string_view>
#include <vector>

// Character classes of rundown texts, each character judged on its first Unicode scalar.
namespace VezuveVor::rundownText {

// U+000A to U+000D, U+0085, U+2028, U+2029.
bool isLineBreak(char32_t c);
// The space separators (Zs) and the tab.
bool isSpaceOrTab(char32_t c);
// The text without spaces and tabs at either end; line breaks are kept.
std::string_view trimSpacesAndTabs(std::string_view text);

}  // namespace VezuveVor::rundownText
