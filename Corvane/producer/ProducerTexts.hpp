#pragma once

namespace Corvane::ProducerTexts {

// The studio tool that sets the research board.
inline constexpr const char* setResearchName = "set_research";
inline constexpr const char* setResearchDescription =
    "Sets the research board, whole, as one undo step: the angle (one sentence the findings support), why (one or "
    "two sentences), how many sources you read in all, the findings, where the sources disagree and the questions "
    "left, answered or open. Write in the language of the person's question. A finding keeps its number when you give "
    "it (from read_research); one without a number is new and gets the next. Each has a title (what it shows, one "
    "line), its outlet, the year it came out if known, a short quote from it, its kind, and its web address or the "
    "number of the person's note it came from. A finding the plan cites can't be left out. In conflicts and questions "
    "cite findings by number in brackets, like [2].";
inline constexpr const char* researchSet = "The research board is set: %1 findings.";
inline constexpr const char* notAnObject = "The arguments must be one JSON object.";
inline constexpr const char* needsAngle = "Give the angle and the findings.";
inline constexpr const char* badFinding = "Finding %1 needs a title and one of the kinds.";
inline constexpr const char* noSuchNote = "Finding %1 names note %2, which the research doesn't have.";
inline constexpr const char* refused = "The research wasn't set: %1";
inline constexpr const char* unchanged = "The research board already holds exactly this.";
inline constexpr const char* noTool = "No tool named %1.";

}  // namespace Corvane::ProducerTexts

namespace Corvane::PlaceTexts {

// Where the person is, in plain English for the model; never translated.
inline constexpr const char* studioHome = "the Studio home, which lists the episodes";
inline constexpr const char* newEpisode = "New episode, starting an episode";
inline constexpr const char* postingPlan = "the Posting plan, scheduling three weeks of clips after release";
inline constexpr const char* brandKit = "the show's brand kit: its colours, type, music and names";
inline constexpr const char* settings = "Settings";
inline constexpr const char* stageOpen = "the ";
inline constexpr const char* stageOfEpisode = " stage of the episode \u201c";
inline constexpr const char* quoteClose = "\u201d";
inline constexpr const char* untitled = "untitled";
inline constexpr const char* onScript = ", on its Script tab";
inline constexpr const char* onResearch = ", on its Research tab";
inline constexpr const char* onScene = ", on its Scene video tab";
inline constexpr const char* onMoments = ", on its Best moments tab";

// The line under the panel's header.
inline constexpr const char* studio = "Studio";
inline constexpr const char* newEpisodeContext = "New episode \u00b7 nothing researched yet";
inline constexpr const char* postingPlanContext = "Posting plan \u00b7 3 weeks of clips";
inline constexpr const char* brandKitContext = "Brand kit";
inline constexpr const char* dot = " \u00b7 ";
inline constexpr const char* untitledEpisode = " \u00b7 Untitled episode";
inline constexpr const char* sceneFrom = "Scene video \u00b7 from the ";
inline constexpr const char* transcript = " transcript";
inline constexpr const char* scriptLead = "Script \u00b7 ";
inline constexpr const char* segments = "%1 segments";
inline constexpr const char* citesSources = "cites %1 sources";
inline constexpr const char* nothingWritten = "Script \u00b7 nothing written yet";
inline constexpr const char* researchLead = "Research \u00b7 ";
inline constexpr const char* findings = "%1 findings";
inline constexpr const char* sources = "%1 sources";
inline constexpr const char* nothingResearched = "Research \u00b7 nothing researched yet";

// Suggestions.
inline constexpr const char* whichEpisodes = "Which episodes are here?";
inline constexpr const char* suggestTopics = "Suggest topics from my last 10 episodes";
inline constexpr const char* skipWeekends = "Skip weekends";
inline constexpr const char* samePlan = "Use the same plan for every episode";
inline constexpr const char* stopAfter = "Stop after 2 weeks";
inline constexpr const char* addGuest = "Add my guest's name to the list";
inline constexpr const char* warmerKit = "Make the brand kit warmer";
inline constexpr const char* whichAgent = "Which agent should I use?";
inline constexpr const char* whatLeaves = "What leaves my computer?";
inline constexpr const char* soFar = "What's in this episode so far?";
inline constexpr const char* fillers = "Take out the fillers";
inline constexpr const char* pauses = "Shorten the long pauses";
inline constexpr const char* marked = "What's marked in this episode?";
inline constexpr const char* warmer = "Make my voice warmer";
inline constexpr const char* tune = "Tune Studio sound for us";
inline constexpr const char* howLoud = "How loud is it now?";
inline constexpr const char* shorterDescription = "Shorter description";
inline constexpr const char* youTubeTitle = "A title for YouTube";
inline constexpr const char* turkishNotes = "Turkish show notes";
inline constexpr const char* funny = "Find a funny one";
inline constexpr const char* shorterHooks = "Shorter hooks";
inline constexpr const char* whichFirst = "Which one should go first?";
inline constexpr const char* fifteen = "Make it 15 seconds";
inline constexpr const char* funnierHook = "Funnier hook";
inline constexpr const char* forShorts = "Write one for Shorts";
inline constexpr const char* publishNow = "Publish now instead";
inline constexpr const char* youTubeDescription = "Write the YouTube description";
inline constexpr const char* captionsLook = "Use the captions look";
inline constexpr const char* tighten = "Tighten the cold open";
inline constexpr const char* counterpoint = "Add a counterpoint";
inline constexpr const char* fit = "Make it fit %1 minutes";
inline constexpr const char* whatAbout = "What could this episode be about?";
inline constexpr const char* writeScript = "Write the script";
inline constexpr const char* counterexample = "Find a counterexample";
inline constexpr const char* whichNumber = "Which number should open the episode?";

// A thread file that could not be read.
inline constexpr const char* keptAside =
    "The earlier conversation couldn't be read, so it was kept aside as \u201c%1\u201d and a new one started.";

}  // namespace Corvane::PlaceTexts
