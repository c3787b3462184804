#pragma once

// Texts of the application's entry that users or other programs read.
namespace Corvane::Texts {

inline constexpr char16_t windowTitle[] = u"Corvane";
// The line the automation driver reads where files would be shown in the file manager.
inline constexpr char driveShown[] = "drive shown in Finder ";

}  // namespace Corvane::Texts
