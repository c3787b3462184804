/*
 * Holds the wording of the export sheet, the loudness targets and the export failures as UTF-8
 * constants. They contain characters beyond ASCII, so they must be converted with a UTF-8 function
 * such as QString::fromUtf8, not as Latin-1. Some are fragments or patterns that the code
 * completes with numbers, names or paths, so their spaces and %1 marks are part of the contract.
 */
#pragma once

namespace Corvane::ExportTexts {

// Names of the loudness targets; the minus is U+2212, the separator a middle dot.
inline constexpr const char* podcastApps = "Podcast apps · −16 LUFS";
inline constexpr const char* youTube = "YouTube · −14 LUFS";
inline constexpr const char* quietSpeech = "Quiet speech · −18 LUFS";
inline constexpr const char* broadcast = "Broadcast · −23 LUFS";
// The shorter forms for the chooser, without the unit. Finish.cpp pairs each with its long name
// and its target, so a changed number must change in both texts and in that table.
inline constexpr const char* podcastAppsOption = "Podcast apps · −16";
inline constexpr const char* youTubeOption = "YouTube · −14";
inline constexpr const char* quietSpeechOption = "Quiet speech · −18";
inline constexpr const char* broadcastOption = "Broadcast · −23";
// Starts with a space because it is appended straight to a number, as in "−20.0 LUFS".
inline constexpr const char* lufs = " LUFS";
inline constexpr const char* finishFor = "Finish for";

// What failed exports say.
inline constexpr const char* missingSource =
    "A sound in this episode is missing from its folder, so it can't be exported.";
inline constexpr const char* targetMissed = "A file couldn't be brought to its loudness, so none of them was kept.";
inline constexpr const char* nothingToExport = "There's nothing to export yet. Record or bring in some sound first.";
inline constexpr const char* unreadable = "The episode's sound couldn't be read from the disk.";
// Also shown when the export folder is no longer there after a failed run.
inline constexpr const char* notWritten = "The file couldn't be written. Check that the disk has room.";
// %1 is the file or folder.
inline constexpr const char* unwritable =
    "%1 couldn't be written. Check that its folder is there and that you can write in it.";

// The export sheet.
inline constexpr const char* title = "Export the episode";
inline constexpr const char* lead =
    "MP3, M4A and WAV together, each measured after it's written, with peaks under −1 dB.";
inline constexpr const char* loudness = "Loudness";
// Takes the place of a target's name when the episode's loudness finishing is off.
inline constexpr const char* asMixed = "As mixed";
inline constexpr const char* whereSaved = "Saved together in Corvane's Exports folder, in your Music folder.";
inline constexpr const char* makingSound = "Making Studio sound for the voices";
inline constexpr const char* mixing = "Mixing, encoding and measuring";
inline constexpr const char* exporting = "Exporting";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* exportTitle = "Export";
inline constexpr const char* showInFiles = "Show in Files";
inline constexpr const char* done = "Done";
// The three details are shown beside MP3, M4A and WAV in ExportData::rows().
inline constexpr const char* mp3Detail = "128 kbps, 44.1 kHz. What most hosts ask for.";
inline constexpr const char* m4aDetail = "AAC at 192 kbps. Small, for Apple Podcasts and players everywhere.";
inline constexpr const char* wavDetail = "48 kHz, 24-bit. The full quality, to keep.";
// Joined around two numbers by ExportData::measured(): "−16.0", this, "−1.2" and measuredEnd.
inline constexpr const char* measuredMiddle = " LUFS · ";
inline constexpr const char* measuredEnd = " dB";
// An untitled episode's files: the show's name and the date stamp.
inline constexpr const char* untitledStamp = "%1 %2";
// Stands in for the show's name in untitledStamp.
inline constexpr const char* noShow = "Corvane";

}  // namespace Corvane::ExportTexts
