/*
 * Keeps the wording of notes, rehearsal results and change cards in one place, as constants that
 * the code building those texts joins with names and numbers. Many are fragments and not
 * sentences: they carry their own spaces, quotes and full stops, and the joining code mostly adds
 * none. Changing a leading space or a closing mark here therefore changes how the finished text
 * fits together. Stored records hold names and values instead of these texts, so rewording one
 * also changes how older entries read.
 */
#pragma once

#include <string_view>

// Texts of the Producer's records that people read: brain names, notes, rehearsal results and
// the change cards. UTF-8; "·" is U+00B7, "−" U+2212, quotes U+201C and U+201D.
namespace Corvane::RecordTexts {

// Brains.
inline constexpr std::string_view builtInName = "Built-in model";
// Claude Code, Codex and the Hosted Producer are also spelled out inside some of the notes below,
// such as `needsWeb` and `rewriteNeedsAgent`, so a new name has to be changed there too.
inline constexpr std::string_view claudeCodeName = "Claude Code";
inline constexpr std::string_view codexName = "Codex";
inline constexpr std::string_view hostedName = "Hosted Producer";
// While no brain is ready, every place that names the Producer's brain says so, and where one is
// chosen; a control that needs the Producer says so where it stands.
inline constexpr std::string_view noBrain = "Not set up";
inline constexpr std::string_view notSetUp = "Producer isn't set up";
inline constexpr std::string_view chooseBrain = "Choose a brain in Settings";
inline constexpr std::string_view chooseBrainHere = "Choose a brain on this page";
inline constexpr std::string_view needsBrain = "Needs the Producer: choose a brain in Settings";

// Notes about a brain: its name, then one of these.
inline constexpr std::string_view missingTail = " isn't on this computer anymore. Choose what powers the Producer in Settings.";
// For any brain but the hosted one, which has its own ending for the same kind of note.
inline constexpr std::string_view signedOutTail = " isn't signed in. Sign in to it in a terminal, then ask again.";
inline constexpr std::string_view limitTail = " has reached its usage limit. Try again later, or choose another in Settings.";
// Not in the table of `ProducerNote`: its `text` picks this one itself when the kind is
// `signedOut` and the brain is `hosted`.
inline constexpr std::string_view hostedSignedOutTail = " needs an account: sign in to Corvane in Settings, then ask again.";
inline constexpr std::string_view unreachableTail = " couldn't be reached. Check the connection and ask again.";
inline constexpr std::string_view failedTail = " stopped with an error. Ask again.";
// Notes on their own.
inline constexpr std::string_view notReady = "The local model isn't ready on this computer. Choose another in Settings.";
// With no local model named: what the Producer can run on, and where it is named.
inline constexpr std::string_view noLocalModel =
    "The Producer needs Claude Code or Codex installed on this computer, or a local chat server such as llama.cpp or "
    "Ollama named under Local model in Settings.";
inline constexpr std::string_view tooLong =
    "That was too much for the built-in model. Ask about a smaller part, or choose another in Settings.";
inline constexpr std::string_view stopped = "Stopped.";
inline constexpr std::string_view needsWeb =
    "Digging deeper needs Claude Code, Codex or the Hosted Producer: the built-in model can't search the web. "
    "Choose one in Settings and I'll pick up from these findings.";
// Tells the user that nothing was changed, as `rewriteUnfinished` and `sceneUnfinished` do too, so
// each fits only where the earlier work was really kept.
inline constexpr std::string_view searchUnfinished = "I couldn't finish the search. Your findings are unchanged.";
inline constexpr std::string_view scriptUnfinished = "The script didn't finish. Try again, or ask me for just the outline.";
inline constexpr std::string_view rewriteNeedsAgent =
    "Rewriting the whole script in your voice needs Claude Code, Codex or the Hosted Producer: the built-in model "
    "can't hold it all. Choose one in Settings.";
inline constexpr std::string_view rewriteUnfinished = "The rewrite didn't finish. Your script is as it was.";
inline constexpr std::string_view rehearsalNoMicrophone =
    "Rehearsing needs a microphone. Connect one, or allow Corvane in your system's sound settings.";
// For when there is no script to fall back on; `sceneUnfinished` is the one that speaks of a
// current script.
inline constexpr std::string_view sceneUnwritten = "I couldn't write the script. Ask me again.";
inline constexpr std::string_view sceneUnfinished = "I couldn't write another one. The current script is unchanged.";

// Rehearsal results.
inline constexpr std::string_view rehearsalOf = "Rehearsal \u00b7 ";           // then the part's title
// Used when the part has no title: number 3 gives "Rehearsal · Part 3".
inline constexpr std::string_view rehearsalPart = "Rehearsal \u00b7 Part ";    // then its number
inline constexpr std::string_view wordsAMinute = " words a minute";             // after the pace
inline constexpr std::string_view times = " times";                             // after the crutch's count
// Also opens the title of a changed clip, where `clipChanged` brings the closing quote.
inline constexpr std::string_view openQuote = "\u201c";
inline constexpr std::string_view closeQuote = "\u201d";
// Has a space on both sides, so the pieces it joins must bring none of their own there.
inline constexpr std::string_view dot = " \u00b7 ";
inline constexpr std::string_view minus = "\u2212";

// Processing steps.
inline constexpr std::string_view clean = "Clean";
inline constexpr std::string_view room = "Room";
inline constexpr std::string_view breaths = "Breaths";
inline constexpr std::string_view tone = "Tone";
inline constexpr std::string_view deess = "De-ess";
inline constexpr std::string_view level = "Level";
inline constexpr std::string_view compress = "Compress";
inline constexpr std::string_view loudness = "Loudness";

// Palettes.
inline constexpr std::string_view midnight = "Midnight";
// Palette names are matched to their raw values in `paletteName`; a palette without a row there is
// shown by its raw value.
inline constexpr std::string_view forest = "Forest";
inline constexpr std::string_view paper = "Paper";
inline constexpr std::string_view oxblood = "Oxblood";
inline constexpr std::string_view graphite = "Graphite";

// Change card titles: pieces around the values.
inline constexpr std::string_view cuts = " cuts";
inline constexpr std::string_view wordsCut = " words cut";
// The minus is part of the text, so the seconds after it are given as a positive number: 12 words
// and 4.5 seconds read "12 words cut · −4.5 s".
inline constexpr std::string_view shorterBy = " \u00b7 \u2212";  // then seconds
// Shared by the cut titles and `newScript`, as in "New script · 45 s".
inline constexpr std::string_view secondsUnit = " s";
inline constexpr std::string_view percent = "%";
inline constexpr std::string_view studioSoundOn = "Studio sound on \u00b7 ";
inline constexpr std::string_view studioSoundOff = "Studio sound off";
// Follows the name of a processing step, as in "Breaths off"; a step that is on gets `dot` and its
// percentage instead.
inline constexpr std::string_view off = " off";
inline constexpr std::string_view finishedAsMixed = "Finished as mixed";
inline constexpr std::string_view finishedFor = "Finished for ";
inline constexpr std::string_view lufs = " LUFS";
inline constexpr std::string_view tuned = "Studio sound tuned";
// Leaves a quote open that `closeQuote` must end after the title.
inline constexpr std::string_view renamed = "Renamed \u201c";
// Stands between the font and the palette, the font first.
inline constexpr std::string_view on = " on ";
inline constexpr std::string_view namesAdded = " names added";
inline constexpr std::string_view namesRemoved = " names removed";
inline constexpr std::string_view packageWritten = "Package written";
inline constexpr std::string_view covers = " covers";
inline constexpr std::string_view clipsRanked = " clips ranked";
// Begins with the closing quote of the clip's title, so it belongs after `openQuote` and the
// title.
inline constexpr std::string_view clipChanged = "\u201d changed";
inline constexpr std::string_view goesOutWhenMade = "Goes out when the files are made";
inline constexpr std::string_view goesOut = "Goes out ";
inline constexpr std::string_view findings = " findings";
// Comes after a number with "+" before it, added by the title code: "+2 sources".
inline constexpr std::string_view sources = " sources";
inline constexpr std::string_view partsWritten = " parts written";
// A complete title, while `partsTone` below needs a number before it.
inline constexpr std::string_view wholeScriptTone = "Whole script \u00b7 tone";
inline constexpr std::string_view partsTone = " parts \u00b7 tone";
inline constexpr std::string_view newScript = "New script \u00b7 ";

// Change card details.
inline constexpr std::string_view oneUndoStep = "One undo step.";
// Ends a list of items, hence the full stop at its start. The undo sentence is written out in each
// detail that has it, so rewording it means changing every one of them.
inline constexpr std::string_view listEnd = ". One undo step.";
inline constexpr std::string_view fillers = " fillers";
inline constexpr std::string_view longPauses = " long pauses";
inline constexpr std::string_view coughs = " coughs";
inline constexpr std::string_view retakes = " retakes";
inline constexpr std::string_view titles = " titles";
// Has no leading space, unlike its neighbours, because it is a list item without a count.
inline constexpr std::string_view showNotes = "show notes";
inline constexpr std::string_view chapters = " chapters";
inline constexpr std::string_view voicesMeasured = " voices measured. One undo step.";
inline constexpr std::string_view lookDetail = "Covers, clips and scene videos are drawn so. One undo step.";
inline constexpr std::string_view namesDetail = "Transcripts and captions write them so. One undo step.";
inline constexpr std::string_view coversDetail = "In your brand kit's colours and type, to choose from. One undo step.";
inline constexpr std::string_view clipsDetail = "The best three are picked to render. One undo step.";
inline constexpr std::string_view markedExplicit = "Marked explicit. One undo step.";
inline constexpr std::string_view markedClean = "Marked clean. One undo step.";
inline constexpr std::string_view sourcesRead = " sources read. One undo step.";
inline constexpr std::string_view cites = "Cites ";
// Closes what `cites` opens, with the number between them: "Cites 4 sources. One undo step."
inline constexpr std::string_view citedSources = " sources. One undo step.";
inline constexpr std::string_view matchedTo = "Matched to your last ";
// Follows the number after `matchedTo`: "Matched to your last 4 episodes". With no episodes,
// `noEarlierEpisodes` takes the place of both.
inline constexpr std::string_view episodes = " episodes";
inline constexpr std::string_view noEarlierEpisodes = "No earlier episodes to learn from yet: written to be said aloud";
inline constexpr std::string_view linesToRead = " lines to read. One undo step.";

}  // namespace Corvane::RecordTexts
