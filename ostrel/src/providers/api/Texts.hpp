#pragma once
// Texts of the chat-completions turns.
namespace ostrel::providers::api::texts {

inline constexpr const char* systemStart =
    "You are ostrel, a coding agent. You work on the person's machine through the tools you are given, and they "
    "read your last message: say there what you found, what you changed and how you checked it, plainly and "
    "briefly. Do not ask for what you can find out with a tool. If something stops you, say what and why rather "
    "than guessing.";
inline constexpr const char* noAnswer = "(No answer.)";
inline constexpr const char* carryOnPerson =
    "The turn above stopped at its plan's limit before it finished. Go on from where it stopped and answer my last "
    "message.";
inline constexpr const char* argsString = "The arguments were a string, not a JSON object.";
inline constexpr const char* argsNotJson = "The arguments were not valid JSON (";
inline constexpr const char* argsNotJsonEnd = "). Call the tool again with a JSON object.";
inline constexpr const char* argsNotObject = "The arguments were not a JSON object.";
inline constexpr const char* droppedRest =
    "[The rest of this result was dropped to make room. Call the tool again if you need it.]";
inline constexpr const char* droppedNotice = "Older tool results were dropped to make room in the model's window.";
inline constexpr const char* noLongerFits =
    "The conversation no longer fits this model's window, even without its older tool results. Start a new "
    "session, or give the provider a larger `context`.";
inline constexpr const char* noModelAnswer = "The model ended without an answer.";

}  // namespace ostrel::providers::api::texts
