#pragma once
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "StudioAudio/dictation/Speech.hpp"
#include "StudioAudio/models/Store.hpp"

namespace StudioAudio {

// The recogniser that hears a language: a model named by the caller, or else the best installed
// Whisper model that serves the language, or else the built-in recogniser.
struct SpeechChoice {
  std::shared_ptr<const Speech> speech;  // never null
  std::string name;                      // the model's id or file name, or "built-in"
  bool whisper = false;                  // a Whisper model rather than the built-in recogniser
};

// The name that asks for the built-in recogniser.
inline constexpr std::string_view builtInSpeech = "built-in";

// `model`: empty for the best installed in `store` (Models::Catalog::best), `builtInSpeech`, an
// installed model's id or a model file's path. A named model that is missing or unusable is a
// sentence saying so; a loaded model is kept while anyone holds it, so a second choice of it
// costs nothing.
std::expected<SpeechChoice, std::string> chooseSpeech(std::string_view language, std::string_view model,
                                                      const Models::Store& store);
inline std::expected<SpeechChoice, std::string> chooseSpeech(std::string_view language, std::string_view model = {}) {
  return chooseSpeech(language, model, Models::Store::user());
}

// While the returned hold lives, the Whisper model chosen last (by `chooseSpeech`, here or before
// the hold while it is still loaded) stays loaded when nobody else holds it, so that the next
// choice of it does not read and load it again. The last hold to go lets it go, on the thread
// that lets the hold go.
std::shared_ptr<const void> keepChosen();

// Whether some recogniser here hears a language, without loading any model (cheap enough for a
// view to ask).
bool canHear(std::string_view language, const Models::Store& store);
// Whether an installed Whisper model hears a language (the built-in recogniser left out), as cheaply.
bool whisperHears(std::string_view language, const Models::Store& store);

}  // namespace StudioAudio
