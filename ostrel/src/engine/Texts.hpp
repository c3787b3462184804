/*
 * Holds the wording as constants, several of them fragments joined where they are used. Their
 * leading and trailing blanks matter: a name goes straight before notReady, and the providers'
 * details go between noSubscription and noSubscriptionEnd.
 */
#pragma once
// Sentences of the engine core for people and models.
namespace ostrel::texts {

inline constexpr const char* version = "0.1.0";
inline constexpr const char* messageNeedsWords = "a message needs words";
inline constexpr const char* notReady = " is not ready";
inline constexpr const char* notAFolder = " is not a folder";
inline constexpr const char* toolNameRefused = " can't be a tool's name here";
inline constexpr const char* noSubscription = "No subscription is ready on this machine. ";
inline constexpr const char* noSubscriptionEnd = " Or name a model of an API: `model: \"openrouter/\xE2\x80\xA6\"`.";
inline constexpr const char* helperNoReport = "The helper ended without a report.";
inline constexpr const char* agentsHeading = "# The project's own instructions (its AGENTS.md)";

}  // namespace ostrel::texts
