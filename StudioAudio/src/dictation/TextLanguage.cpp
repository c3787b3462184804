// The language of a written text, by CLD2 (through its module's table, loaded on the first call).
#include "Cld2Functions.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

#include "StudioAudio/dictation/Dictation.hpp"

namespace StudioAudio::Dictation {

std::optional<std::string> language(std::string_view text) {
  const cv::cld2::Functions& cld2 = cv::cld2::functions();
  int length = int(std::min<std::size_t>(text.size(), INT_MAX));
  bool reliable = false;
  int valid = 0;
  cld2.DetectLanguageCheckUTF8(text.data(), length, true, &reliable, &valid);
  // Text after a broken UTF-8 sequence is left out rather than losing the answer.
  CLD2::Language top[3];
  int percent[3] = {};
  int letters = 0;
  CLD2::Language found = cld2.DetectLanguageSummary(text.data(), valid, true, top, percent, &letters, &reliable);
  // When it found no language in the text (no letters, or too few), CLD2 still answers its
  // default language; only a language found in the text counts.
  if (letters == 0 || top[0] != found) return std::nullopt;
  if (found == CLD2::UNKNOWN_LANGUAGE || found == CLD2::TG_UNKNOWN_LANGUAGE) return std::nullopt;
  const char* code = cld2.LanguageCode(found);
  if (code == nullptr || *code == '\0') return std::nullopt;
  // CLD2 still names a few languages by their withdrawn ISO 639 codes.
  if (std::strcmp(code, "iw") == 0) return "he";
  if (std::strcmp(code, "jw") == 0) return "jv";
  return std::string(code);
}

}  // namespace StudioAudio::Dictation
