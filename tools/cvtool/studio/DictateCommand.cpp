// cvtool dictate: a finished audio file into text or timed words with the machine's recogniser;
// --prepare tells which locale a language dictates as.
#include <cstdio>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "../CvtoolTexts.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/EngineNote.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"
#include "StudioAudio/models/Store.hpp"

namespace dictate_command {
namespace {

int usage() {
  std::fputs(
      "usage: cvtool dictate FILE [--language CODE] [--words] [--model MODEL]\n"
      "       cvtool dictate --prepare CODE [--model MODEL]\n"
      "  Prints the file's text, or its words with their 48 kHz frames as JSON lines; nothing (status 1,\n"
      "  the reason on standard error) when the language cannot be dictated or the file cannot be read.\n"
      "  Where the engine fails on a part, what it heard before that part is printed and the part named\n"
      "  on standard error (status 1). MODEL: an installed Whisper model's id or a model file, or\n"
      "  \"built-in\"; without it, the best installed Whisper model hears, and where none hears the\n"
      "  language the built-in recogniser does, which standard error says.\n",
      stderr);
  return 2;
}

// Nothing dictated: standard output, where the words go, stays empty; the reason is said apart.
int none(const std::string& why) {
  std::fprintf(stderr, "cvtool dictate: %s\n", why.c_str());
  return 1;
}

// Where no model was named and no Whisper model hears the language, the built-in recogniser
// hears it: said, with the installed models that were passed over because they are damaged.
void sayBuiltIn(const std::string& language) {
  std::string said = "no Whisper model here hears \"" + language +
                     "\", so the built-in recogniser heard it: its words are rough and English only";
  for (const auto& id : StudioAudio::Models::Store::user().damaged())
    said += "; " + id + " was passed over: its file changed since it was installed (download it again)";
  std::fprintf(stderr, "cvtool dictate: %s.\n", said.c_str());
}

int run(std::span<const std::string> args) {
  std::string file, language = "en", model, prepare;
  bool timed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prepare" && i + 1 < args.size()) {
      prepare = args[++i];
    } else if (args[i] == "--model" && i + 1 < args.size()) {
      model = args[++i];
    } else if (args[i] == "--language" && i + 1 < args.size()) {
      language = args[++i];
    } else if (args[i] == "--words") {
      timed = true;
    } else if (file.empty() && !args[i].starts_with("--")) {
      file = args[i];
    } else {
      return usage();
    }
  }
  if (!prepare.empty()) language = prepare;
  // whisper.cpp aborts on some of its assertions: the person learns at least which part it was.
  StudioAudio::EngineNote::sayOnAbort(cvtool::texts::engineFailedFrom, cvtool::texts::engineFailedTo,
                                      cvtool::texts::engineFailedEnd);
  auto chosen = StudioAudio::chooseSpeech(language, model);
  if (!chosen) return none(chosen.error());
  const StudioAudio::Speech& speech = *chosen->speech;
  if (!prepare.empty()) {
    auto locale = StudioAudio::Dictation::prepare(prepare, speech);
    if (!locale) return none("\"" + prepare + "\" cannot be dictated here.");
    std::puts(locale->c_str());
    return 0;
  }
  if (file.empty()) return usage();
  const std::string unheard = "the file could not be read, or \"" + language + "\" cannot be dictated here.";
  if (model.empty() && !chosen->whisper) sayBuiltIn(language);
  // Where the engine fails on a part, what it heard before that part is printed and the part named.
  const auto failedOn = [](const std::optional<StudioAudio::Dictation::Unheard>& unheard) {
    if (!unheard) return 0;
    std::fprintf(stderr, "cvtool dictate: %s\n", unheard->sentence(cvtool::texts::theRecording).c_str());
    return 1;
  };
  if (!timed) {
    auto heard = StudioAudio::Dictation::finals(file, language, false, speech);
    if (!heard) return none(unheard);
    std::puts(StudioAudio::Dictation::plainText(heard->finals).c_str());
    return failedOn(heard->unheard);
  }
  auto heard = StudioAudio::Dictation::heardWords(file, language, speech);
  if (!heard) return none(unheard);
  for (const auto& word : heard->words) std::puts(word.toJson().dump().c_str());
  return failedOn(heard->unheard);
}

CommandRegistration reg{Command{"dictate", "dictate FILE [--language CODE] [--words] [--model MODEL]\ndictate --prepare CODE [--model MODEL]", &run}};

}  // namespace
}  // namespace dictate_command
