#pragma once

namespace Corvane::SoundsTexts {

// Titles of the starter sounds.
inline constexpr const char* softWhoosh = "Soft whoosh";
inline constexpr const char* riser = "Riser";
inline constexpr const char* pageTurn = "Page turn";
inline constexpr const char* softSting = "Soft sting";
inline constexpr const char* sundayLoop = "Sunday loop";
inline constexpr const char* lateKitchen = "Late kitchen";
inline constexpr const char* paperPlanes = "Paper planes";
inline constexpr const char* warmRoomTone = "Warm room tone";

// What each starter sound is, under its title on a card.
inline constexpr const char* transition = "Transition";
inline constexpr const char* effect = "Effect";
inline constexpr const char* sting = "Sting";
inline constexpr const char* music = "Music";
inline constexpr const char* bed = "Bed";

}  // namespace Corvane::SoundsTexts
