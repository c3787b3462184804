#pragma once

#include <QString>

// The texts of the clips stage that people and the Producer read.
namespace Corvane::ClipsTexts {

// The folder of an episode's videos and files: the show's name, or this when there is none (or
// it holds nothing file-safe), then the episode by its number ("Episode 12") or its title.
inline const QString untitled = QStringLiteral("Untitled episode");
// The number as the clip frames show it ("EP 12").
inline const QString numberLead = QStringLiteral("EP ");
// How a folder is shown: its names with this between them.
inline const QString folderStep = QStringLiteral(" \u25B8 ");

inline const QString findMoments = QStringLiteral("Find the best moments");
// What the Producer is asked, word for word.
inline const QString rankingPrompt = QStringLiteral(
    "Find this episode's best moments for short clips: read the transcript, then call propose_clips once with six "
    "to ten moments of 15 to 60 seconds that each stand alone (a strong first line, a clear ending, no context "
    "needed), titled in the language the episode is spoken in and scored. Then tell the person in one or two "
    "sentences what you ranked and why the first is first.");

// The summary of a render: "2 clips saved in Movies ▸ Corvane ▸ Show ▸ Episode 3: 6 files, 12 MB,
// with captions burned in."; and the note of a clip that failed.
inline const QString savedIn = QStringLiteral(" clips saved in ");
inline const QString savedOneIn = QStringLiteral(" clip saved in ");
inline const QString filesLead = QStringLiteral(": ");
inline const QString filesTail = QStringLiteral(" files, ");
inline const QString fileTail = QStringLiteral(" file, ");
inline const QString burnedIn = QStringLiteral(", with captions burned in.");
inline QString failedNote(const QString& title) {
  return QStringLiteral("\u201C") + title + QStringLiteral("\u201D couldn't be rendered. Render again to try it.");
}

// The tab switch.
inline const QString bestMoments = QStringLiteral("Best moments");
inline const QString sceneVideo = QStringLiteral("Scene video");

// The bar: "2 of 7 picked", "1 from a sentence you picked", "Render 3 clips", "Plan the release".
inline const QString of = QStringLiteral(" of ");
inline const QString pickedTail = QStringLiteral(" picked");
inline const QString fromSentenceTail = QStringLiteral(" from a sentence you picked");
inline const QString renderLead = QStringLiteral("Render ");
inline const QString renderTail = QStringLiteral(" clips");
inline const QString renderOneTail = QStringLiteral(" clip");
inline const QString planRelease = QStringLiteral("Plan the release");

// The strips: "Rendering video 1 of 3 on this computer, with captions burned in…".
inline const QString ranking = QStringLiteral("The Producer is ranking the moments\u2026");
inline const QString renderingLead = QStringLiteral("Rendering video ");
inline const QString renderingTail = QStringLiteral(" on this computer, with captions burned in\u2026");

// The summary's button.
inline const QString showInFiles = QStringLiteral("Show in Files");
inline const QString openedInFiles = QStringLiteral("Opened in Files");
// When no file manager took the files; pressing again tries again.
inline const QString filesDidNotOpen = QStringLiteral("Files didn\u2019t open");

// The empty states.
inline const QString noClips = QStringLiteral("No clips yet");
inline const QString noTranscript =
    QStringLiteral("Clips come from what was said. Transcribe the episode on Edit first.");
inline const QString nothingFound = QStringLiteral(
    "Pick a sentence on Edit and choose Make a clip, or ask the Producer for the episode's best moments.");
inline const QString openEdit = QStringLiteral("Open Edit");
// The scene tab until the scene video's own screen stands there.
inline const QString noScript = QStringLiteral("No script yet");
inline const QString sceneNoTranscript =
    QStringLiteral("Scene videos are written from what was said. Transcribe the episode on Edit first.");
inline const QString sceneUnwritten = QStringLiteral(
    "The Producer writes a short script from the whole transcript, with a hook in its first line. You read it "
    "here, and it goes out over your cover with the captions.");

// The card.
inline const QString fromLead = QStringLiteral("From ");

// The selected clip.
inline const QString selectedHeading = QStringLiteral("Selected clip \u00B7 click another to change");
inline const QString playingWithCaptions = QStringLiteral("Playing with captions");
inline const QString lengthFrom = QStringLiteral(" \u00B7 from ");
inline const QString startsLead = QStringLiteral("Starts \u201C");
inline const QString endsLead = QStringLiteral("Ends \u201C\u2026");
inline const QString quoteTail = QStringLiteral("\u201D");
inline const QString playSelected = QStringLiteral("Play the selected clip");

// The trim.
inline const QString trimHeading = QStringLiteral("Trim, a word at a time");
inline const QString start = QStringLiteral("Start");
inline const QString end = QStringLiteral("End");
inline const QString trimNote = QStringLiteral("Moves a word at a time, so a clip never cuts mid-word.");
inline const QString startEarlier = QStringLiteral("Start one word earlier");
inline const QString startLater = QStringLiteral("Start one word later");
inline const QString endEarlier = QStringLiteral("End one word earlier");
inline const QString endLater = QStringLiteral("End one word later");

// The settings.
inline const QString sizes = QStringLiteral("Sizes");
inline const QString sizesNote = QStringLiteral("This clip is made in each size lit here.");
inline const QString behindTheWords = QStringLiteral("Behind the words");
inline const QString noPicture = QStringLiteral(
    "This recording has no picture. One brought in as a video file adds \u201CMy recording's video\u201D here.");
inline const QString captions = QStringLiteral("Captions");
inline const QString wordByWord = QStringLiteral("Word by word");
inline const QString fullLine = QStringLiteral("Full line");
inline const QString none = QStringLiteral("None");
inline const QString episodeCover = QStringLiteral("Episode cover");
inline const QString myPhoto = QStringLiteral("My photo");
inline const QString myVideo = QStringLiteral("My recording's video");
inline const QString waveform = QStringLiteral("Moving waveform");
inline const QString drawnScenes = QStringLiteral("Drawn scenes");
inline const QString vertical = QStringLiteral("9:16");
inline const QString square = QStringLiteral("1:1");
inline const QString wide = QStringLiteral("16:9");

// The episode video's side panel: "Chapter 2" over the chapter's title ("Part 2" when it has
// none), "Episode 12" on the thumbnail, "12:04 / 58:31" under the rail.
inline const QString chapterLead = QStringLiteral("Chapter ");
inline const QString partLead = QStringLiteral("Part ");
inline const QString episodeLead = QStringLiteral("Episode ");
inline const QString timeStep = QStringLiteral(" / ");

}  // namespace Corvane::ClipsTexts
