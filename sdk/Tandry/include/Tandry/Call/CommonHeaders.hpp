#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// The SDK's version and the client identifier every request carries as "X-Tandry-SDK".
inline constexpr std::string_view sdkVersion = "0.20.0";
inline constexpr std::string_view clientIdentifier = "tandry-cpp/0.20.0";

// "X-Tandry-SDK", and "Accept-Language" with the first five tags weighted 1, 0.9 ... 0.6 when the
// list is not empty. No list means the system's preferred languages.
std::map<std::string, std::string> commonHeaders(const std::optional<std::vector<std::string>>& languages);

// The user's preferred languages as BCP 47 tags, from LANGUAGE (a colon-separated list), else the
// first of LC_ALL, LC_MESSAGES and LANG; the C and POSIX locales name no language.
std::vector<std::string> systemLanguages();
// The same from given variable values (absent or empty when unset), for tests and the probe.
std::vector<std::string> languagesFrom(std::string_view language, std::string_view lcAll, std::string_view lcMessages,
                                       std::string_view lang);
// A POSIX locale name ("pt_BR.UTF-8@euro") as a BCP 47 tag ("pt-BR"); empty for C and POSIX.
std::string languageTag(std::string_view posixLocale);

}  // namespace Tandry
