/*
 * Holds the wording of the package stage as constants: what the person reads on the screen, and
 * the instructions given to the Producer. A text with `%1` is a pattern in the manner of
 * `QString::arg` and has to be filled before it is shown. Several texts repeat a count or a name
 * that stands elsewhere, so a change to one often calls for a change to its partner.
 */
#pragma once

namespace Corvane::PackageTexts {

// Why a photo gave no cut-out.
inline constexpr const char* unreadable = "This picture can't be read. Try a JPEG, PNG or HEIC photo.";
// `CoverCutOutTests.cpp` compares this text word for word, so the two change together.
inline constexpr const char* nothingFound =
    "Nothing could be cut out of this photo. Try one where you stand out from the background.";
// Stands for every `notKept`, which `cutOut` also gives when the PNG can't be encoded or the media
// folder can't be opened, not only when the write fails.
inline constexpr const char* notKept = "The photo couldn't be kept with the episode. Check that the disk has room.";

// What every cover of an episode prints.
inline constexpr const char* untitled = "Untitled episode";
// The title field's name for a screen reader.
inline constexpr const char* titleField = "Episode title";
// Filled with 12, this reads "EP 12".
inline constexpr const char* number = "EP %1";

}  // namespace Corvane::PackageTexts

namespace Corvane::PackageTexts {

// What the package stage asks the Producer.
inline constexpr const char* brief =
    "Write this episode's package: read the transcript, then call write_package once with three title options, show "
    "notes of two or three sentences and chapters where the talk turns, all in the language the episode is spoken in. "
    "Don't rename the episode. Then tell the person in one or two sentences what you wrote, and that a cover they "
    "like can be dropped here for versions in its spirit.";
// The short half of a pair: it names the dropped cover through `%1`, while `referenceTelling`
// carries the full instructions and has no place to fill.
inline constexpr const char* referenceShown = "Make four covers in the spirit of %1";
// Calls its tools by name and in order, `reference_cover` before `make_covers`. Renaming a tool
// means changing this text too, as nothing at compile time ties the two together.
inline constexpr const char* referenceTelling =
    "The person dropped a cover they like: look at it with reference_cover, then make four cover looks in its spirit "
    "with make_covers, in the show's palettes and type families. Nothing of its words or pictures is copied: say so, "
    "and say in a sentence what you took from it.";
// The count of four is repeated in `moreTelling`, so what is shown and what is asked for have to
// agree.
inline constexpr const char* moreShown = "Make four more covers";
inline constexpr const char* moreTelling =
    "Make four more cover looks for this episode with make_covers, different from the ones offered. Say in a "
    "sentence what each is for.";

}  // namespace Corvane::PackageTexts

namespace Corvane::PackageTexts {

// The package screen's words.
inline constexpr const char* brandKit = "Brand kit: %1";
inline constexpr const char* moreCovers = "More covers";
inline constexpr const char* cover = "Cover";
inline constexpr const char* designingTile = "Designing";
// Holds characters outside ASCII (× and ·), so it has to be converted as UTF-8; read as Latin-1,
// each would turn into two wrong characters.
inline constexpr const char* caption =
    "3000 × 3000 JPEG for Apple and Spotify · a 16:9 thumbnail for YouTube · text drawn by the app";
inline constexpr const char* referenceTitle = "Use a cover you like";
inline constexpr const char* referenceDetail = "We match its feel, never copy it";
inline constexpr const char* photoTitle = "Use my photo";
inline constexpr const char* photoDetail = "Your photo with the show's type";
inline constexpr const char* referenceTag = "Reference: %1";
inline constexpr const char* remove = "Remove";
// Speaks of four covers, the same count the cover requests above ask for.
inline constexpr const char* photoPlaced =
    "Your photo was cut out from its background on this computer and placed on the four covers below. Pick the one "
    "you like.";
inline constexpr const char* removePhoto = "Remove the photo";
inline constexpr const char* titles = "Title";
inline constexpr const char* showNotes = "Show notes";
inline constexpr const char* transcriptAttached = "Transcript attached";
inline constexpr const char* chapters = "Chapters";
inline constexpr const char* noChapters = "Chapters come from the transcript, or from the parts you record.";
inline constexpr const char* part = "Part %1";
inline constexpr const char* pictures = "Pictures";
// `arg` fills the lowest number first, so the order of the arguments decides: "A" and then "B"
// give "A on B".
inline constexpr const char* on = "%1 on %2";

}  // namespace Corvane::PackageTexts

namespace Corvane::PackageTexts {

// Cover backgrounds from the hosted media service.
inline constexpr const char* generateTitle = "Generate cover art";
// The count is a digit here and a word in `generateQuestion`; both have to name the same number.
inline constexpr const char* generateDetail = "6 backgrounds";
// What needs an account while nobody is signed in.
inline constexpr const char* generateNeedsAccount = "Generating cover art";
inline constexpr const char* generateQuestion = "Generate six cover backgrounds in this look's colours?";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* generate = "Generate";
// This text and the next two tell apart where a request stopped: reaching the service, starting
// the job, or saving what came back.
inline constexpr const char* backgroundsUnreached = "Could not reach Corvane for cover backgrounds. Try again in a moment.";
inline constexpr const char* backgroundsRefused = "Could not start this job right now. Try again in a moment.";
inline constexpr const char* backgroundsUnsaved = "Could not save the cover backgrounds. Try again.";
// Doesn't ask the person to try again, unlike the three before it: the cause it names lies in the
// server's setup, which a second attempt wouldn't change.
inline constexpr const char* backgroundsUnconfigured = "This cloud generator isn't configured on the server yet.";
inline constexpr const char* backgroundsTooLong = "That took too long and was stopped.";
inline constexpr const char* backgroundsFailed = "Generating the cover backgrounds failed. Try again.";

}  // namespace Corvane::PackageTexts
