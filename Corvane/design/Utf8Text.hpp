#pragma once
// UTF-8 literals of the screens' texts as QStrings.
#include <QString>

namespace Corvane::Utf8 {

inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace Corvane::Utf8
