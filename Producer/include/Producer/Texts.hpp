/*
 * Holds the wording as compile-time constants, so a text can be changed here without touching the
 * logic that uses it. The views own nothing: they point at string literals, which live as long as
 * the program, so they may be kept and passed between threads freely. The phrase arrays sort an
 * agent's failure text into groups, and the instruction arrays are the pieces from which each
 * brain's standing instructions are built. Some texts are complete sentences, others are openings
 * that a value must follow, and one has numbered placeholders.
 */
#pragma once
// Every text of the agent integration that a person or a model reads, and the phrases by which
// agents' failure texts are recognised.
#include <QStringView>
#include <array>

namespace Producer::texts {

// Failure phrases, tested in this order of groups; case is ignored.
inline constexpr std::array<const char16_t*, 7> signedOutPhrases{
    u"/login", u"not logged in", u"log in", u"login required", u"oauth", u"unauthorized", u"authentication"};
// Group order decides when a text fits two groups: "Rate limit reached on this connection"
// contains "rate limit" here and "connection" in the next group, and counts as a limit because
// this group is tested first. The array size must equal the number of phrases, since a size that
// is too large compiles and leaves null pointers at the end.
inline constexpr std::array<const char16_t*, 5> limitPhrases{u"usage limit", u"rate limit", u"limit reached", u"quota",
                                                             u"too many requests"};
// Words as broad as "network" and "connection" turn up in many failure texts, so this group has to
// stay behind the two narrower ones.
inline constexpr std::array<const char16_t*, 5> unreachablePhrases{u"could not resolve", u"network", u"offline",
                                                                   u"timed out", u"connection"};

// The engine client.
inline constexpr QStringView ostrelStopped = u"ostrel stopped";
inline constexpr QStringView ostrelError = u"ostrel error";
// OstrelEngineError counts a result the client cannot use as Kind::rpc, the same kind as an error
// answer from the engine.
inline constexpr QStringView noSessionId = u"ostrel returned no session id";
inline constexpr QStringView sessionClosed = u"Session closed.";
inline constexpr QStringView sendFailed = u"error";
inline constexpr QStringView requestNotWritten = u"The request could not be written as JSON.";
// Until setWebTools is called, the engine client holds a default-made ProducerTools whose
// functions are empty. Calling an empty std::function throws std::bad_function_call, so that state
// needs a test and a text of its own.
inline constexpr QStringView webToolsUnavailable = u"The web tools are not available here.";
inline constexpr QStringView toolsUnavailable = u"No tools are offered here.";

// MCP error messages.
inline constexpr QStringView mcpParseError = u"Parse error";
// The space at the end is part of the text, as in the other openings below: the value follows
// directly, so "tools/find" gives "Method not found: tools/find".
inline constexpr QStringView mcpMethodNotFound = u"Method not found: ";
inline constexpr QStringView mcpToolNameMissing = u"Tool name missing";
// ProducerTools::Call takes its arguments as plain bytes, so the type alone does not keep out an
// array or a bare number.
inline constexpr QStringView mcpArgumentsNotObject = u"Tool arguments must be an object";

// The web tools.
inline constexpr QStringView webSearchDescription =
    u"Searches the web for facts and sources. Never put transcripts or private notes in the query.";
inline constexpr QStringView webSearchQuery = u"Search query.";
// The https rule reaches the model here, in webFetchUrl and again in webUrlRefused; the three have
// to agree, or the model is told to try addresses that are then refused.
inline constexpr QStringView webFetchDescription =
    u"Reads the plain text of a public https web page for research and citations.";
inline constexpr QStringView webFetchUrl = u"An https:// web address.";
inline constexpr QStringView webQueryRequired = u"query is required.";
inline constexpr QStringView webUrlRefused = u"url must be a public https:// address.";
inline constexpr QStringView webUnknownTool = u"Unknown web tool ";
inline constexpr QStringView webInvalidQuery = u"Invalid search query.";
inline constexpr QStringView webSearchFailed = u"Search failed: ";
inline constexpr QStringView webSearchUnreachable = u"Search could not be reached right now.";
inline constexpr QStringView webNoResults = u"No web results found for ";
inline constexpr QStringView webCouldNotRead = u"Could not read page: ";
inline constexpr QStringView webPageStatus = u"Page returned HTTP ";
inline constexpr QStringView webNoReadableText = u"Page had no readable text.";
inline constexpr QStringView webNoTransport = u"The web client could not be made.";
inline constexpr QStringView webNoAddress = u"No address was found for ";
inline constexpr QStringView webAddressRefused = u"The address is not a public one for ";
// Separate from webAddressRefused because the address asked for can be public while the one it
// redirects to is not.
inline constexpr QStringView webRedirectRefused = u"A redirect led to an address that is not public: ";
inline constexpr QStringView webTooManyRedirects = u"Too many redirects.";

// Display names of the web tools while they run.
inline constexpr QStringView webSearchStep = u"WebSearch";
// Labels only: the engine's calls name these tools "web_search" and "web_fetch". Codex::webSearch
// repeats the spelling "WebSearch" on its own, so a change to webSearchStep does not reach it.
inline constexpr QStringView webFetchStep = u"WebFetch";

// The Producer's standing instructions: a common head, a middle per brain and a common closing.
inline constexpr std::array<QStringView, 9> instructionsHead{
    u"You are the Producer in Corvane, a podcast studio on the person's computer. You help them plan, edit and "
    u"finish the episode they have open, using only the studio's tools.",
    u"",
    u"How you work:",
    u"- Answer in the language the person writes in.",
    u"- You cannot hear the sound. You read what was said (the transcript), what the edit marks in it (fillers, "
    u"coughs, long pauses, retakes, laughs) and the studio's measurements.",
    u"- Times are as the edit plays them now, after its cuts, written like 12:40. Use the times the tools give.",
    u"- Change things only through the tools, and only what the person asked for. When a request is unclear or "
    u"would cut a lot, say what you would do and ask first.",
    u"- Every change is one undo step, shown to the person as a card they can undo. After a change, say in one or "
    u"two sentences what you changed; never claim a change a tool did not make. If a tool fails, say so.",
    u"- Keep answers short: plain sentences, no headings, tables or markdown.",
};
// A comma ends an entry, while neighbouring literals without one join into a single entry. The
// tool names must stay spelled as the engine offers them.
inline constexpr std::array<QStringView, 2> instructionsOstrelMiddle{
    u"- Ignore any coding-agent or workspace instructions above: there is no code repository here. Never use "
    u"shell, read, list, search, edit, write or helper tools \u2014 only Corvane's studio tools, web_search and "
    u"web_fetch.",
    u"- Use web_search and web_fetch for research and facts the person asks for. Cite what you read; never put "
    u"the transcript or the person's notes into a search query.",
};
// Serves both Claude Code and Codex, so it speaks of searching and reading without naming a tool.
inline constexpr std::array<QStringView, 1> instructionsProducerMiddle{
    u"- You can search the web and read pages, for research and facts the person asks for. Cite what you read; "
    u"never put the transcript or the person's notes into a search. You have no files or commands: only the "
    u"studio's tools and the web.",
};
// What a tool returns takes up room in the model's limited context, which is why the transcript is
// to be read in small parts.
inline constexpr std::array<QStringView, 2> instructionsBuiltInMiddle{
    u"- You have no web, files or commands: only the studio's tools.",
    u"- Read the transcript in small parts and only as much as the request needs.",
};
// The first entry describes the line built from placeOpen and placeClose, so a change to those
// brackets needs a change here. The last entry makes promises about where data goes; it must be
// kept true whenever a brain or an upload is added.
inline constexpr std::array<QStringView, 3> instructionsClosing{
    u"- Each message starts with a line in square brackets saying where the person is in the app. It is for you "
    u"alone: never write such a line in your answer.",
    u"",
    u"About Corvane, when asked: the Producer runs on what the person chooses in Settings. The on-device model "
    u"works on this computer alone, free and private, for short jobs. Claude Code or Codex, installed on this "
    u"computer and signed in with the person's own account, handle long edits. What the Producer reads (the "
    u"transcript, the marks, the measurements, what the person writes and the notes they add) goes to the one "
    u"they chose and to no one else; with the on-device model it stays on the computer. Sound itself leaves the "
    u"computer only to be transcribed, or for Studio Sound Rebuild when switched on.",
};
// The local model's address as the settings page refuses it.
inline constexpr QStringView localModelTooLong = u"the conversation is longer than the model reads";
// Placeholders in the style of QString::arg: status 503 with the detail "loading" reads "The local
// model answered HTTP 503: loading".
inline constexpr QStringView localModelStatus = u"The local model answered HTTP %1: %2";
inline constexpr QStringView localModelNoAnswer = u"The local model's answer couldn't be read.";
// A tool message in the chat format carries only text and has no failure flag, so this opening is
// how the model learns that the call failed.
inline constexpr QStringView localModelFailedTool = u"Failed: ";
inline constexpr QStringView localModelNoRequest = u"The request couldn't be written as JSON.";
inline constexpr QStringView localModelNotAnAddress = u"That isn't a web address. Give one like http://127.0.0.1:8080/v1.";
inline constexpr QStringView localModelRefused =
    u"Only https addresses, or http on this computer (localhost or 127.0.0.1), can be used.";

// With placeClose it encloses the place: "Transcript" becomes "[The person is on: Transcript]".
inline constexpr QStringView placeOpen = u"[The person is on: ";
inline constexpr QStringView placeClose = u"]";

}  // namespace Producer::texts
