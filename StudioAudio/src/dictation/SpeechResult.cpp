/*
 * Joins the texts of a result's runs in order, with no separator.
 */
#include "StudioAudio/dictation/SpeechResult.hpp"

namespace StudioAudio {

std::string SpeechResult::text() const {
  std::string out;
  for (const Run& run : runs) out += run.text;
  return out;
}

}  // namespace StudioAudio
