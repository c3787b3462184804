#pragma once

#include <QString>

// Texts of the application's entry that users or other programs read.
namespace Corvane::Texts {

inline constexpr char16_t windowTitle[] = u"Corvane";

}  // namespace Corvane::Texts
