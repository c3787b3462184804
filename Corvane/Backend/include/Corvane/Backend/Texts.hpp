#pragma once

#include <string_view>

// Every text of the generated backend client's own.
namespace Corvane::Backend::Texts {

// Before the reason the SDK gives for refusing the client document compiled into the application.
inline constexpr std::string_view environmentStopped = "tandry/environments/main: ";

// The route catalogue's refusals, made before anything is sent.
inline constexpr std::string_view takesParameters = "the operation takes ";
inline constexpr std::string_view pathParameters = " path parameter(s)";
inline constexpr std::string_view notACase = " is not one of the texts of ";

}  // namespace Corvane::Backend::Texts
