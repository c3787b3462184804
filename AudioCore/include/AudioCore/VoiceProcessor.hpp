#pragma once
// The studio voice chain over one take (and its voice-isolated copy), in steps.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "AudioCore/Loudness.hpp"
#include "cv_studio.h"

namespace AudioCore {

// Seven amounts (0 turns a step off, 1000 nominal full) and the target speech level in
// hundredths of a dB.
struct VoiceSteps {
  std::int32_t clean = 0, room = 0, breaths = 0, tone = 0, deess = 0, level = 0, compress = 0, speech = 0;
  bool operator==(const VoiceSteps&) const = default;
};

class VoiceProcessor {
 public:
  struct Step {
    bool more;
    std::int64_t done;  // of 2 × frames
  };
  struct Readings {
    Loudness before, after;
  };

  static std::expected<VoiceProcessor, AudioError> create(const std::filesystem::path& recording,
                                                          const std::optional<std::filesystem::path>& isolated,
                                                          const VoiceSteps& steps, const std::filesystem::path& to);

  std::expected<Step, AudioError> step(std::int64_t frames);
  std::expected<Readings, AudioError> finish(bool keep);

  std::int64_t frames;
  bool finished() const { return !raw_; }

 private:
  static void abandon(cv_studio* raw) { cv_studio_end(raw, false, nullptr, nullptr); }
  VoiceProcessor(cv_studio* raw, std::int64_t count) : frames(count), raw_(raw) {}
  Handle<cv_studio, &VoiceProcessor::abandon> raw_;
};

}  // namespace AudioCore
