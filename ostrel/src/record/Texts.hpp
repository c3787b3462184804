/*
 * Supplies bracketed notes on how an earlier turn went, and two openings for a history told oldest
 * first: one for an agent new to the conversation, one for an agent coming back to it.
 */
#pragma once
// Texts of the session records that agents read.
namespace ostrel::record::texts {

inline constexpr const char* sameMessage = "(The same message, taken up again.)";
inline constexpr const char* endedAtLimit = "(It stopped there: its plan was at its limit.)";
inline constexpr const char* endedStopped = "(The person stopped it there.)";
inline constexpr const char* endedFailed = "(It failed there.)";
// Adjacent literals join into one string, so the space ending a piece keeps two words apart.
inline constexpr const char* handoverFresh =
    "This conversation is already under way: other agents worked on it before you. What happened so far, "
    "oldest first. Take it as the conversation you are in; the files are as those turns left them.";
inline constexpr const char* handoverSince =
    "Since your last turn in this conversation, other agents worked on it. What happened meanwhile, oldest "
    "first. Take it as part of the conversation; the files are as those turns left them.";

}  // namespace ostrel::record::texts
