#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "StudioAudio/dictation/Speech.hpp"

struct cvw_model;

namespace StudioAudio {

// Speech recognition with Whisper (whisper.cpp) and one model file in the engine's own format:
// punctuation and capitals, word times brought to the edges of the voice, spoken fillers kept
// where the model hears them.
// An English model dictates every English identifier as "en"; a multilingual model dictates each
// language Whisper knows as its code ("pt" for "pt-BR"). The model is loaded once and shared by
// every transcriber made from it, each decoding on a thread of the caller's.
class WhisperSpeech final : public Speech {
 public:
  struct Settings {
    int threads = 0;  // 0: one a core, at most eight
    // The model's kind as whisper.cpp names it ("base.en"), whose alignment heads give the word
    // times, where the caller has verified the file (the store does); empty for a verified model
    // heard without them. None: the file is checked by `WhisperFormat::check` first and refused with
    // its sentence, so the engine never reads a file nobody checked.
    std::optional<std::string> kind;
  };

  // The model of a file, or a sentence saying why it cannot be used.
  static std::expected<std::shared_ptr<const WhisperSpeech>, std::string> open(const std::filesystem::path& model,
                                                                             Settings settings);
  static std::expected<std::shared_ptr<const WhisperSpeech>, std::string> open(const std::filesystem::path& model) {
    return open(model, Settings{});
  }
  ~WhisperSpeech() override;
  WhisperSpeech(const WhisperSpeech&) = delete;
  WhisperSpeech& operator=(const WhisperSpeech&) = delete;

  std::optional<std::string> supportedLocale(std::string_view language) const override;
  bool installed(std::string_view locale) const override;
  std::unique_ptr<Transcriber> transcriber(std::string_view locale, Transcriber::Options options) const override;
  // Pieces of 20 to 26 s, each heard on into the next one's voice to 29.5 s: the model heard German
  // better with its 30 s window full of speech (word error 0.317 over twelve readings heard four
  // times each, against about 0.34 with pieces of 22 to 28 s heard to their laps), and English as
  // well. Any pause of 0.4 s is wide enough to cut in, since the laps into the neighbours' voice
  // are muted.
  PieceLengths pieceLengths() const override { return {20 * 48000, 26 * 48000, 48000 * 2 / 5, 48000 * 59 / 2}; }
  // Two, sharing the threads: the engine's threads wait on each other between its many small
  // steps, so on two cores two pieces heard with a thread each took 0.73 of the time of one piece
  // at a time with both. Each piece heard holds a decoding state of its own: with the default
  // model the process's peak was about 115 MB higher.
  int piecesAtOnce() const override { return settings_.threads >= 2 ? 2 : 1; }

 private:
  WhisperSpeech(cvw_model* model, Settings settings);

  cvw_model* model_;
  Settings settings_;
  bool multilingual_ = false;
};

}  // namespace StudioAudio
