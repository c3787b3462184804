#pragma once

#include <string_view>

// The sentences and sentence parts of the SDK's messages, in one place. Every message begins with
// the operation's name; these are the pieces that follow it.
namespace Tandry::Texts {

inline constexpr std::string_view cannotBe = " cannot be ";
inline constexpr std::string_view empty = "empty";
inline constexpr std::string_view serverAnswered = ": the server answered ";
inline constexpr std::string_view notDeclared = ", which its contract does not declare; the request may have taken effect";
inline constexpr std::string_view notTheAnswer = "the answer is not the ";
inline constexpr std::string_view itsContractDeclares = " its contract declares: ";
inline constexpr std::string_view request = " (request ";

}  // namespace Tandry::Texts
