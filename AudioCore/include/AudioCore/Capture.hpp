#pragma once
// Owns one capture of the engine and turns its posted requests into calls that return
// when the recorder thread has handled them, with typed errors.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/CaptureState.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_capture.h"

namespace AudioCore {

class Capture {
 public:
  static constexpr int maxSources = CV_CAPTURE_MAX_SOURCES;

  // The device with this UID (none: the default input) and its zero-based channels.
  // The handle is destroyed on the let-go queue: the caller never waits for the device.
  static std::expected<Capture, AudioError> open(std::optional<std::string> deviceUID,
                                                 const std::vector<std::int64_t>& channels);
  // A fake capture; a refused creation stops the program.
  static Capture fake(std::int64_t cycle, std::int64_t sources);

  void open();
  // Both return once the recorder thread has handled the request. Call them from a
  // worker thread (or a coroutine's thread pool), not from a UI thread.
  std::expected<void, AudioError> start(const std::vector<std::filesystem::path>& audio,
                                        const std::vector<std::filesystem::path>& peaks);
  std::expected<void, AudioError> stop();
  CaptureState state() const;

  std::int64_t fakeProduced() const;
  void setFakeRate(std::int64_t rate);
  std::optional<std::int64_t> fakeRateChangedAt() const;
  void loseFakeDevice();
  // What the fake input says in place of the test signal, set between takes: `out` holds
  // `sources` interleaved samples a frame, beginning at frame `at` of the take. It runs on the
  // fake input's thread in real time and lives until the capture is destroyed.
  using FakeFeed = std::function<void(std::span<float> out, std::uint32_t sources, std::int64_t at)>;
  void feedFake(FakeFeed feed);
  void holdFakeStop();
  static void releaseFakeStops();
  // Returns once every capture released before the call has been destroyed.
  static void lettingGo();

  // How the waits pause between state reads (2 ms); tests may shorten it.
  std::function<void()> pause = &pauseBriefly;

  cv_capture* raw() const { return raw_.get(); }
  int sources;

  Capture(Capture&&) noexcept = default;
  Capture& operator=(Capture&&) noexcept = default;
  ~Capture();

 private:
  static void letGo(cv_capture* raw);
  Capture(cv_capture* raw, int sources);
  Handle<cv_capture, &Capture::letGo> raw_;
  // Kept until the let-go queue has destroyed the capture.
  std::shared_ptr<std::vector<std::unique_ptr<FakeFeed>>> feeds_;
  cv_capture_state settled(cv_capture_phase after) const;
  static void pauseBriefly();
};

float fakeSignal(std::int64_t frame);
float fakeSignal(std::int64_t source, std::int64_t frame);

}  // namespace AudioCore
