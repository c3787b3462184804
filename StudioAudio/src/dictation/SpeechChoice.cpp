#include "StudioAudio/dictation/SpeechChoice.hpp"

#include <filesystem>
#include <map>
#include <mutex>

#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/WhisperSpeech.hpp"

namespace StudioAudio {
namespace speech_choice {

std::shared_ptr<const Speech> builtIn() { return {std::shared_ptr<const Speech>{}, &Speech::system()}; }

// Loaded models by file, shared while anyone holds one.
std::expected<std::shared_ptr<const Speech>, std::string> loaded(const std::filesystem::path& file) {
  static std::mutex lock;
  static std::map<std::filesystem::path, std::weak_ptr<const Speech>> models;
  std::lock_guard held(lock);
  if (auto alive = models[file].lock()) return alive;
  auto opened = WhisperSpeech::open(file);
  if (!opened) return std::unexpected(opened.error());
  std::shared_ptr<const Speech> speech = *opened;
  models[file] = speech;
  return speech;
}

}  // namespace speech_choice

using speech_choice::builtIn;
using speech_choice::loaded;

std::expected<SpeechChoice, std::string> chooseSpeech(std::string_view language, std::string_view model) {
  if (model == builtInSpeech) return SpeechChoice{builtIn(), std::string(builtInSpeech)};
  if (model.empty()) return SpeechChoice{builtIn(), std::string(builtInSpeech)};
  const std::filesystem::path file{std::string(model)};
  auto speech = loaded(file);
  if (!speech) return std::unexpected(speech.error());
  if (!(*speech)->supportedLocale(language))
    return std::unexpected("The model " + file.filename().string() + " does not hear this language.");
  return SpeechChoice{*speech, file.filename().string()};
}

}  // namespace StudioAudio

namespace StudioAudio {

bool canHear(std::string_view language) { return Dictation::prepare(language, Speech::system()).has_value(); }

}  // namespace StudioAudio
