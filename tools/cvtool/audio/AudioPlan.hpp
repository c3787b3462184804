#pragma once
// A plan file for `cvtool audio render` and `play`: JSON naming the source takes (slot
// = position in "sources", paths relative to the plan's folder), the segments with the
// engine's field names, the gain points as [frame, gain] pairs and the length (default:
// the end of the last segment).
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "AudioCore/Arrangement.hpp"
#include "AudioCore/Sources.hpp"

struct AudioPlan {
  std::shared_ptr<AudioCore::Sources> sources;
  AudioCore::Arrangement arrangement;
};

std::expected<AudioPlan, std::string> loadAudioPlan(const std::filesystem::path& file);
