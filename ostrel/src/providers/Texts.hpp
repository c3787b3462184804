/*
 * Holds fixed strings as inline constants, so that many sources can include them and share one
 * definition. Many are fragments to be joined with values known at run time, so a space, colon or
 * full stop at either edge is part of the text and must survive an edit.
 */
#pragma once
// Texts that every agent receives, and the providers' sentences for people.
namespace ostrel::providers::texts {

// Ends in a space because the folder's path comes next; notesStartEnd then opens with the full
// stop that closes the sentence, as in "in the folder /home/a. Read the code".
inline constexpr const char* notesStart = "You are working through ostrel, in the folder ";
inline constexpr const char* notesStartEnd =
    ". Read the code before you change it, keep a change as small as the task, and run the project's tests "
    "after a change when it has any.";
// The leading space separates this from the sentence before it; the other added notes start the
// same way.
inline constexpr const char* notesReplaced =
    " Everything you do here goes through the ostrel tools: read, list and search to look, edit and write to "
    "change files, shell to run a command. Your usual file and shell tools are not available in this session; "
    "do not look for them.";
// Contradicts notesNotHelper, which offers the helper tool, so one agent should receive one of the
// two.
inline constexpr const char* notesHelper =
    " You are a helper: another agent handed you one task. Do it yourself with the tools you have, then report "
    "what you found or changed, plainly and in full, because your report is all it will see. You cannot hand "
    "work on.";
inline constexpr const char* notesNotHelper =
    " When a bounded piece of work stands by itself, the helper tool hands it to another agent that reports "
    "back; say in the task everything it needs, since it sees nothing of this conversation.";
// Ends in a colon: the person's message has to follow it.
inline constexpr const char* carryOn =
    "The agent before you stopped at its plan's limit before it finished answering the person's last message. "
    "Go on from where it stopped (the files are as it left them) and answer that message:";

// Claude Code.
inline constexpr const char* claudeMissing = "Claude Code is not installed on this machine.";
inline constexpr const char* claudeNoVersion = "Claude Code did not say its version.";
inline constexpr const char* claudeNoSignIn = "Claude Code did not say whether it is signed in.";
inline constexpr const char* claudeNotSignedIn = "Claude Code is not signed in: run `claude` once and sign in.";
inline constexpr const char* claudePlan = "Claude plan";
inline constexpr const char* claudeOwnSignIn = "Claude Code's own sign-in";
// Needs a reason after it, like the other texts that end in a colon and a space.
inline constexpr const char* claudeCouldNotStart = "Claude Code could not start: ";
inline constexpr const char* claudeAtLimit = "Your Claude plan is at its limit.";
inline constexpr const char* claudeStopped = "Claude Code stopped: ";
// Lower case and without a full stop, so that it reads on after a prefix: "Claude Code stopped: it
// ended without an answer".
inline constexpr const char* noAnswer = "it ended without an answer";

}  // namespace ostrel::providers::texts

namespace ostrel::providers::texts {

// Codex.
inline constexpr const char* codexMissing = "Codex is not installed on this machine.";
inline constexpr const char* codexNoVersion = "Codex did not say its version.";
inline constexpr const char* codexNoSignIn = "Codex did not say whether it is signed in.";
inline constexpr const char* codexNotSignedIn = "Codex is not signed in: run `codex login` once.";
inline constexpr const char* codexPlan = "ChatGPT plan";
inline constexpr const char* codexOwnSignIn = "Codex's own sign-in";
inline constexpr const char* codexCouldNotStart = "Codex could not start: ";
inline constexpr const char* codexStopped = "Codex stopped: ";
// Just the opening words of a sentence, unlike claudeAtLimit, which is complete.
inline constexpr const char* codexLimitStart = "You've hit your usage limit";

}  // namespace ostrel::providers::texts
