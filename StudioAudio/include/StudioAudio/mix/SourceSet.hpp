#pragma once
// Keeps an engine source set in step with an episode: one slot per source file, slots of
// processed studio-sound files while they are heard, and single files for auditioning. Slots are
// given out from 0 upwards and never reused; slot 4095 stands for a missing source (never
// opened, so it plays silence). One owner at a time; no lock.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AudioCore/Arrangement.hpp"
#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Sources.hpp"
#include "StudioAudio/mix/SoundPlay.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/mix/Plan.hpp"

namespace StudioAudio {

class SourceSet {
 public:
  static constexpr std::uint32_t missingSlot = 4095;
  static constexpr std::uint32_t lastSlot = 4094;

  SourceSet();

  const std::shared_ptr<AudioCore::Sources>& sources() const { return sources_; }
  const std::unordered_set<VezuveVor::EntityID>& failed() const { return failed_; }
  // The next sync tries the failed sources again.
  void retry() { failed_.clear(); }

  // Opens every source not yet open; returns the ids of the sources without an open file, in
  // episode order. A source keeps its slot for the life of the set.
  std::vector<VezuveVor::EntityID> sync(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package);
  // The slot of a single file, opened on first use: `argument` when no slot is left, else the
  // open's own error.
  std::expected<std::uint32_t, AudioCore::AudioError> slot(const std::filesystem::path& file);
  // One slot per episode source, in episode order; 4095 for a source without one.
  std::vector<std::uint32_t> slots(const VezuveVor::Episode& episode) const;
  // The arrangement of a plan compiled from the episode, with processed files swapped in (after)
  // or their lift applied to the recordings (not after).
  AudioCore::Arrangement arrangement(const VezuveVor::Plan& plan, const VezuveVor::Episode& episode,
                                     const SoundPlay& sound);
  // Slots of processed files out of play whose file is gone from disk, in increasing order;
  // the caller releases each from its engine.
  std::vector<std::uint32_t> letGo(const SoundPlay& keeping);

 private:
  std::shared_ptr<AudioCore::Sources> sources_;
  std::unordered_map<VezuveVor::EntityID, std::uint32_t> slots_;
  std::map<std::filesystem::path, std::uint32_t> files_;
  std::map<std::filesystem::path, std::uint32_t> made_;
  std::uint32_t nextSlot_ = 0;
  std::vector<VezuveVor::EntityID> synced_;
  std::unordered_set<VezuveVor::EntityID> failed_;
};

// A plan as the engine plays it, with one slot and one gain per episode source (gains may be
// empty: all 1). A source index outside `slots` or a track, range start or count past 32 bits
// stops the program.
AudioCore::Arrangement arrangementOf(const VezuveVor::Plan& plan, const std::vector<std::uint32_t>& slots,
                                     const std::vector<float>& gains);

}  // namespace StudioAudio
