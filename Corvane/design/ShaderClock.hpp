#pragma once

namespace Corvane {

// The clock of a shader fill: the effect time from wall-clock time, whether it runs and how
// often it ticks.
struct ShaderClock {
  double still = 0;   // the time shown while the clock does not run, and its offset
  double speed = 1;   // effect seconds per second; not above 0 stops the clock
  double period = 1;  // the effect's time wraps here
  double fps = 60;    // frame-rate cap; below 1 counts as 1

  // Effect time `elapsed` seconds after the clock's start.
  double time(double elapsed, bool reduceMotion) const;
  double minimumInterval() const;

  // What decides whether the clock runs.
  struct Conditions {
    bool reduceMotion = false;
    bool pointer = false;  // the effect follows the pointer
    bool lively = false;   // pointer movement still needs frames
    bool onScreen = false;
    bool sceneActive = true;
    bool lowPower = false;
    bool hot = false;      // thermal state serious or critical
    bool covered = false;  // shaders paused around the fill
  };
  bool playing(const Conditions& c) const;
};

}  // namespace Corvane
