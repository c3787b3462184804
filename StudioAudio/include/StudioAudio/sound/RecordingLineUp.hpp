#pragma once
// Several recordings of one conversation, each made on its own device, placed on one time line:
// every pair is measured by the engine's aligner and the model places them from the pairs.
#include <expected>
#include <filesystem>
#include <stop_token>
#include <vector>

#include "AudioCore/AudioCore.hpp"
#include "VezuveVor/timeline/LineUp.hpp"

namespace StudioAudio {

struct LinedUp {
  std::vector<VezuveVor::LineUp::Placed> placed;  // one per recording, in the order given
  std::vector<VezuveVor::LineUp::Pair> pairs;     // the pairs that aligned, first < second
  bool operator==(const LinedUp&) const = default;
};

struct LineUpError {
  bool cancelled = false;
  AudioCore::AudioError audio = AudioCore::AudioError::io;  // when not cancelled
  std::size_t file = 0;                                     // the recording it concerns
  bool operator==(const LineUpError&) const = default;
};

// Recording i is number i in every result. A file that cannot be opened or read ends the whole
// operation; pairs that do not align are left out. The stop is looked at before each recording's
// envelope pass and before each pair.
std::expected<LinedUp, LineUpError> lineUp(const std::vector<std::filesystem::path>& files, std::stop_token stop = {});

}  // namespace StudioAudio
