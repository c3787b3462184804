#pragma once
// Drives the output engine: submissions, transport, audition, state snapshots, and the
// engine's wake turned into `onWake` on the application's main thread.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

#include "AudioCore/Arrangement.hpp"
#include "AudioCore/AudioCore.hpp"
#include "AudioCore/EngineState.hpp"
#include "AudioCore/Handle.hpp"
#include "AudioCore/Sources.hpp"
#include "cv_output.h"

namespace AudioCore {

class Engine {
 public:
  // Runs a task on the application's main thread (for a Qt application, a queued call
  // on the main object). Without one, tasks run on the engine's mixer thread.
  using MainExecutor = std::function<void(std::function<void()>)>;

  // The default output device; `device` when none can be opened.
  static std::expected<Engine, AudioError> open(std::shared_ptr<Sources> sources, MainExecutor main = {});
  // A fake engine without a device, driven by cycle(); cannot fail.
  static Engine fake(std::shared_ptr<Sources> sources, MainExecutor main = {});
  // A moved engine takes its wake along: `onWake` of the new owner is called.
  Engine(Engine&& other) noexcept;
  Engine& operator=(Engine&&) = delete;
  ~Engine();

  void submit(const Arrangement& arrangement);
  void seek(std::int64_t frame);
  void play();
  void pause();
  void audition(std::uint32_t source, std::int64_t from, float gain);
  void stopAudition();
  void release(std::uint32_t slot);
  EngineState state();

  void cycle(float* out, std::int64_t frames, std::uint64_t host);
  void setFakeOutput(std::int64_t latencyFrames, double rate);
  void holdFakeMixer(bool hold);

  // Called on the main thread when the engine has news; read state() to re-arm it.
  std::function<void()> onWake;

  cv_engine* raw() const { return raw_.get(); }
  std::shared_ptr<Sources> sources;

 private:
  struct WakeBox;
  Engine(cv_engine* raw, std::shared_ptr<Sources> sources, MainExecutor main);
  std::shared_ptr<WakeBox> box;
  Handle<cv_engine, &cv_engine_destroy> raw_;
};

}  // namespace AudioCore
