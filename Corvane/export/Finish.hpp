#pragma once

#include <QString>
#include <array>

namespace Corvane::Finish {

// The named loudness targets, in hundredths of LUFS, in the order the chooser lists them.
inline constexpr std::array<int, 4> targets{-1600, -1400, -1800, -2300};

// "Podcast apps · −16 LUFS"; any other target as its signed value and " LUFS".
QString name(int target);
// "Podcast apps · −16", for the chooser.
QString option(int target);

}  // namespace Corvane::Finish
