// cvtool hear: follows a growing take file with live dictation and prints each list of heard words
// as a JSON line. --script plays a recogniser script instead of listening.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"

namespace hear_command {
namespace {

constexpr const char* usageText =
    "usage: cvtool hear TAKE [--language CODE] [--model MODEL] [--script FILE] [--lists N] [--seconds S]\n"
    "  MODEL: an installed Whisper model's id or a model file, or \"built-in\" (the default).\n"
    "  Stops after N lists or S seconds (default 10). A script is JSON: {\"rate\": 48000, \"results\":\n"
    "  [{\"after\": SAMPLES, \"final\": BOOL, \"text\": TEXT, \"start\": SECONDS, \"duration\": SECONDS}...]};\n"
    "  each result comes once the recogniser was given SAMPLES samples. With a script, the block sizes\n"
    "  the recogniser was given are printed last, as {\"fed\": [...]}.\n";

int usage() {
  std::fputs(usageText, stderr);
  return 2;
}

std::optional<long> number(const std::string& text) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<StudioAudio::ScriptedSpeech> readScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto json = nlohmann::json::parse(bytes.str(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  StudioAudio::ScriptedSpeech speech;
  speech.locales = {{"en", "en-US"}, {"en-US", "en-US"}};
  if (auto rate = json.find("rate"); rate != json.end()) {
    if (!rate->is_number_integer()) return std::nullopt;
    speech.rate = rate->get<int>();
  }
  if (!json.contains("results") || !json["results"].is_array()) return std::nullopt;
  for (const auto& line : json["results"]) {
    if (!line.is_object() || !line.value("text", nlohmann::json()).is_string()) return std::nullopt;
    StudioAudio::ScriptedSpeech::Line entry;
    entry.after = line.value("after", std::int64_t{0});
    entry.result.isFinal = line.value("final", false);
    entry.result.start = line.value("start", 0.0);
    entry.result.duration = line.value("duration", 0.0);
    entry.result.runs.push_back({line["text"].get<std::string>(), false, 0, 0});
    speech.script.push_back(std::move(entry));
  }
  return speech;
}

int run(std::span<const std::string> args) {
  std::string take, language = "en", script, model{StudioAudio::builtInSpeech};
  long lists = -1, seconds = 10;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool more = i + 1 < args.size();
    if (args[i] == "--language" && more) {
      language = args[++i];
    } else if (args[i] == "--model" && more) {
      model = args[++i];
    } else if (args[i] == "--script" && more) {
      script = args[++i];
    } else if (args[i] == "--lists" && more) {
      auto n = number(args[++i]);
      if (!n) return usage();
      lists = *n;
    } else if (args[i] == "--seconds" && more) {
      auto n = number(args[++i]);
      if (!n) return usage();
      seconds = *n;
    } else if (take.empty() && !args[i].starts_with("--")) {
      take = args[i];
    } else {
      return usage();
    }
  }
  if (take.empty()) return usage();
  std::optional<StudioAudio::ScriptedSpeech> scripted;
  std::shared_ptr<const StudioAudio::Speech> chosen;
  if (!script.empty()) {
    scripted = readScript(script);
    if (!scripted) {
      std::fprintf(stderr, "cvtool hear: %s is no recogniser script\n", script.c_str());
      return 1;
    }
  } else {
    auto choice = StudioAudio::chooseSpeech(language, model);
    if (!choice) {
      std::fprintf(stderr, "cvtool hear: %s\n", choice.error().c_str());
      std::puts("none");
      return 1;
    }
    chosen = choice->speech;
    auto locale = StudioAudio::Dictation::prepare(language, *chosen);
    if (!locale) {
      std::puts("none");
      return 1;
    }
    language = *locale;
  }
  const StudioAudio::Speech& speech = scripted ? static_cast<const StudioAudio::Speech&>(*scripted) : *chosen;
  {
    auto hearing = StudioAudio::Dictation::hear(take, scripted ? "en-US" : language, speech);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (long got = 0; lists < 0 || got < lists; ++got) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      auto words = hearing->next(left);
      if (!words) break;
      nlohmann::json line = nlohmann::json::array();
      for (const auto& word : *words) line.push_back({{"text", word.text}, {"at", word.at}});
      std::puts(line.dump().c_str());
      std::fflush(stdout);
    }
  }
  if (scripted) {
    std::lock_guard held(scripted->fed->lock);
    std::puts(nlohmann::json{{"fed", scripted->fed->blocks}}.dump().c_str());
  }
  return 0;
}

CommandRegistration reg{Command{"hear", "hear TAKE [--language CODE] [--model MODEL] [--script FILE] [--lists N] [--seconds S]", &run}};

}  // namespace
}  // namespace hear_command
