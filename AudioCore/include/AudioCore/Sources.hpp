#pragma once
// Owns a source set: 4096 slots of open take files. Shared (std::shared_ptr) by every
// wrapper whose handle reads from it, so the set outlives them all.
#include <cstdint>
#include <expected>
#include <filesystem>

#include "AudioCore/AudioCore.hpp"
#include "cv_sources.h"

namespace AudioCore {

class Sources {
 public:
  Sources();
  ~Sources();
  Sources(const Sources&) = delete;
  Sources& operator=(const Sources&) = delete;

  std::expected<void, AudioError> open(std::uint32_t slot, const std::filesystem::path& file);
  std::int64_t frames(std::uint32_t slot) const;
  std::uint32_t channels(std::uint32_t slot) const;

  cv_sources* const raw;
};

}  // namespace AudioCore
