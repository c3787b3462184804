#pragma once
// Texts of cvtool that its users read (besides the usage lines of each command).
#include <string_view>

namespace cvtool::texts {

inline constexpr std::string_view notAPackage = "%s is not an episode package (no episode.json in it)";
inline constexpr std::string_view cannotRead = "cannot read %s: %s";
inline constexpr std::string_view cannotMake = "cannot make %s: %s";
inline constexpr std::string_view cannotImport = "cannot import %s: %s";
inline constexpr std::string_view exportFailed = "the export failed: %s";
inline constexpr std::string_view exportCancelled = "the export was cancelled; nothing was kept";
inline constexpr std::string_view notPlaced = "the recordings could not be placed in the episode";
inline constexpr std::string_view replacedSamples = "%llu samples of %s were not numbers and became silence";
inline constexpr std::string_view importing = "importing";
inline constexpr std::string_view exporting = "exporting";
// Said when the speech engine ends the process while hearing a stretch (two times, as m:ss).
inline constexpr std::string_view engineFailedFrom = "cvtool: the speech engine failed while hearing ";
inline constexpr std::string_view engineFailedTo = " to ";
// How a dictated file is named in the sentence of a part the engine failed on.
inline constexpr std::string_view theRecording = "the recording";
inline constexpr std::string_view engineFailedEnd = " of the recording, and ended cvtool; nothing it heard was kept.";

}  // namespace cvtool::texts
