#pragma once
#include <filesystem>

#include "StudioAudio/dictation/Speech.hpp"

namespace StudioAudio {

// Speech recognition with pocketsphinx and its installed US English model (Debian's
// pocketsphinx-en-us): every English identifier dictates as "en-US"; no other language is
// supported. Utterances are cut at pauses (and at most every minute), so memory stays bounded
// however long the audio is.
class PocketSphinxSpeech final : public Speech {
 public:
  // The folder holding the model's "en-us" acoustic folder, "en-us.lm.bin" and "cmudict-en-us.dict".
  static constexpr const char* installedModel = "/usr/share/pocketsphinx/model/en-us";

  explicit PocketSphinxSpeech(std::filesystem::path model = installedModel);

  std::optional<std::string> supportedLocale(std::string_view language) const override;
  bool installed(std::string_view locale) const override;
  std::unique_ptr<Transcriber> transcriber(std::string_view locale, Transcriber::Options options) const override;

 private:
  std::filesystem::path model_;
};

}  // namespace StudioAudio
