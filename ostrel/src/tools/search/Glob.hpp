#pragma once
// The search tool's file filter: a glob turned into a regular expression over shown paths.
#include <string>
#include <string_view>

namespace ostrel::search {

// "*.md" matches a name in any folder; a glob with "/" matches from the work folder on; "**/"
// spans folders, "*" and "?" stay inside a name, everything else stands for itself.
std::string globToRegex(std::string_view glob);

// A text written as a quoted literal: between double quotes, with backslash escapes for quotes,
// backslashes, control and unprintable characters (\n, \t, \r, \0, \u{…}).
std::string quoted(std::string_view text);

}  // namespace ostrel::search
