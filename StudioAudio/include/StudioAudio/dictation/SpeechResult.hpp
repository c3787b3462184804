#pragma once
#include <string>
#include <vector>

namespace StudioAudio {

// One result of a transcriber: a guess (volatile) or a settled text (final), as runs of text of
// which some carry the audio time they were heard in. Times are seconds from the first sample
// handed to the transcriber.
struct SpeechResult {
  struct Run {
    std::string text;
    bool timed = false;
    double start = 0;
    double duration = 0;
    bool operator==(const Run&) const = default;
  };

  std::vector<Run> runs;
  bool isFinal = false;
  // The audio the result covers.
  double start = 0;
  double duration = 0;

  // The plain characters of all runs.
  std::string text() const;
  bool operator==(const SpeechResult&) const = default;
};

}  // namespace StudioAudio
