#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "StudioAudio/dictation/Speech.hpp"

namespace StudioAudio {

// A recogniser that plays back a script instead of listening: each result is handed out once the
// transcriber has been given `after` samples in all (the rest when it finishes). It keeps the size
// of every block it was given, for checks of what the reader fed it.
class ScriptedSpeech final : public Speech {
 public:
  struct Line {
    std::int64_t after = 0;
    SpeechResult result;
  };

  // What every transcriber of this speech was given, shared with them; null keeps nothing.
  struct Fed {
    std::mutex lock;
    std::vector<std::int64_t> blocks;
    std::vector<float> samples;
    bool finished = false;
  };

  std::vector<Line> script;
  int rate = 48000;  // 0: no audio format
  std::map<std::string, std::string> locales = {{"en", "en-US"}, {"en-US", "en-US"}};
  std::set<std::string> installedLocales = {"en-US"};
  bool failAnalysis = false;
  // Analysis fails once a transcriber has been given more samples than this in all (-1: never),
  // as an engine failing on one part of a long file.
  std::int64_t failAfter = -1;
  // Pieces of one recording heard at once, each transcriber playing the script on its own.
  int atOnce = 1;
  // How long a transcriber's finish takes, as a recogniser's hearing of a piece does.
  std::chrono::milliseconds finishing{0};
  // Finishes under way at once, now and at most so far, shared with every transcriber.
  struct Finishes {
    std::mutex lock;
    int now = 0;
    int most = 0;
  };
  std::shared_ptr<Finishes> finishes = std::make_shared<Finishes>();
  PieceLengths lengths;
  std::shared_ptr<Fed> fed = std::make_shared<Fed>();
  // The options of the last transcriber made.
  mutable Transcriber::Options lastOptions;

  std::optional<std::string> supportedLocale(std::string_view language) const override;
  bool installed(std::string_view locale) const override;
  std::unique_ptr<Transcriber> transcriber(std::string_view locale, Transcriber::Options options) const override;
  int piecesAtOnce() const override { return atOnce; }
  PieceLengths pieceLengths() const override { return lengths; }
};

}  // namespace StudioAudio
