#pragma once
// Lines up two recordings opened in one source set: offset and speed of the second
// against the first.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "AudioCore/Sources.hpp"
#include "cv_align.h"

namespace AudioCore {

struct Alignment {
  double offset = 0;  // frames: where the first recording's frame 0 sits in the second
  double speed = 1;   // frames of the second per frame of the first
  std::int64_t agreed = 0;
  bool operator==(const Alignment&) const = default;
};

class Aligner {
 public:
  explicit Aligner(std::shared_ptr<Sources> sources);

  std::expected<void, AudioError> add(std::uint32_t slot);
  // nullopt when the recordings do not line up.
  std::expected<std::optional<Alignment>, AudioError> pair(std::uint32_t a, std::uint32_t b);

 private:
  Handle<cv_aligner, &cv_aligner_destroy> raw_;
  std::shared_ptr<Sources> sources_;
};

}  // namespace AudioCore
