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
inline const QString filesLead = QStringLiteral(": ");
inline const QString filesTail = QStringLiteral(" files, ");
inline const QString burnedIn = QStringLiteral(", with captions burned in.");
inline QString failedNote(const QString& title) {
  return QStringLiteral("\u201C") + title + QStringLiteral("\u201D couldn't be rendered. Render again to try it.");
}

// The episode video's side panel: "Chapter 2" over the chapter's title ("Part 2" when it has
// none), "Episode 12" on the thumbnail, "12:04 / 58:31" under the rail.
inline const QString chapterLead = QStringLiteral("Chapter ");
inline const QString partLead = QStringLiteral("Part ");
inline const QString episodeLead = QStringLiteral("Episode ");
inline const QString timeStep = QStringLiteral(" / ");

}  // namespace Corvane::ClipsTexts
