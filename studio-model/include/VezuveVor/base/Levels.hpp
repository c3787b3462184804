#pragma once

namespace VezuveVor {

// Levels are integer millibels; this level or less is silence.
inline constexpr int silenceMillibels = -12000;

// Millibels to a gain factor: exactly 0 at silence or below, else 10^(m/2000).
double gain(int millibels);
// A gain factor to millibels, rounded half away from zero, at least silence. Gains that are
// not greater than 0 (NaN included) give silence; +infinity gives the level of the largest double.
int millibels(double gain);

}  // namespace VezuveVor
