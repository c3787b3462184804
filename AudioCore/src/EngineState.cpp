/*
 * Copies the engine's raw state into an EngineState and extrapolates the playback position from
 * the last report to a given host time.
 */
#include "AudioCore/EngineState.hpp"

#include "AudioCore/AudioCore.hpp"

namespace AudioCore {

double EngineState::positionAt(std::uint64_t host) const {
  // Before the output's first cycle there is no report to go on from (its host time is 0).
  if (!playing || positionHost == 0) return static_cast<double>(position);
  // At 48,000 frames per second, position 48,000 reported half a second before host gives 72,000.
  // Both times become doubles first, so a host time before the report moves the position back
  // instead of wrapping around.
  return static_cast<double>(position) +
         (static_cast<double>(host) - static_cast<double>(positionHost)) / HostTime::ticksPerSecond() * 48'000.0;
}

EngineState EngineState::from(const cv_engine_state& s) {
  EngineState e;
  e.position = s.position;
  e.positionHost = s.position_host;
  e.playing = s.playing != 0;
  e.ready = s.ready != 0;
  e.auditioning = s.auditioning != 0;
  e.cycleFrames = static_cast<int>(s.cycle_frames);
  e.outputRate = s.output_rate;
  e.underruns = s.underruns;
  e.takeovers = s.takeovers;
  e.readErrors = s.read_errors;
  e.playRequestedHost = s.play_requested_host;
  e.playSoundedHost = s.play_sounded_host;
  e.playCycleBeforeHost = s.play_cycle_before_host;
  e.changeRequestedHost = s.change_requested_host;
  e.changeHeardHost = s.change_heard_host;
  e.peakLeft = s.peak_left;
  e.peakRight = s.peak_right;
  return e;
}

}  // namespace AudioCore
