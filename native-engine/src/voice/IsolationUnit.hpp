#pragma once
// What the isolation job needs of a voice-isolation unit: a latency and an offline render
// that pulls its input through a callback, one block per render.
#include <cstdint>
#include <memory>

namespace cv {

class IsolationUnit {
 public:
  // Called inside render for the frames the unit wants; fills `destination`.
  using Pull = void (*)(void* context, float* destination, std::uint32_t frames);

  virtual ~IsolationUnit() = default;
  // The unit's latency in seconds; false when it cannot be read.
  virtual bool latency(double& seconds) = 0;
  // True when the latency never changes, so no warm-up is needed to learn it.
  virtual bool fixedLatency() const = 0;
  // Renders `frames` output frames for stream time `sampleTime`.
  virtual bool render(double sampleTime, std::uint32_t frames, float* output, Pull pull, void* context) = 0;
};

// The engine's own isolator: spectral noise suppression with a fixed latency.
std::unique_ptr<IsolationUnit> make_spectral_isolator();

}  // namespace cv
