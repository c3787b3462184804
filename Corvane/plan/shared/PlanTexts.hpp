/*
 * Holds the English wording for research and planning: the pieces of two instructions, and the
 * labels and messages of the research form. The instruction pieces are fragments that carry their
 * own leading spaces and punctuation, so they read properly only when joined in a fitting order.
 * Markers such as %1 are left for the user of a text to fill, and an edit has to keep them.
 */
#pragma once

namespace Corvane::PlanTexts {

// The research instruction, piece by piece.
inline constexpr const char* researchOpen = "Research this for the episode: \u201C";
inline constexpr const char* researchIs = "\u201D. It is ";
// Follows the format phrase directly, hence the leading space: 30 gives "an interview of about 30
// minutes".
inline constexpr const char* aboutMinutes = " of about %1 minutes";
// Carries the same sentence on with a comma. Neither this nor aboutMinutes ends in a full stop,
// and goDeep and quickScan start without a space, so the full stop and the space between them must
// come from the joining code.
inline constexpr const char* withGuest = ", with %1 as the guest";
inline constexpr const char* goDeep =
    "Go deep: read widely, fifteen sources or more, and give every finding its source.";
inline constexpr const char* quickScan = "A quick scan: read six to ten good sources.";
// The marker takes place phrases from below, such as "the web"; they are lower case because they
// stand inside this sentence.
inline constexpr const char* lookIn = " Look in %1.";
inline constexpr const char* readNotes =
    " Read the person's notes first with read_note; a finding from one names its note.";
// set_research and offer_ideas are tool names inside prose, like read_note above and write_plan
// below: a tool renamed elsewhere has to be renamed here too, and no compiler will notice. There
// is no leading space, unlike in lookIn and readNotes.
inline constexpr const char* researchClose =
    "Then set the board once with set_research: the angle, why, how many sources you read, the findings worth "
    "keeping (the strongest first, each with a short quote), where sources disagree and the questions left. Write it "
    "in the language of the question. If you come across good topics for later episodes, offer up to three with "
    "offer_ideas. Don't write the plan yet. Then tell the person in two sentences what you found.";

// The plan instruction.
inline constexpr const char* scriptOpen =
    "Write this episode's plan from its research with write_plan, after reading read_research and read_plan. Fit it";
// Sits between scriptOpen, which breaks off at "Fit it", and scriptClose, which starts with a
// colon. A solo episode of 30 minutes reads "Fit it for a solo episode of about 30 minutes: a cold
// open". Without this piece the other two still join into a sentence.
inline constexpr const char* scriptFit = " for %1 of about %2 minutes";
inline constexpr const char* scriptClose =
    ": a cold open, the parts the findings support, and a close. Give each part a short title, what it is for, and "
    "three to five talking points in the host's own words, each with a note under it citing findings by number like "
    "[2]. Talking points only, no script unless the person asks for one. Keep the parts that have recordings. Then "
    "tell the person in one sentence what you wrote.";

// Formats and places as they read inside an instruction, with article and in lower case. The form
// has its own words for the same choices, such as `solo` and `web`; the two sets can't be swapped
// without breaking a sentence or a label.
inline constexpr const char* soloPhrase = "a solo episode";
inline constexpr const char* cohostPhrase = "an episode with a co-host";
inline constexpr const char* interviewPhrase = "an interview";
inline constexpr const char* storyPhrase = "a story";
inline constexpr const char* webPhrase = "the web";
inline constexpr const char* papersPhrase = "research papers";
inline constexpr const char* newsPhrase = "the news";

// What the user's side of the Producer's thread shows for a research.
inline constexpr const char* asked = "Research: %1";
// Why the notes could not be kept with the episode.
inline constexpr const char* notesNotCopied =
    "Your files couldn't be copied into the episode. Check that they're still there, then try again.";

// The research form.
inline constexpr const char* formTitle = "What's this episode about?";
inline constexpr const char* formSubtitle = "One line is enough. A question works best.";
inline constexpr const char* topicLabel = "Topic";
inline constexpr const char* topicPlaceholder = "Does the four-day week actually work?";
inline constexpr const char* topicFirst = "Give the Producer a topic first";
inline constexpr const char* formatGroup = "Format";
// Labels that stand alone on the form, so they are capitalized and have no article.
inline constexpr const char* solo = "Solo";
inline constexpr const char* cohost = "Co-host";
inline constexpr const char* interview = "Interview";
inline constexpr const char* story = "Story";
inline constexpr const char* lengthGroup = "Length";
// The marker takes the number of minutes: 30 shows as "30 min".
inline constexpr const char* minutesChoice = "%1 min";
inline constexpr const char* depthGroup = "Research";
inline constexpr const char* quick = "Quick scan";
inline constexpr const char* deep = "Deep, with citations";
inline constexpr const char* placesGroup = "Look in";
inline constexpr const char* web = "The web";
inline constexpr const char* papers = "Papers";
inline constexpr const char* news = "News";
inline constexpr const char* notes = "My notes and files";
inline constexpr const char* addFiles = "Add files\u2026";
// Names the file types in words only; changing it doesn't change which files can be chosen or
// read.
inline constexpr const char* filesCaption =
    "PDF, Word, text or Markdown. Kept with the episode; your agent reads them for the research.";
inline constexpr const char* guestLabel = "Guest (optional)";
inline constexpr const char* guestPlaceholder = "Name and why they're on";
inline constexpr const char* reading = "Reading sources\u2026 about a minute";
inline constexpr const char* researchThis = "Research this";
inline constexpr const char* onAgent = "Runs on your connected agent, inside the app";
inline constexpr const char* onHosted = "Runs on the hosted Producer service";
// Differs from notesNeedAgent in its reason: here web search is what the built-in model lacks,
// there it is reading the files and filling in the board.
inline constexpr const char* needsAgent =
    "Research needs a brain that can search the web: Claude Code, Codex or the hosted service. The built-in model "
    "can't.";
// With only the person's own notes to look in.
inline constexpr const char* notesNeedAgent =
    "Researching your own notes needs no web search, but it needs Claude Code, Codex or the hosted Producer ready: "
    "they read your files and fill in the board. The built-in model can't.";
inline constexpr const char* chooseInSettings = "Choose in Settings";
inline constexpr const char* ideasLabel = "Or start from one of the Producer's ideas";
inline constexpr const char* remove = "Remove";
inline constexpr const char* notesFiles = "Notes files";

}  // namespace Corvane::PlanTexts
