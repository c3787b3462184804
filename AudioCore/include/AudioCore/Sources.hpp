#pragma once
// Owns a source set: 4096 slots of open take files. Shared (std::shared_ptr) by every
// wrapper whose handle reads from it, so the set outlives them all.
#include <cstdint>
#include <expected>
#include <filesystem>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_sources.h"

namespace AudioCore {

class Sources {
 public:
  Sources();

  std::expected<void, AudioError> open(std::uint32_t slot, const std::filesystem::path& file);
  std::int64_t frames(std::uint32_t slot) const;
  std::uint32_t channels(std::uint32_t slot) const;

  cv_sources* raw() const { return raw_.get(); }

 private:
  Handle<cv_sources, &cv_sources_destroy> raw_;
};

}  // namespace AudioCore
