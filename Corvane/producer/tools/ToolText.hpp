#pragma once
// The studio tools' texts are UTF-8 (their own, the episode's and the brain's); `q` makes the
// QString a tool answers with from any of them.
#include <QString>

#include <string>
#include <string_view>

namespace Corvane::ToolText {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace Corvane::ToolText
