#pragma once

namespace Corvane::NewEpisodeTexts {

// Import progress.
inline constexpr const char* copied = "Copied into the studio";
inline constexpr const char* lining = "Lining up %1 files to the same clock";
inline constexpr const char* linedUp = "%1 files lined up to the same clock, one track each";
inline constexpr const char* partlyLinedUp =
    "%1 of %2 files lined up to the same clock. The rest start with the first; slide them in the edit if they're off.";
inline constexpr const char* noneLinedUp =
    "No sound the files share, so they start together. Slide one in the edit if it's off.";
inline constexpr const char* twoNames = "%1 + %2";
inline constexpr const char* moreNames = "%1 + %2 more";
inline constexpr const char* fromOrigin = " · from %1";
inline constexpr const char* rateText = " · %1 kHz";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* doneMark = "Done";

}  // namespace Corvane::NewEpisodeTexts
