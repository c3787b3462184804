#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>

// The texts of the plan stage that people and the Producer read: the lengths, the coach's
// instructions, the screen's words.
namespace Corvane::PlanStageTexts {

// A text of these in the user's language; a text from the document or the agent as it is.
inline QString local(const char* text) { return QCoreApplication::translate("Corvane", text); }
inline QString plain(const std::string& text) { return QString::fromStdString(text); }

// Spoken lengths.
inline constexpr const char* underAMinute = "Under a minute";
inline constexpr const char* aboutMinutes = "About %1 min";
inline constexpr const char* minutes = "%1 min";

// The rewrite in the host's voice: what the thread shows the person asked, and the instruction.
inline constexpr const char* rewriteAsked = "Rewrite in our voice";
inline constexpr const char* rewritePrompt =
    "Rewrite this episode's script in the host's own voice. Read the plan with read_plan, then read_voice for how "
    "the host talks on the show. Then give every part a full script with write_script, the way they would say it out "
    "loud: their words, rhythm and turns of phrase, short spoken sentences, one a line. Keep what each part is for and "
    "cover its talking points; keep citations like [2] where a line rests on a finding. Write in the language of the "
    "plan. Then tell the person in one sentence what changed.";

// The rehearsal's instruction, piece by piece.
inline constexpr const char* rehearsedOpen = "The person just rehearsed ";
inline constexpr const char* partNumber = "part ";
inline constexpr const char* titledOpen = ", \u201C";
inline constexpr const char* titledClose = "\u201D";
inline constexpr const char* ranFor = " out loud; nothing was recorded. It ran ";
inline constexpr const char* atPace = " at ";
inline constexpr const char* wordsAMinute = " words a minute";
inline constexpr const char* sentenceEnd = ".";
inline constexpr const char* readsAloudIn = " Its script reads aloud in about ";
inline constexpr const char* saidCrutch = " They said \u201C";
inline constexpr const char* crutchTimes = "\u201D ";
inline constexpr const char* times = " times.";
inline constexpr const char* heardOpen = " What they said, as dictation on this computer heard it: \u201C";
inline constexpr const char* heardClose =
    "\u201D\nRead the part with read_plan, then tell them in two or three short sentences, like a producer in the "
    "room: what landed, what came late or was left out against the talking points, and one thing to try. Don't change "
    "the plan. Answer in the language they spoke.";

// The language dictation listens for when neither the part nor the locale names one.
inline constexpr const char* fallbackLanguage = "en";

// The research board's turns and problem.
inline constexpr const char* agentStopped = "Your agent stopped answering. Check that it's running, then try again.";
inline constexpr const char* digDeeper = "Dig deeper";
inline constexpr const char* digPrompt =
    "Dig deeper into this episode's research: read it with read_research, then look for what it lacks: the open "
    "questions, where the sources disagree, the strongest case against the angle. Set the board again with "
    "set_research, every finding keeping its number and what you found added. Then tell the person in one sentence "
    "what you added.";
inline constexpr const char* writeTheScript = "Write the script";

// The research tab.
inline constexpr const char* readingMore = "Reading more sources\u2026";
inline constexpr const char* writingOutline = "Writing the outline and script\u2026";
inline constexpr const char* readUsed = "%1 read \u00B7 %2 used";
inline constexpr const char* findings = "Findings";
inline constexpr const char* theAngle = "The angle";
inline constexpr const char* disagree = "Where sources disagree";
inline constexpr const char* openQuestions = "Open questions";
inline constexpr const char* answered = "Answered";
inline constexpr const char* open = "Open";
inline constexpr const char* kindReport = "Report";
inline constexpr const char* kindPaper = "Paper";
inline constexpr const char* kindNews = "News";
inline constexpr const char* kindArticle = "Article";
inline constexpr const char* kindAnalysis = "Analysis";
inline constexpr const char* kindBook = "Book";
inline constexpr const char* kindData = "Data";
inline constexpr const char* kindInterview = "Interview";
inline constexpr const char* kindNote = "Your note";

// The screen.
inline constexpr const char* research = "Research";
inline constexpr const char* script = "Script";
inline constexpr const char* outline = "Outline";
inline constexpr const char* newPart = "New part";
inline constexpr const char* readAloud = "Read aloud";
inline constexpr const char* partN = "Part %1";
inline constexpr const char* nameThisPart = "Name this part";
inline constexpr const char* partName = "Part name";
inline constexpr const char* whatItIsFor = "What this part is for";
inline constexpr const char* rewritingNotice = "Rewriting in your voice\u2026";
inline constexpr const char* talkingPoint = "Talking point";
inline constexpr const char* pointPlaceholder = "A point you want to make";
inline constexpr const char* detailPlaceholder = "A number, a source, a reminder";
inline constexpr const char* detailLabel = "A note under it";
inline constexpr const char* addPoint = "Add a point";
inline constexpr const char* pointsHint = "Say it your way. On the record screen these tick off as you cover them.";
inline constexpr const char* deletePoint = "Delete Point";
inline constexpr const char* rehearse = "Rehearse";
inline constexpr const char* recordThis = "Record this";
inline constexpr const char* rehearsing =
    "Rehearsing. Nothing is saved. Talk it through and I'll tell you what landed.";
inline constexpr const char* listeningBack = "Listening back\u2026";

}  // namespace Corvane::PlanStageTexts
