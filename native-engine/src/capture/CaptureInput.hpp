#pragma once
// The platform's side of a capture: an input device that delivers cycles of frames to
// cv::capture_frames on its own real-time thread. The one implementation runs on PipeWire.
#include <cstdint>
#include <memory>
#include <string>

#include "cv_core.h"

struct cv_capture;

namespace cv {

class CaptureInput {
 public:
  virtual ~CaptureInput() = default;
  // Starts delivering cycles: CV_OK, CV_ERR_DEVICE or CV_ERR_PERMISSION.
  virtual cv_status start(cv_capture* capture) = 0;
  // Stops delivering; waits a bounded time and returns false when the device did not stop.
  virtual bool stop() = 0;
  // The device's rate; 0 when unknown.
  virtual double nominalRate() = 0;
  virtual bool alive() = 0;
};

// The input node with this name (empty: the default source). Null with CV_ERR_DEVICE
// when there is no audio server or no such node.
std::unique_ptr<CaptureInput> open_pipewire_input(const std::string& uid, cv_status& status);

}  // namespace cv
