/*
 * Supplies the line server's failure wording, partly as fragments whose leading or trailing spaces
 * join them to a name, id or reason.
 */
#pragma once
// Texts of the line server and the methods.
namespace ostrel::serve::texts {

inline constexpr const char* unreadable = "the request could not be read: ";
inline constexpr const char* notSomething = " is not something the engine does";
inline constexpr const char* engineStopped = "the engine stopped";
inline constexpr const char* noSessionOpen = "no session ";
inline constexpr const char* noSessionOpenEnd = " is open: open or resume it first";
inline constexpr const char* sessionBroke = "the session's last turn broke";
// Wire::tool adds the tool name and a full stop, so a tool "build" gives "The application did not
// answer build."
inline constexpr const char* appDidNotAnswer = "The application did not answer ";
inline constexpr const char* noThread = "the engine could not take the request: ";
inline constexpr const char* answeredUnreadable = " answered in a way ostrel could not read";

}  // namespace ostrel::serve::texts
