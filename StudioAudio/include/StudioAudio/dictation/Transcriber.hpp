#pragma once
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "StudioAudio/dictation/SpeechResult.hpp"

namespace StudioAudio {

// One run of speech recognition: mono float samples go in at `sampleRate()`, results come out
// in order. Used by one thread at a time.
class Transcriber {
 public:
  struct Options {
    bool timed = false;            // word runs carry their audio time
    bool volatileResults = false;  // guesses are reported before they settle
    std::stop_token stop;          // asks a long decoding to end early (it then fails)
    int sharing = 1;               // transcribers hearing at once, sharing the recogniser's threads
    int mostThreads = 0;           // at most this many of the recogniser's threads (0: its share)
  };

  virtual ~Transcriber() = default;
  // The samples per second of the audio it takes.
  virtual int sampleRate() const = 0;
  // Hands over the next block of audio; false when the recogniser failed.
  virtual bool analyze(std::span<const float> samples) = 0;
  // Settles everything pending: the input has ended. What is handed over next is a new input,
  // timed from its own first sample.
  virtual bool finish() = 0;
  // The results made since the last call, in order; nothing when reading them failed.
  virtual std::optional<std::vector<SpeechResult>> results() = 0;
};

}  // namespace StudioAudio
