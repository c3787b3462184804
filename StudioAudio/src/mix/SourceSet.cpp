/*
 * Gives files numbered slots in the engine's sources and remembers which file has which. Episode
 * sources, processed files and other files have separate maps but draw from one counter, which
 * moves on only after a successful open and stops at lastSlot. Callers sync an episode first;
 * slots then only looks up what the sync opened.
 */
#include "StudioAudio/mix/SourceSet.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace StudioAudio {

namespace fs = std::filesystem;
using VezuveVor::EntityID;

SourceSet::SourceSet() : sources_(std::make_shared<AudioCore::Sources>()) {}

std::vector<EntityID> SourceSet::sync(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package) {
  std::vector<EntityID> ids;
  ids.reserve(episode.sources.size());
  for (const auto& source : episode.sources) ids.push_back(source.id);
  // Any change to the list, even its order, gives failed sources another try. While it stays the
  // same they are not opened again, and sources that already have a slot keep it in both cases.
  if (ids != synced_) {
    synced_ = ids;
    failed_.clear();
  }
  for (const auto& source : episode.sources) {
    if (slots_.contains(source.id) || failed_.contains(source.id)) continue;
    if (nextSlot_ > lastSlot) {
      failed_.insert(source.id);
      continue;
    }
    // A path that leaves the package (absolute, "..", a link that leads out) is no file of it.
    auto found = package.locate(source.file);
    if (!found || !sources_->open(nextSlot_, found->path())) {
      failed_.insert(source.id);
      continue;
    }
    slots_[source.id] = nextSlot_++;
  }
  std::vector<EntityID> missing;
  // Reported in episode order, including failures remembered from earlier calls.
  for (const auto& id : ids)
    if (failed_.contains(id)) missing.push_back(id);
  return missing;
}

std::expected<std::uint32_t, AudioCore::AudioError> SourceSet::slot(const fs::path& file) {
  if (auto found = files_.find(file); found != files_.end()) return found->second;
  // Failures are not remembered here, unlike in sync: a later call tries the file again.
  if (nextSlot_ > lastSlot) return std::unexpected(AudioCore::AudioError::argument);
  if (auto opened = sources_->open(nextSlot_, file); !opened) return std::unexpected(opened.error());
  files_[file] = nextSlot_;
  return nextSlot_++;
}

std::vector<std::uint32_t> SourceSet::slots(const VezuveVor::Episode& episode) const {
  std::vector<std::uint32_t> out;
  out.reserve(episode.sources.size());
  for (const auto& source : episode.sources) {
    auto found = slots_.find(source.id);
    // A source without a slot still gets an entry, so positions match the episode's sources.
    out.push_back(found == slots_.end() ? missingSlot : found->second);
  }
  return out;
}

// Forgets processed files that are neither kept by the given play nor still on disk, and returns
// their slots in ascending order. The engine's sources are not touched here.
std::vector<std::uint32_t> SourceSet::letGo(const SoundPlay& keeping) {
  std::unordered_set<std::string> keep;
  for (const auto& [id, made] : keeping.made) keep.insert(made.file.string());
  std::vector<std::uint32_t> gone;
  for (auto entry = made_.begin(); entry != made_.end();) {
    std::error_code ignored;
    // This form of exists does not throw; a check that fails counts as a file that is gone.
    if (!keep.contains(entry->first.string()) && !fs::exists(entry->first, ignored)) {
      gone.push_back(entry->second);
      entry = made_.erase(entry);
    } else {
      ++entry;
    }
  }
  std::ranges::sort(gone);
  return gone;
}

}  // namespace StudioAudio
