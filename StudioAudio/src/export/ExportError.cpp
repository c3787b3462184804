/*
 * Puts an export failure into words for the user, and adds the file's path to failures that came
 * from writing.
 */
#include "StudioAudio/export/ExportError.hpp"

#include <cstdio>

#include "StudioAudio/StudioAudioTexts.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace StudioAudio {

std::string ExportError::description() const {
  // snprintf cuts off what does not fit, so a long source id shortens the message instead of
  // overrunning the buffer.
  char text[160];
  switch (kind) {
    case Kind::missingSource:
      std::snprintf(text, sizeof text, Texts::sourceMissing.data(), source.value.c_str());
      return text;
    case Kind::outside:
      return path + std::string(VezuveVor::ruleTexts::outsidePackage);
    case Kind::audio:
      if (isUnwritable()) return path + std::string(Texts::fileUnwritable);
      return std::string(Texts::words(audio));
    case Kind::targetMissed:
      std::snprintf(text, sizeof text, Texts::targetMissed.data(), integrated, truePeak);
      return text;
    case Kind::nothingToExport:
      return std::string(Texts::nothingToExport);
    case Kind::unreadable:
      return std::string(Texts::sourceUnreadable);
    case Kind::cancelled:
      return std::string(Texts::cancelled);
  }
  // Reached only when kind holds none of the listed values.
  return std::string(Texts::audioIo);
}

// Errors of other kinds come back unchanged, so a caller can apply this to any failure.
ExportError ExportError::naming(const std::filesystem::path& file) const {
  if (!isUnwritable()) return *this;
  return unwritable(file.string());
}

}  // namespace StudioAudio
