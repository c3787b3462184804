#pragma once
// The output engine object shared by application threads, the mixer thread and the
// render callback. Each field has one writer; see the comments by group.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/RealtimeGuard.hpp"
#include "cv_output.h"
#include "output/Arrangement.hpp"
#include "core/Ring.hpp"

namespace cv {

class MixerThread;
class OutputDevice;

inline constexpr std::int64_t kPlayRingFrames = 131'072;
inline constexpr std::int64_t kAuditionRingFrames = 65'536;

// A ring of stereo playback frames; index i holds timeline frame base + i, up to end.
struct PlayRing : Ring {
  explicit PlayRing(std::int64_t frames) : Ring(frames, 2) {}
  std::int64_t base = 0;
  std::int64_t end = 0;
};
inline constexpr int kFadeFrames = 240;

enum AuditionState : int { kAuditionIdle = 0, kAuditionPlaying = 1, kAuditionStopping = 2 };

}  // namespace cv

struct cv_engine {
  // setup
  cv_sources* sources = nullptr;
  std::unique_ptr<cv::OutputDevice> device;  // null in a fake
  bool fake = false;
  std::atomic<double> output_rate{48'000.0};    // device side or fake_set_output
  std::atomic<std::uint64_t> latency_ticks{0};  // device side or fake_set_output
  double ticks_per_frame = 0;

  // rings
  std::unique_ptr<cv::PlayRing> rings[2];
  std::unique_ptr<cv::PlayRing> audition_ring;

  // change hand-over, written by the mixer thread
  std::atomic<std::uint64_t> change_seq{0};
  int change_ring = 0;
  std::int64_t change_due = 0;
  std::int64_t change_start = 0;
  bool change_stopped = false;
  std::uint64_t change_seek = 0;

  // change outcome, written by the render callback
  std::atomic<std::uint64_t> change_ack{0};
  bool change_took = false;
  bool change_late = false;
  std::uint64_t change_heard_at = 0;

  // render callback only
  int current_ring = 0;
  int fade = 0;
  std::uint64_t seen_seq = 0;
  bool xfade_pending = false;
  std::uint64_t xfade_ack = 0;
  int xfade_ring = 0;
  std::int64_t xfade_at = 0;
  std::uint64_t xfade_seek = 0;
  bool xfade_running = false;
  int xfade_step = 0;
  std::uint64_t xfade_host = 0;
  int audition_fade = 0;
  std::uint64_t last_cycle_host = 0;

  // lock-free requests from the application
  std::atomic<std::uint64_t> play_word{0};
  std::atomic<std::uint64_t> seek_count{0};

  // published by the render callback
  std::atomic<std::uint64_t> seek_heard{0};
  std::atomic<bool> sounding{false};
  std::atomic<std::uint64_t> underruns{0};
  std::atomic<std::uint64_t> takeovers{0};
  std::atomic<std::uint64_t> ends{0};
  std::atomic<std::uint64_t> play_sounded_host{0};
  std::atomic<std::uint64_t> play_cycle_before_host{0};
  std::atomic<std::uint32_t> cycle_frames{0};
  std::atomic<float> peak_left{0};
  std::atomic<float> peak_right{0};
  std::atomic<int> audition_state{cv::kAuditionIdle};
  std::atomic<std::uint32_t> position_seq{0};
  std::atomic<std::int64_t> position{0};
  std::atomic<std::uint64_t> position_host{0};

  // published by the mixer thread
  std::atomic<bool> ready{false};
  std::atomic<std::uint64_t> read_errors{0};
  std::atomic<std::uint64_t> change_requested_host{0};
  std::atomic<std::uint64_t> change_heard_host{0};
  std::atomic<bool> audition_ended{false};

  // written by application threads
  std::atomic<std::uint64_t> play_requested_host{0};

  // under the mutex
  cv::GuardedMutex mutex;
  std::condition_variable condition;
  std::thread thread;
  bool quit = false;
  std::shared_ptr<const cv::Arrangement> pending;
  std::uint64_t submit_host = 0;
  bool seek_pending = false;
  std::int64_t seek_frame = 0;
  std::uint64_t seek_id = 0;
  bool audition_wanted = false;
  bool audition_stop_wanted = false;
  std::uint32_t audition_slot = 0;
  std::int64_t audition_from = 0;
  float audition_gain = 1.0f;
  std::vector<std::uint32_t> released;
  cv_wake_fn wake_fn = nullptr;
  void* wake_context = nullptr;

  // other
  std::atomic<bool> wake_armed{true};
  std::unique_ptr<cv::MixerThread> mixer_thread;

  cv_engine();
  ~cv_engine();
};

namespace cv {

// One render cycle: `out` gets `frames` interleaved stereo frames; `output_host` is when
// the first of them leaves for the device, `now` when the cycle runs.
void engine_cycle(cv_engine* engine, float* out, std::uint32_t frames, std::uint64_t output_host, std::uint64_t now);

}  // namespace cv
