#pragma once
#include <string>
#include <string_view>

namespace StudioAudio {

// The lower-case language subtag of a locale identifier or language code: "en" for "en",
// "EN_gb", "en-US" or "en_US.UTF-8"; the three-letter code of English counts as "en".
inline std::string languageSubtag(std::string_view identifier) {
  std::string out;
  for (char c : identifier) {
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  if (out == "eng") out = "en";
  return out;
}

}  // namespace StudioAudio
