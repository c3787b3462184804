#pragma once
// The platform's output: a stream on the default output device that calls the engine's
// render cycle on its real-time thread and keeps the engine's rate and latency figures
// current. The one implementation runs on PipeWire.
#include <memory>
#include <string>

struct cv_engine;

namespace cv {

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // Stops the stream; no render cycle runs after this returns.
  virtual void stop() = 0;
};

// Connects a playback stream to the default sink and starts it; null with a message
// in `problem` when no audio server or device can be used.
std::unique_ptr<OutputDevice> open_pipewire_output(cv_engine* engine, std::string& problem);

}  // namespace cv
