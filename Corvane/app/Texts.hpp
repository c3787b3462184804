#pragma once

#include <QString>

// Texts of the application's entry that users or other programs read.
namespace Corvane::Texts {

inline constexpr char16_t windowTitle[] = u"Corvane";

// `corvane --help`: the launch options a person may give.
inline constexpr char usage[] =
    "usage: corvane [--home DIR] [--open PACKAGE] [--stage STAGE] [--appearance light|dark] [--window WxH]\n"
    "  --home DIR        keep the library, movies, data and caches under DIR\n"
    "  --open PACKAGE    open an episode package (a .corvane folder)\n"
    "  --stage STAGE     the stage it opens on: plan, record, edit, mix, package, clips or publish\n"
    "  --appearance      light or dark\n"
    "  --window WxH      the window's size, such as 1300x800\n"
    "  --version         print the studio's version\n";


}  // namespace Corvane::Texts
