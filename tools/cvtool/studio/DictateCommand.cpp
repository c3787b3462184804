// cvtool dictate: a finished audio file into text or timed words with the machine's recogniser;
// --prepare tells which locale a language dictates as.
#include <cstdio>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "StudioAudio/dictation/Dictation.hpp"

namespace dictate_command {
namespace {

int usage() {
  std::fputs(
      "usage: cvtool dictate FILE [--language CODE] [--words]\n"
      "       cvtool dictate --prepare CODE\n"
      "  Prints the file's text, or its words with their 48 kHz frames as JSON lines; \"none\" (status 1)\n"
      "  when the language cannot be dictated or the file cannot be read.\n",
      stderr);
  return 2;
}

int none() {
  std::puts("none");
  return 1;
}

int run(std::span<const std::string> args) {
  std::string file, language = "en";
  bool timed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prepare" && i + 1 < args.size()) {
      auto locale = StudioAudio::Dictation::prepare(args[++i]);
      if (!locale) return none();
      std::puts(locale->c_str());
      return 0;
    }
    if (args[i] == "--language" && i + 1 < args.size()) {
      language = args[++i];
    } else if (args[i] == "--words") {
      timed = true;
    } else if (file.empty() && !args[i].starts_with("--")) {
      file = args[i];
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();
  if (!timed) {
    auto text = StudioAudio::Dictation::transcribe(file, language);
    if (!text) return none();
    std::puts(text->c_str());
    return 0;
  }
  auto words = StudioAudio::Dictation::words(file, language);
  if (!words) return none();
  for (const auto& word : *words) std::puts(word.toJson().dump().c_str());
  return 0;
}

CommandRegistration reg{Command{"dictate", "dictate FILE [--language CODE] [--words]\ndictate --prepare CODE", &run}};

}  // namespace
}  // namespace dictate_command
