/*
 * Holds the Producer's fixed wording as literals in three namespaces: PlaceTexts for the model's
 * place sentence, the context line and the suggestions, TurnTexts for progress lines and failures,
 * and PanelTexts for the panel and its cards. Some entries are whole sentences; others are
 * fragments or %1 templates that code has to join or fill. Part of TurnTexts also steers logic:
 * ProducerData looks up tool names in steps and searches failure texts for noConversation, so
 * changing those strings changes behaviour and not just wording.
 */
#pragma once

namespace Corvane::PlaceTexts {

// Where the person is, in plain English for the model; never translated.
inline constexpr const char* studioHome = "the Studio home, which lists the episodes";
inline constexpr const char* newEpisode = "New episode, starting an episode";
inline constexpr const char* postingPlan = "the Posting plan, scheduling three weeks of clips after release";
inline constexpr const char* brandKit = "the show's brand kit: its colours, type, music and names";
inline constexpr const char* settings = "Settings";
// These pieces are joined around a stage name and an episode title, so their inner spaces and the
// opening quotation mark belong to the grammar. With a stage called Edit and a title Pilot they
// give: the Edit stage of the episode “Pilot”. Trimming a piece would run two words together.
inline constexpr const char* stageOpen = "the ";
inline constexpr const char* stageOfEpisode = " stage of the episode \u201c";
inline constexpr const char* quoteClose = "\u201d";
inline constexpr const char* untitled = "untitled";
// The tab endings begin with their own comma, so the place sentence is complete without one and
// needs no extra separator with one.
inline constexpr const char* onScript = ", on its Script tab";
inline constexpr const char* onResearch = ", on its Research tab";
inline constexpr const char* onScene = ", on its Scene video tab";
inline constexpr const char* onMoments = ", on its Best moments tab";

// The line under the panel's header.
inline constexpr const char* studio = "Studio";
inline constexpr const char* newEpisodeContext = "New episode \u00b7 nothing researched yet";
inline constexpr const char* postingPlanContext = "Posting plan";
inline constexpr const char* brandKitContext = "Brand kit";
// Carries a space on both sides, so the parts it joins should have none at that end.
inline constexpr const char* dot = " \u00b7 ";
// Already starts with the separator; putting dot in front of it would show two.
inline constexpr const char* untitledEpisode = " \u00b7 Untitled episode";
// Ends in a space, and the transcript piece below starts with one, so whatever is set between the
// two needs no spaces of its own.
inline constexpr const char* sceneFrom = "Scene video \u00b7 from the ";
inline constexpr const char* transcript = " transcript";
// Ends with its separator, ready for a first part. With 6 segments and 4 sources, scriptLead,
// segments, dot and citesSources join into: Script · 6 segments · cites 4 sources.
inline constexpr const char* scriptLead = "Script \u00b7 ";
inline constexpr const char* segments = "%1 segments";
inline constexpr const char* citesSources = "cites %1 sources";
// A whole line with its lead included, so it stands in place of scriptLead and the counts rather
// than after them.
inline constexpr const char* nothingWritten = "Script \u00b7 nothing written yet";
// Works like scriptLead: 5 findings and 12 sources give: Research · 5 findings · 12 sources.
inline constexpr const char* researchLead = "Research \u00b7 ";
inline constexpr const char* findings = "%1 findings";
inline constexpr const char* sources = "%1 sources";
inline constexpr const char* nothingResearched = "Research \u00b7 nothing researched yet";

// Suggestions.
inline constexpr const char* whichEpisodes = "Which episodes are here?";
// The %1 takes a count of two or more. The singular has its own sentence below, since a filled-in
// 1 would read as “my last 1 episodes”.
inline constexpr const char* suggestTopics = "Suggest topics from my last %1 episodes";
inline constexpr const char* suggestTopicsOne = "Suggest topics from my last episode";
inline constexpr const char* firstTopics = "What could my first episode be about?";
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
// A template among finished suggestions: %1 has to be replaced with a number of minutes before it
// is shown, or the person sees the marker itself.
inline constexpr const char* fit = "Make it fit %1 minutes";
inline constexpr const char* whatAbout = "What could this episode be about?";
inline constexpr const char* writeScript = "Write the script";
inline constexpr const char* counterexample = "Find a counterexample";
inline constexpr const char* whichNumber = "Which number should open the episode?";

// A thread file that could not be read.
inline constexpr const char* keptAside =
    "The earlier conversation couldn't be read, so it was kept aside as \u201c%1\u201d and a new one started.";

}  // namespace Corvane::PlaceTexts

namespace Corvane::TurnTexts {

// The progress line while a turn works, by the tool being called.
inline constexpr const char* thinking = "Thinking\u2026";
// One row of the progress table: the tool's name exactly as the brain reports it, and the line
// shown while that tool is in use. Both point at string literals, so they stay valid for the whole
// run.
struct Step {
  const char* tool;
  const char* line;
};
// stepFor walks this table from the top and takes the first row whose name matches exactly,
// capitals included. That is why web search and web fetch have several rows each: WebSearch,
// web_search and web.search are three different names to it. Several tools may share one line, and
// then setStep sends no signal when the turn moves from one to the other. A tool without a row
// still works but shows the general line below.
inline constexpr Step steps[] = {
    {"episode_overview", "Looking over the episode\u2026"},
    {"read_transcript", "Reading the transcript\u2026"},
    {"find_text", "Searching the transcript\u2026"},
    {"list_marks", "Looking at what's marked\u2026"},
    {"remove_marks", "Taking out what's marked\u2026"},
    {"cut_range", "Cutting\u2026"},
    {"set_studio_sound", "Changing Studio sound\u2026"},
    {"set_processor", "Changing Studio sound\u2026"},
    {"set_loudness_target", "Changing Studio sound\u2026"},
    {"tune_studio_sound", "Measuring the voices\u2026"},
    {"measure_loudness", "Measuring the loudness\u2026"},
    {"rename_episode", "Renaming the episode\u2026"},
    {"undo_last_change", "Undoing\u2026"},
    {"list_episodes", "Looking at the episodes\u2026"},
    {"package_overview", "Looking over the package\u2026"},
    {"write_package", "Writing titles, notes and chapters\u2026"},
    {"make_covers", "Designing covers\u2026"},
    {"reference_cover", "Designing covers\u2026"},
    {"propose_clips", "Ranking the moments\u2026"},
    {"list_clips", "Looking at the clips\u2026"},
    {"set_clip", "Changing the clip\u2026"},
    {"read_research", "Looking over the research\u2026"},
    {"read_plan", "Looking over the research\u2026"},
    {"read_note", "Reading your notes\u2026"},
    {"set_research", "Writing up the findings\u2026"},
    {"write_plan", "Writing the outline and points\u2026"},
    {"read_voice", "Reading how you talk on the show\u2026"},
    {"write_script", "Rewriting in your voice\u2026"},
    {"read_scene", "Looking at the scene script\u2026"},
    {"write_scene", "Writing the scene video's script\u2026"},
    {"offer_ideas", "Noting ideas for later\u2026"},
    {"WebSearch", "Searching the web\u2026"},
    {"web_search", "Searching the web\u2026"},
    {"web.search", "Searching the web\u2026"},
    {"WebFetch", "Reading a source\u2026"},
    {"web_fetch", "Reading a source\u2026"},
    {"web.fetch", "Reading a source\u2026"},
};
// The line stepFor falls back to for a tool that has no row in steps.
inline constexpr const char* working = "Working\u2026";

// Failures of the direct road before the program runs.
inline constexpr const char* toolServer = "tool server";
inline constexpr const char* toolsFile = "tools file";
// The hosted service: a turn it refused to start, a reply that ended badly without saying why,
// and the answer to a tool call when the turn has no studio tools.
inline constexpr const char* hostedRefused = "hosted:refused";
// The prefix of a hosted text decides how the failure is counted. reasonOf turns “hosted:refused”
// above into “hosted_refused”, while this sentence lacks the lower-case “hosted:” at its start and
// is counted as “other”.
inline constexpr const char* hostedFailed = "Hosted Producer stopped with an error.";
inline constexpr const char* noTools = "The studio's tools aren't available for this turn.";
// A Claude Code session that the program no longer holds.
inline constexpr const char* noConversation = "no conversation found";

}  // namespace Corvane::TurnTexts

namespace Corvane::PanelTexts {

// The panel.
inline constexpr const char* title = "Producer";
inline constexpr const char* sees = "Sees: %1";
inline constexpr const char* message = "Message the Producer";
inline constexpr const char* prompt = "Ask the Producer to research, write or edit\u2026";
inline constexpr const char* send = "Send";
inline constexpr const char* stop = "Stop";
// A promise to the person that tools have to keep: one request should reach the episode as one
// edit. setResearch in ResearchTools, for example, hands over the whole board in a single apply.
inline constexpr const char* reminder = "Every change is one undo step: Ctrl+Z takes it back.";
// The change card.
inline constexpr const char* look = "Take a look";
inline constexpr const char* undo = "Undo";
inline constexpr const char* undoWithKeys = "Undo with Ctrl+Z";
// The status card.
inline constexpr const char* ready = "Producer is ready";
// Until the brains have been looked at once.
inline constexpr const char* looking = "Looking for the Producer\u2026";
// The show card's line on the brain the Producer starts on. The Linux words for the Mac's
// built-in model: here it is the local model named in Settings.
inline constexpr const char* startsOnBuiltIn =
    "Your Producer starts on this computer's built-in model: free and private. Use Claude Code, Codex or the hosted "
    "Producer later, in Settings.";
// The %1 takes the name of the brain; the sentences around this one are complete and have nothing
// to fill in.
inline constexpr const char* startsOn = "Your Producer starts on %1. Choose another later, in Settings.";
inline constexpr const char* startsOnNone =
    "Your Producer needs a brain: choose Claude Code, Codex, a local model or the hosted Producer in Settings.";
// The same two in a copy without a hosted service, which offers no hosted Producer.
inline constexpr const char* startsOnBuiltInLocal =
    "Your Producer starts on this computer's built-in model: free and private. Use Claude Code or Codex later, in "
    "Settings.";
inline constexpr const char* startsOnNoneLocal =
    "Your Producer needs a brain: choose Claude Code, Codex or a local model in Settings.";
inline constexpr const char* onThisComputer = "%1 \u00b7 on this computer";
inline constexpr const char* cloud = "%1 \u00b7 cloud";
// Repeats the words of PlaceTexts::settings on purpose of use: that one is English for the model
// and never translated, this one belongs to the panel.
inline constexpr const char* settings = "Settings";

}  // namespace Corvane::PanelTexts
