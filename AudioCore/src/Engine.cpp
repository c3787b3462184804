/*
 * Plays an arrangement through an engine handle and relays the engine's wakes to onWake. Commands
 * such as submit, seek and play pass straight to the handle, and state reads a snapshot back.
 * Wakes take a detour because the main executor may run them later: WakeBox is shared, points at
 * the current Engine, and its mutex keeps delivery, moving and destruction from overlapping.
 */
#include "AudioCore/Engine.hpp"

#include "cv_fakes.h"

#include <atomic>
#include <mutex>

namespace AudioCore {

// The wake's context. It outlives the engine handle for as long as a queued wake holds
// it; once the Engine is gone its `engine` is null and the wake calls nothing.
struct Engine::WakeBox : std::enable_shared_from_this<WakeBox> {
  std::mutex mutex;
  Engine* engine = nullptr;
  MainExecutor main;

  static void wake(void* context) {
    auto* raw = static_cast<WakeBox*>(context);
    if (raw == nullptr) return;
    // The extra reference keeps the box alive for a delivery that runs after the Engine has
    // dropped its own.
    auto keep = raw->shared_from_this();
    auto deliver = [keep] {
      // onWake runs with this mutex held, so it must not destroy or move the Engine, which would
      // lock the same mutex again.
      std::lock_guard lock(keep->mutex);
      if (keep->engine != nullptr && keep->engine->onWake) keep->engine->onWake();
    };
    if (keep->main)
      keep->main(std::move(deliver));
    else
      deliver();
  }
};

Engine::Engine(cv_engine* handle, std::shared_ptr<Sources> set, MainExecutor main)
    : sources(std::move(set)), box(std::make_shared<WakeBox>()), raw_(handle) {
  box->engine = this;
  box->main = std::move(main);
  // Registered last, because engine and main must be in place before the first wake can arrive.
  cv_engine_set_wake(raw(), &WakeBox::wake, box.get());
}

Engine::Engine(Engine&& other) noexcept
    : sources(std::move(other.sources)), box(std::move(other.box)), raw_(std::move(other.raw_)) {
  // The library's context is the address of the box, which a move leaves unchanged, so only the
  // engine pointer inside needs updating.
  std::lock_guard lock(box->mutex);
  onWake = std::move(other.onWake);
  box->engine = this;
}

std::expected<Engine, AudioError> Engine::open(std::shared_ptr<Sources> sources, MainExecutor main) {
  cv_status status = CV_OK;
  cv_engine* raw = cv_engine_create(required(sources.get())->raw(), &status);
  if (raw == nullptr) return std::unexpected(createError(status));
  return Engine(raw, std::move(sources), std::move(main));
}

Engine Engine::fake(std::shared_ptr<Sources> sources, MainExecutor main) {
  cv_engine* raw = required(cv_engine_create_fake(required(sources.get())->raw()));
  return Engine(raw, std::move(sources), std::move(main));
}

Engine::~Engine() {
  if (!box) return;  // moved away
  raw_.reset();      // the sound stops; no new wake after this
  // Waits for a delivery in progress; later ones find engine null and do nothing.
  std::lock_guard lock(box->mutex);
  box->engine = nullptr;
}

void Engine::submit(const Arrangement& arrangement) {
  const cv_arrangement flat = arrangement.flat();
  cv_engine_submit(raw(), &flat);
}
void Engine::seek(std::int64_t frame) { cv_engine_seek(raw(), frame); }
void Engine::play() { cv_engine_play(raw()); }
void Engine::pause() { cv_engine_pause(raw()); }
void Engine::audition(std::uint32_t source, std::int64_t from, float gain) {
  cv_engine_audition(raw(), source, from, gain);
}
void Engine::stopAudition() { cv_engine_audition_stop(raw()); }
void Engine::release(std::uint32_t slot) { cv_engine_release(raw(), slot); }

EngineState Engine::state() {
  cv_engine_state s{};
  cv_engine_read_state(raw(), &s);
  return EngineState::from(s);
}

void Engine::cycle(float* out, std::int64_t frames, std::uint64_t host) {
  cv_engine_fake_cycle(raw(), out, toU32(frames), host);
}
void Engine::setFakeOutput(std::int64_t latencyFrames, double rate) {
  cv_engine_fake_set_output(raw(), toU32(latencyFrames), rate);
}
void Engine::holdFakeMixer(bool hold) { cv_engine_fake_hold_mixer(raw(), hold ? 1 : 0); }

}  // namespace AudioCore
