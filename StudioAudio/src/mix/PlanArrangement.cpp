// The engine's form of a mix plan, and the source set's arrangement of a plan.
#include <cstdlib>

#include "StudioAudio/mix/SourceSet.hpp"

namespace StudioAudio {

namespace {

// An index outside its table is a programming error.
std::size_t index(std::int64_t value, std::size_t size) {
  if (value < 0 || static_cast<std::uint64_t>(value) >= size) std::abort();
  return static_cast<std::size_t>(value);
}

// Any curve other than equal power reaches the engine as 0.
std::uint8_t curve(VezuveVor::Curve c) { return c == VezuveVor::Curve::equalPower ? 1 : 0; }

}  // namespace

// Translates the plan's segments into engine segments, replacing each source index with the slot
// at that position. Both tables must therefore follow the order of the episode's sources.
AudioCore::Arrangement arrangementOf(const VezuveVor::Plan& plan, const std::vector<std::uint32_t>& slots,
                                     const std::vector<float>& gains) {
  AudioCore::Arrangement out;
  out.segments.reserve(plan.segments.size());
  for (const auto& s : plan.segments) {
    const std::size_t source = index(s.source, slots.size());
    cv_segment c{};
    c.source = slots[source];
    c.track = AudioCore::toU32(s.track);
    c.start = s.start;
    c.length = s.length;
    c.source_start = s.sourceStart;
    c.loop_length = s.loopLength;
    c.loop_phase = s.loopPhase;
    c.fade_in = s.fadeIn;
    c.fade_out = s.fadeOut;
    c.fade_in_before = s.fadeInBefore;
    c.fade_in_whole = s.fadeInWhole;
    c.fade_out_after = s.fadeOutAfter;
    c.fade_out_whole = s.fadeOutWhole;
    c.fade_in_curve = curve(s.fadeInCurve);
    c.fade_out_curve = curve(s.fadeOutCurve);
    // An empty gains table means no correction. Otherwise the two multiply: a segment at 0.5 whose
    // source has 1.5 plays at 0.75.
    c.gain = gains.empty() ? s.gain : s.gain * gains[index(s.source, gains.size())];
    c.level_first = AudioCore::toU32(s.levels.lower);
    // The plan gives a range by its two ends and the engine takes first and count: 3 to 7 becomes
    // first 3, count 4.
    c.level_count = AudioCore::toU32(s.levels.upper - s.levels.lower);
    c.duck_first = AudioCore::toU32(s.duck.lower);
    c.duck_count = AudioCore::toU32(s.duck.upper - s.duck.lower);
    out.segments.push_back(c);
  }
  // Copied whole and in order, so a point keeps its position from the plan.
  out.points.reserve(plan.points.size());
  for (const auto& p : plan.points) out.points.push_back(cv_point{p.frame, p.gain});
  out.length = plan.length;
  return out;
}

// Starts from the recordings' slots at unity gain, then adjusts the sources that have a made
// sound. It may open files and take new slots, so a call can change the set.
AudioCore::Arrangement SourceSet::arrangement(const VezuveVor::Plan& plan, const VezuveVor::Episode& episode,
                                              const SoundPlay& sound) {
  std::vector<std::uint32_t> slotList = slots(episode);
  std::vector<float> gains(episode.sources.size(), 1.0f);
  if (!sound.made.empty()) {
    for (std::size_t i = 0; i < episode.sources.size(); ++i) {
      auto found = sound.made.find(episode.sources[i].id);
      if (found == sound.made.end()) continue;
      const MadeSound& made = found->second;
      if (!sound.after) {
        // In the "before" play the recording stays in its slot and is only raised by the lift; the
        // processed file is not opened.
        gains[i] = made.lift;
        continue;
      }
      // A processed file opened earlier is reused, so repeated calls take no further slots for it.
      // The lift is not applied to processed files.
      if (auto open = made_.find(made.file); open != made_.end()) {
        slotList[i] = open->second;
      } else if (nextSlot_ <= lastSlot && sources_->open(nextSlot_, made.file)) {
        // A processed file that does not open leaves the recording playing at unity gain.
        made_[made.file] = nextSlot_;
        // The number is used up only after a successful open.
        slotList[i] = nextSlot_++;
      }
    }
  }
  return arrangementOf(plan, slotList, gains);
}

}  // namespace StudioAudio
