#pragma once

#include <cstddef>
#include <string_view>

namespace Tandry {

// The user-perceived characters of UTF-8 text (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);

}  // namespace Tandry
