#pragma once
// Shell-style matching of one path against one ignore-file pattern, as git does it: "*" and "?"
// stay within a path component, "**" between slashes spans components, "[...]" is a class, and
// a backslash makes the next character stand for itself.
#include <string_view>

namespace ostrel::search {

bool wildmatch(std::string_view pattern, std::string_view text);

}  // namespace ostrel::search
