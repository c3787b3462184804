/*
 * Holds the package stage's fixed wording as compile-time constants: failure messages, cover text
 * and what is asked of the Producer. Requests come in pairs, a short line and a longer
 * instruction, matching the two arguments of PackageProducer::send, so the halves of a pair must
 * keep asking for the same thing.
 */
#pragma once

namespace Corvane::PackageTexts {

// Why a photo gave no cut-out.
inline constexpr const char* unreadable = "This picture can't be read. Try a JPEG, PNG or HEIC photo.";
inline constexpr const char* nothingFound =
    "Nothing could be cut out of this photo. Try one where you stand out from the background.";
inline constexpr const char* notKept = "The photo couldn't be kept with the episode. Check that the disk has room.";

// What every cover of an episode prints.
inline constexpr const char* untitled = "Untitled episode";
// The %1 is a place for QString::arg: 12 gives "EP 12".
inline constexpr const char* number = "EP %1";

}  // namespace Corvane::PackageTexts

namespace Corvane::PackageTexts {

// What the package stage asks the Producer.
inline constexpr const char* brief =
    "Write this episode's package: read the transcript, then call write_package once with three title options, show "
    "notes of two or three sentences and chapters where the talk turns, all in the language the episode is spoken in. "
    "Don't rename the episode. Then tell the person in one or two sentences what you wrote, and that a cover they "
    "like can be dropped here for versions in its spirit.";
inline constexpr const char* referenceShown = "Make four covers in the spirit of %1";
// Tool names stand inside the text, so renaming a tool means changing it here too. Adjacent
// literals are joined as they are, so each piece needs its trailing space.
inline constexpr const char* referenceTelling =
    "The person dropped a cover they like: look at it with reference_cover, then make four cover looks in its spirit "
    "with make_covers, in the show's palettes and type families. Nothing of its words or pictures is copied: say so, "
    "and say in a sentence what you took from it.";
inline constexpr const char* moreShown = "Make four more covers";
inline constexpr const char* moreTelling =
    "Make four more cover looks for this episode with make_covers, different from the ones offered. Say in a "
    "sentence what each is for.";

}  // namespace Corvane::PackageTexts
