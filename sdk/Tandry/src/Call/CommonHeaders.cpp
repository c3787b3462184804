/*
 * Builds the SDK identifier and Accept-Language headers. The languages are the caller's list or,
 * when none is given, what systemLanguages() reads from the environment. languagesFrom() settles
 * which variable counts, and languageTag() turns each POSIX locale name into a language tag,
 * giving an empty string for names that stand for no language.
 */
#include "Tandry/Call/CommonHeaders.hpp"

#include <unicode/uloc.h>

#include <cstdio>
#include <cstdlib>

namespace Tandry {

std::map<std::string, std::string> commonHeaders(const std::optional<std::vector<std::string>>& languages) {
  std::map<std::string, std::string> headers{{"X-Tandry-SDK", std::string(clientIdentifier)}};
  // Absent and empty differ: nullopt asks the system, while an empty list sends no Accept-Language
  // at all.
  const std::vector<std::string> list = languages ? *languages : systemLanguages();
  std::string accept;
  for (std::size_t i = 0; i < list.size() && i < 5; ++i) {
    if (i == 0) {
      accept = list[0];
      continue;
    }
    char weight[8];
    // The first tag has no q, which means 1. The second gets 0.9 and the fifth, the last one sent,
    // 0.6.
    std::snprintf(weight, sizeof weight, "%.1f", 1.0 - 0.1 * static_cast<double>(i));
    accept += ", " + list[i] + ";q=" + weight;
  }
  if (!list.empty()) headers["Accept-Language"] = accept;
  return headers;
}

std::string languageTag(std::string_view posixLocale) {
  // Encoding and modifier are cut off first: "de_DE.UTF-8@euro" becomes "de_DE", and ICU then
  // gives "de-DE".
  std::string name(posixLocale.substr(0, posixLocale.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return "";
  char tag[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uloc_toLanguageTag(name.c_str(), tag, sizeof tag, false, &status);
  if (U_FAILURE(status) || length <= 0 || std::string_view(tag, static_cast<std::size_t>(length)) == "und") return "";
  return std::string(tag, static_cast<std::size_t>(length));
}

std::vector<std::string> languagesFrom(std::string_view language, std::string_view lcAll, std::string_view lcMessages,
                                       std::string_view lang) {
  // The first variable that is not empty decides, even if it yields no tag: LC_ALL=C hides
  // LANG=de_DE.
  std::string_view primary = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  std::vector<std::string> tags;
  // As gettext does, LANGUAGE counts only when the locale itself is not C.
  if (!language.empty() && !languageTag(primary).empty()) {
    std::size_t start = 0;
    // For "de:fr" start goes 0, 3, 6 and the loop ends past size 5. Empty entries, as in "de::fr",
    // give no tag and are skipped.
    while (start <= language.size()) {
      std::size_t end = language.find(':', start);
      if (end == std::string_view::npos) end = language.size();
      std::string tag = languageTag(language.substr(start, end - start));
      if (!tag.empty()) tags.push_back(tag);
      start = end + 1;
    }
    if (!tags.empty()) return tags;
  }
  std::string tag = languageTag(primary);
  if (!tag.empty()) tags.push_back(tag);
  return tags;
}

std::vector<std::string> systemLanguages() {
  auto variable = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  return languagesFrom(variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

}  // namespace Tandry
