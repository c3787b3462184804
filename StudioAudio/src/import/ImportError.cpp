/*
 * Turns an import error into its message by kind, led by the path for one outside the package; an
 * unlisted kind gets the audioIo text.
 */
#include "StudioAudio/import/ImportError.hpp"

#include "StudioAudio/StudioAudioTexts.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace StudioAudio {

std::string ImportError::description() const {
  switch (kind) {
    case Kind::audio:
      return std::string(Texts::words(audio));
    case Kind::files:
      return files.message();
    case Kind::cancelled:
      return std::string(Texts::cancelled);
    case Kind::outside:
      return path + std::string(VezuveVor::ruleTexts::outsidePackage);
  }
  return std::string(Texts::audioIo);
}

}  // namespace StudioAudio
