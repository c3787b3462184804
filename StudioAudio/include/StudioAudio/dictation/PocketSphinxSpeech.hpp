#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>

#include "StudioAudio/dictation/Speech.hpp"

namespace StudioAudio {

// Speech recognition with pocketsphinx and its installed US English model (Debian's
// pocketsphinx-en-us): every English identifier dictates as "en-US"; no other language is
// supported. Utterances are cut at pauses (and at most every minute), so memory stays bounded
// however long the audio is. Each transcriber has a decoder of its own (about 80 MB of model,
// dictionary and search, the dictionary given only the words the model knows); while the speech
// is held, the decoder of a transcriber that ended stays loaded for the next one, given back the
// state it was loaded in.
class PocketSphinxSpeech final : public Speech {
 public:
  // The folder holding the model's "en-us" acoustic folder, "en-us.lm.bin" and "cmudict-en-us.dict".
  static constexpr const char* installedModel = "/usr/share/pocketsphinx/model/en-us";

  explicit PocketSphinxSpeech(std::filesystem::path model = installedModel);
  ~PocketSphinxSpeech() override;
  PocketSphinxSpeech(const PocketSphinxSpeech&) = delete;
  PocketSphinxSpeech& operator=(const PocketSphinxSpeech&) = delete;

  std::optional<std::string> supportedLocale(std::string_view language) const override;
  bool installed(std::string_view locale) const override;
  std::unique_ptr<Transcriber> transcriber(std::string_view locale, Transcriber::Options options) const override;
  // One decoder at most is kept; the last hold to go frees it, on the thread that lets it go.
  std::shared_ptr<const void> hold() const override;
  // The decoders loaded so far (for checks).
  std::size_t loads() const;

  struct Kept;

 private:
  std::filesystem::path model_;
  std::shared_ptr<Kept> kept_;
};

}  // namespace StudioAudio
