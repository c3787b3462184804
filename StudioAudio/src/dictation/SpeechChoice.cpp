#include "StudioAudio/dictation/SpeechChoice.hpp"

#include <filesystem>
#include <map>
#include <mutex>

#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/WhisperSpeech.hpp"
#include "StudioAudio/models/Catalog.hpp"

namespace StudioAudio {
namespace speech_choice {

std::shared_ptr<const Speech> builtIn() { return {std::shared_ptr<const Speech>{}, &Speech::system()}; }

// Loaded models by file, shared while anyone holds one; while `keepChosen` holds are alive, the
// last one chosen is held here too.
struct Loaded {
  std::mutex lock;
  std::map<std::filesystem::path, std::weak_ptr<const Speech>> models;
  std::weak_ptr<const Speech> last;
  int holds = 0;
  std::shared_ptr<const Speech> kept;

  // Under the lock.
  void chosen(const std::shared_ptr<const Speech>& speech) {
    last = speech;
    if (holds > 0) kept = speech;
  }
};
Loaded& loadedModels() {
  static Loaded all;
  return all;
}

// Whether the engine holds a model of this file already (read whole when it was loaded).
bool held(const std::filesystem::path& file) {
  Loaded& all = loadedModels();
  std::lock_guard hold(all.lock);
  const auto found = all.models.find(file);
  return found != all.models.end() && !found->second.expired();
}

// The model of a file, loaded once; `kind` as the store knows it (empty for a model heard without
// alignment heads), or none for a file the engine's opening checks.
std::expected<std::shared_ptr<const Speech>, std::string> loaded(const std::filesystem::path& file,
                                                                 const std::optional<std::string>& kind) {
  Loaded& all = loadedModels();
  std::lock_guard hold(all.lock);
  auto& models = all.models;
  if (auto alive = models[file].lock()) {
    all.chosen(alive);
    return alive;
  }
  auto opened = WhisperSpeech::open(file, {.kind = kind});
  if (!opened) return std::unexpected(opened.error());
  std::shared_ptr<const Speech> speech = *opened;
  models[file] = speech;
  all.chosen(speech);
  return speech;
}

// The id of the installed model that hears a language best, if any.
std::optional<std::string> bestInstalled(std::string_view language, const Models::Store& store) {
  std::vector<std::string> ids;
  for (const auto& model : store.installed()) ids.push_back(model.id);
  const auto* best = Models::Catalog::best(ids, language);
  if (!best) return std::nullopt;
  return std::string(best->id);
}

}  // namespace speech_choice

std::shared_ptr<const void> keepChosen() {
  speech_choice::Loaded& all = speech_choice::loadedModels();
  {
    std::lock_guard hold(all.lock);
    if (all.holds++ == 0) all.kept = all.last.lock();
  }
  return std::shared_ptr<const void>(&all, [](const void*) {
    speech_choice::Loaded& all = speech_choice::loadedModels();
    std::shared_ptr<const Speech> freed;
    std::lock_guard hold(all.lock);
    if (--all.holds == 0) freed = std::move(all.kept);
  });
}

using speech_choice::bestInstalled;
using speech_choice::builtIn;
using speech_choice::held;
using speech_choice::loaded;

std::expected<SpeechChoice, std::string> chooseSpeech(std::string_view language, std::string_view model,
                                                      const Models::Store& store) {
  std::string name(model);
  if (name.empty()) name = bestInstalled(language, store).value_or(std::string(builtInSpeech));
  if (name == builtInSpeech) return SpeechChoice{builtIn(), std::string(builtInSpeech), false};
  // An installed model is read whole before the engine is given it: a changed byte would crash it.
  // One the engine holds already was read when it was loaded, and is not read again.
  const auto found = store.find(name);
  const auto installed = found && held(found->file)
                             ? std::expected<Models::InstalledModel, Models::ModelError>(*found)
                             : store.verified(name);
  if (!installed && installed.error().kind == Models::ModelError::Kind::damaged)
    return std::unexpected(installed.error().sentence);
  if (!installed && Models::Catalog::find(name)) return std::unexpected("The model " + name + " is not installed.");
  const std::filesystem::path file = installed ? installed->file : std::filesystem::path(name);
  std::optional<std::string> kind;
  if (installed) kind = installed->info.aligned() ? installed->info.kindText() : std::string();
  auto speech = loaded(file, kind);
  if (!speech) return std::unexpected(speech.error());
  if (!(*speech)->supportedLocale(language))
    return std::unexpected("The model " + file.filename().string() + " does not hear this language.");
  return SpeechChoice{*speech, installed ? name : file.filename().string(), true};
}

}  // namespace StudioAudio

namespace StudioAudio {

bool canHear(std::string_view language, const Models::Store& store) {
  return whisperHears(language, store) || Dictation::prepare(language, Speech::system()).has_value();
}

bool whisperHears(std::string_view language, const Models::Store& store) {
  return speech_choice::bestInstalled(language, store).has_value();
}

}  // namespace StudioAudio
