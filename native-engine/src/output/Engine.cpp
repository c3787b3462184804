// The output engine's flat interface: creation over PipeWire or as a fake, requests from
// application threads, and the state snapshot.
#include <cstdio>
#include <mutex>

#include "core/HostClock.hpp"
#include "cv_fakes.h"
#include "output/EngineCore.hpp"
#include "output/MixerThread.hpp"
#include "output/OutputDevice.hpp"
#include "core/MemoryOrder.hpp"

cv_engine::cv_engine() = default;
cv_engine::~cv_engine() = default;

namespace {

using cv::acq;
using cv::rel;
using cv::rlx;

void start_mixer(cv_engine* e) {
  e->ticks_per_frame = cv::host_ticks_per_second() / 48'000.0;
  e->rings[0] = std::make_unique<cv::PlayRing>(cv::kPlayRingFrames);
  e->rings[1] = std::make_unique<cv::PlayRing>(cv::kPlayRingFrames);
  e->audition_ring = std::make_unique<cv::PlayRing>(cv::kAuditionRingFrames);
  e->mixer_thread = std::make_unique<cv::MixerThread>(e);
  e->thread = std::thread([e] { e->mixer_thread->run(); });
}

void stop_mixer(cv_engine* e) {
  {
    std::lock_guard lock(e->mutex);
    e->quit = true;
  }
  e->condition.notify_all();
  if (e->thread.joinable()) e->thread.join();
}

template <class F>
void under_lock(cv_engine* e, F f) {
  {
    std::lock_guard lock(e->mutex);
    f();
  }
  e->condition.notify_all();
}

}  // namespace

extern "C" cv_engine* cv_engine_create(cv_sources* sources, cv_status* status) {
  try {
    auto* e = new cv_engine();
    e->sources = sources;
    start_mixer(e);
    std::string problem;
    e->device = cv::open_pipewire_output(e, problem);
    if (!e->device) {
      std::fprintf(stderr, "corvane engine: %s\n", problem.c_str());
      cv_engine_destroy(e);
      if (status != nullptr) *status = CV_ERR_DEVICE;
      return nullptr;
    }
    if (status != nullptr) *status = CV_OK;
    return e;
  } catch (...) {
    if (status != nullptr) *status = CV_ERR_IO;
    return nullptr;
  }
}

extern "C" cv_engine* cv_engine_create_fake(cv_sources* sources) {
  try {
    auto* e = new cv_engine();
    e->sources = sources;
    e->fake = true;
    start_mixer(e);
    return e;
  } catch (...) {
    return nullptr;
  }
}

extern "C" void cv_engine_destroy(cv_engine* e) {
  try {
    if (e == nullptr) return;
    if (e->device) {
      e->device->stop();  // no render cycle runs after this
      e->device.reset();
    }
    stop_mixer(e);
    delete e;
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_set_wake(cv_engine* e, cv_wake_fn wake, void* context) {
  try {
    if (e == nullptr) return;
    std::lock_guard lock(e->mutex);
    e->wake_fn = wake;
    e->wake_context = context;
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_submit(cv_engine* e, const cv_arrangement* arrangement) {
  try {
    if (e == nullptr) return;
    std::shared_ptr<const cv::Arrangement> copy = cv::Arrangement::copy(arrangement);
    std::shared_ptr<const cv::Arrangement> replaced;
    under_lock(e, [&] {
      replaced = std::move(e->pending);
      e->pending = std::move(copy);
      e->submit_host = cv::host_now();
    });
    // An arrangement the mixer never took is freed here, on the caller's thread.
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_release(cv_engine* e, uint32_t slot) {
  try {
    if (e == nullptr) return;
    under_lock(e, [&] { e->released.push_back(slot); });
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_seek(cv_engine* e, int64_t frame) {
  try {
    if (e == nullptr) return;
    under_lock(e, [&] {
      e->seek_id = e->seek_count.fetch_add(1, std::memory_order_acq_rel) + 1;
      e->seek_pending = true;
      e->seek_frame = frame;
    });
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

namespace {
void request_play(cv_engine* e, std::uint64_t add) {
  std::uint64_t word = e->play_word.load(acq);
  while (!e->play_word.compare_exchange_weak(word, (word & ~std::uint64_t{1}) + add, std::memory_order_acq_rel)) {
  }
}
}  // namespace

extern "C" void cv_engine_play(cv_engine* e) {
  try {
    if (e == nullptr) return;
    e->play_requested_host.store(cv::host_now(), rlx);
    request_play(e, 3);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_pause(cv_engine* e) {
  try {
    if (e == nullptr) return;
    request_play(e, 2);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_audition(cv_engine* e, uint32_t slot, int64_t from, float gain) {
  try {
    if (e == nullptr) return;
    under_lock(e, [&] {
      e->audition_wanted = true;
      e->audition_slot = slot;
      e->audition_from = from;
      e->audition_gain = gain;
    });
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_audition_stop(cv_engine* e) {
  try {
    if (e == nullptr) return;
    under_lock(e, [&] {
      e->audition_wanted = false;
      e->audition_stop_wanted = true;
    });
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_read_state(cv_engine* e, cv_engine_state* s) {
  try {
    if (e == nullptr || s == nullptr) return;
    e->wake_armed.store(true, rel);
    for (;;) {
      const std::uint32_t before = e->position_seq.load(acq);
      const std::int64_t position = e->position.load(rlx);
      const std::uint64_t host = e->position_host.load(rlx);
      std::atomic_thread_fence(std::memory_order_acquire);
      if ((before & 1) == 0 && e->position_seq.load(rlx) == before) {
        s->position = position;
        s->position_host = host;
        break;
      }
    }
    s->output_rate = e->output_rate.load(rlx);
    s->playing = (e->sounding.load(rlx) || (e->play_word.load(acq) & 1) != 0) ? 1 : 0;
    s->ready = e->ready.load(rlx) ? 1 : 0;
    s->auditioning = e->audition_state.load(acq) != cv::kAuditionIdle ? 1 : 0;
    s->cycle_frames = e->cycle_frames.load(rlx);
    s->underruns = e->underruns.load(rlx);
    s->takeovers = e->takeovers.load(rlx);
    s->read_errors = e->read_errors.load(rlx);
    s->play_requested_host = e->play_requested_host.load(rlx);
    s->play_sounded_host = e->play_sounded_host.load(acq);
    s->play_cycle_before_host = e->play_cycle_before_host.load(rlx);
    s->change_requested_host = e->change_requested_host.load(rlx);
    s->change_heard_host = e->change_heard_host.load(rlx);
    s->peak_left = e->peak_left.exchange(0.0f);
    s->peak_right = e->peak_right.exchange(0.0f);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_fake_set_output(cv_engine* e, uint32_t latency_frames, double rate) {
  try {
    if (e == nullptr || !(rate > 0)) return;
    e->output_rate.store(rate, rlx);
    const double ticks = static_cast<double>(latency_frames) / rate * cv::host_ticks_per_second();
    e->latency_ticks.store(static_cast<std::uint64_t>(ticks), rlx);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_fake_hold_mixer(cv_engine* e, int hold) {
  try {
    if (e == nullptr) return;
    if (hold != 0)
      e->mutex.lock();
    else
      e->mutex.unlock();
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_engine_fake_cycle(cv_engine* e, float* out, uint32_t frames, uint64_t host) {
  try {
    if (e == nullptr || !e->fake || (out == nullptr && frames > 0)) return;
    cv::engine_cycle(e, out, frames, host, host);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}
