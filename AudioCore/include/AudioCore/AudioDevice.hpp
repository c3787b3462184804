#pragma once
// Audio devices (PipeWire nodes) and other applications' output streams, as snapshots,
// and a watch that reports when the list or the default input changes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cv_capture.h"

namespace AudioCore {

struct AudioDevice {
  enum class Connection { builtIn, usb, bluetooth, thunderbolt, virtual_, other };

  std::string uid;
  std::string name;
  int inputChannels = 0;
  int outputChannels = 0;
  bool isDefaultInput = false;
  bool isBluetooth = false;
  bool isBuiltIn = false;
  bool isStream = false;  // another application's output stream, not a device
  Connection connection = Connection::other;
  double rate = 0;
  bool operator==(const AudioDevice&) const = default;

  // At most 64, in the server's order; empty when the list cannot be read.
  static std::vector<AudioDevice> all();
  static AudioDevice from(const cv_device& record);
  static Connection connectionOf(std::uint32_t transport);

  // Keeps at most one pending change: a slow consumer never sees a backlog.
  class Changes {
   public:
    Changes();
    ~Changes();
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;
    // Waits for the next change; false when none came in time (or no server runs).
    bool next(std::chrono::milliseconds timeout);
    bool watching() const { return watch != nullptr; }

   private:
    static void changed(void* self);
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;
    cv_device_watch* watch = nullptr;
  };
  static std::unique_ptr<Changes> changes();
};

}  // namespace AudioCore
