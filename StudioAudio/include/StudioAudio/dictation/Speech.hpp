#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "StudioAudio/dictation/Transcriber.hpp"

namespace StudioAudio {

// The machine's speech recognition: which languages it can dictate and a transcriber for one.
// Models are only those installed on the machine; nothing is fetched.
class Speech {
 public:
  virtual ~Speech() = default;
  // The identifier of the locale it dictates for a language identifier or code ("en", "en_GB",
  // "en-US"), or nothing when it cannot dictate that language.
  virtual std::optional<std::string> supportedLocale(std::string_view language) const = 0;
  // Whether the model of a supported locale is installed and usable.
  virtual bool installed(std::string_view locale) const = 0;
  // A new transcriber for a supported locale; null when it cannot be made.
  virtual std::unique_ptr<Transcriber> transcriber(std::string_view locale, Transcriber::Options options) const = 0;

  // How long the pieces of a long recording are that it hears best (48 kHz frames): each piece's
  // own stretch at least and at most. A piece is cut in the widest pause that leaves it so long;
  // with `enoughPause`, in the latest pause at least that long (the widest where none is). With
  // `window`, each piece is heard on into the next one's audio to that length from its start.
  struct PieceLengths {
    std::int64_t shortest = 10 * 48000;
    std::int64_t longest = 30 * 48000;
    std::int64_t enoughPause = 0;
    std::int64_t window = 0;
  };
  virtual PieceLengths pieceLengths() const { return {}; }
  // How many pieces of one recording it hears best at once, each with a transcriber of its own.
  virtual int piecesAtOnce() const { return 1; }
  // Keeps what a transcriber loads loaded after it ends, for the next one, for as long as the
  // hold lives (a recogniser that loads nothing of its own for a transcriber keeps nothing). A
  // transcriber made from it hears as a newly loaded one does.
  virtual std::shared_ptr<const void> hold() const { return {}; }

  // The machine's own recogniser (pocketsphinx with its installed English model).
  static const Speech& system();
};

}  // namespace StudioAudio
