/*
 * Holds the brand kit page's fixed English wording as compile-time C strings; being inline, they
 * can be included by several sources without clashing definitions. Most are shown as they stand,
 * while a few are pieces that need a number or neighbouring words to be complete.
 */
#pragma once

namespace Corvane::BrandKitTexts {

inline constexpr const char* title = "Brand kit";
// An episode whose cover look was picked in Package keeps that look, its type included, and its
// clips with it; every other episode follows the kit.
inline constexpr const char* lead =
    "Set it once. Covers, clips and scene videos use it, except an episode whose cover look you picked in Package, "
    "which keeps that look. Names are spelled right in transcripts and captions.";
inline constexpr const char* look = "Look";
inline constexpr const char* colours = "Colours";
inline constexpr const char* type = "Type";
inline constexpr const char* fontsNote =
    "Eight open-licence families, all with full Turkish letters. Titles on covers and the words on clips are drawn "
    "by the app in this type, so they are always spelled right.";
inline constexpr const char* useColours = "Use these colours";
inline constexpr const char* preview = "Preview";
inline constexpr const char* untitled = "Untitled episode";
// The %1 is the place for the episode count and must stay in the text: 2 gives "EP 2", 0 gives "EP
// 0".
inline constexpr const char* number = "EP %1";
// The spaces at both ends belong to the text, which joins a font and a palette as in "Inter in
// midnight".
inline constexpr const char* fontIn = " in ";
inline constexpr const char* music = "Music";
inline constexpr const char* musicNote = "Added in the mix and lowered under your voice.";
inline constexpr const char* names = "Names and spellings";
inline constexpr const char* namesNote =
    "When the transcript hears the left, it writes the right. Captions and show notes follow.";
inline constexpr const char* heardAs = "Heard as";
inline constexpr const char* writeAs = "Write it as";
inline constexpr const char* add = "Add";
// Written as a Qt file dialog filter: a label, then patterns in brackets with spaces between them.
// A further file type goes inside the brackets.
inline constexpr const char* musicFiles = "Audio and movie files (*.wav *.aif *.aiff *.aifc *.m4a *.mp3 *.caf *.flac *.mp4 *.mov *.m4v)";

}  // namespace Corvane::BrandKitTexts
