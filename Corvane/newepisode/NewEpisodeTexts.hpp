/*
 * Holds the wording of the new-episode page as compile-time C strings, with no logic of its own.
 * Texts with %1 or %2 are templates that the caller fills in, as the tests do with QString's arg.
 * Several hold characters beyond ASCII, so they are to be read as UTF-8. Tests repeat much of this
 * wording letter for letter, so a changed sentence needs its test changed too.
 */
#pragma once

namespace Corvane::NewEpisodeTexts {

// The new-episode page.
inline constexpr const char* title = "New episode";
inline constexpr const char* subtitle =
    "Start however you like. A plan, research and a script are there when you want them.";
inline constexpr const char* recordTitle = "Record now";
inline constexpr const char* recordDetail = "Talk from your notes. Record it in parts if you like.";
inline constexpr const char* bringTitle = "Bring a recording";
inline constexpr const char* bringDetail = "From another app, your phone or Zoom. Go straight to the edit.";
inline constexpr const char* researchTitle = "Research a topic";
inline constexpr const char* researchDetail = "The Producer finds sources and drafts your talking points.";

// The bring door's drop zone and its file chooser.
inline constexpr const char* dropHere = "Drop your recording here, or one file per person";
// The four hours here and in tooLong state the same limit, and the import refuses a file of
// 14400.5 s, so the number has to change in both texts and in the code together.
inline constexpr const char* dropDetail =
    "WAV, AIFF, M4A, MP3 or a video file, up to 4 hours. Separate files are lined up to the same clock for you.";
inline constexpr const char* chooseFile = "Choose a file\u2026";
// Qt's file dialogs read this form as a name followed by patterns, so the brackets and the spaces
// between patterns matter.
inline constexpr const char* soundFiles =
    "Recordings (*.wav *.aif *.aiff *.aifc *.m4a *.mp3 *.caf *.flac *.mp4 *.mov *.m4v)";

// Import progress.
inline constexpr const char* copied = "Copied into the studio";
inline constexpr const char* lining = "Lining up %1 files to the same clock";
inline constexpr const char* linedUp = "%1 files lined up to the same clock, one track each";
// %1 counts the files that were placed and %2 the whole import: three files with one not placed
// read "2 of 3".
inline constexpr const char* partlyLinedUp =
    "%1 of %2 files lined up to the same clock. The rest start with the first; slide them in the edit if they're off.";
inline constexpr const char* noneLinedUp =
    "No sound the files share, so they start together. Slide one in the edit if it's off.";
inline constexpr const char* twoNames = "%1 + %2";
// %2 leaves out the file already named: three files read "A + 2 more".
inline constexpr const char* moreNames = "%1 + %2 more";
// The leading space and dot belong to the text, because the caption is built by appending: "1:02 ·
// 44.1 kHz · from Zoom".
inline constexpr const char* fromOrigin = " · from %1";
// %1 is in kilohertz, so 44100 has to arrive as 44.1.
inline constexpr const char* rateText = " · %1 kHz";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* doneMark = "Done";

// Why bringing recordings in or starting an episode failed.
inline constexpr const char* tooLong = "A recording longer than 4 hours can't be brought in. Bring it in parts.";
inline constexpr const char* newerFormat = "This episode was saved by a newer Corvane. Update the app to open it.";
inline constexpr const char* damaged = "This episode can't be opened.";
inline constexpr const char* notSaved = "The episode couldn't be saved. Check that the disk has room.";
inline constexpr const char* broughtInFailed = "The recording couldn't be brought in. Try again.";
inline constexpr const char* agentStopped = "Your agent stopped answering. Check that it's running, then try again.";

// Keeping the research request and its notes for the show.
inline constexpr const char* noteNotKept =
    "\u201C%1\u201D couldn't be copied into the studio. Check that it's still there, then try again.";
inline constexpr const char* notesNotKept =
    "%1 of your files couldn't be copied into the studio. Check that they're still there, then try again.";
inline constexpr const char* requestNotKept =
    "Your research couldn't be kept for next time. Check that the disk has room.";

}  // namespace Corvane::NewEpisodeTexts
