#pragma once
// The capture record shared by the input's real-time thread (or the fake input thread),
// the recorder thread and callers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "takes/CafWriter.hpp"
#include "capture/RateConverter.hpp"
#include "core/Ring.hpp"
#include "cv_capture.h"
#include "cv_fakes.h"

namespace cv {

inline constexpr std::int64_t kCaptureRingFrames = 1 << 20;
inline constexpr std::uint32_t kMaxSources = CV_CAPTURE_MAX_SOURCES;
inline constexpr std::uint32_t kMaxMarkedChanges = CV_CAPTURE_MAX_CHANGES;
// Changes this close together in the take (a quarter second at 48 kHz) are one change of the
// stream that took the server a few cycles to settle in (its clock jumping, then its new rate
// said): each is followed, one is marked.
inline constexpr std::int64_t kOneChangeFrames = 12'000;
// Changes of the stream the input side has seen and the recorder not yet followed; the
// recorder drains every 50 ms, so this many never pile up.
inline constexpr std::uint32_t kPendingChanges = 256;

// Where the input's stream changed: the ring frame from which frames come at `rate`.
struct StreamChange {
  std::int64_t at = 0;
  double rate = 48'000;
};
class CaptureInput;

}  // namespace cv

struct cv_capture {
  // fixed at creation
  std::string device_uid;  // empty: the default input
  std::uint32_t channels[cv::kMaxSources] = {};
  std::uint32_t sources = 1;
  std::unique_ptr<cv::CaptureInput> input;  // null for a fake
  bool fake = false;
  std::uint32_t fake_cycle = 512;
  double ticks_per_second = 1e9;
  // One frame of every source per ring frame. The input side writes (ring->write), the
  // recorder drains (ring->read) up to `accepted`: frames written whose cycle the next
  // cycle's rate check confirmed.
  std::unique_ptr<cv::Ring> ring;
  std::atomic<std::int64_t> accepted{0};

  std::atomic<bool> input_started{false};
  std::atomic<bool> capturing{false};
  std::atomic<bool> device_lost{false};
  // The rate the input delivers now, as it says it (0: not said). A take follows a change.
  std::atomic<double> input_rate{0};
  // Written by the input side during a take, each entry before `changes` counts it.
  cv::StreamChange stream_changes[cv::kPendingChanges];
  std::atomic<std::uint32_t> changes{0};

  std::atomic<std::int64_t> dropped{0};
  std::atomic<std::int64_t> write_errors{0};
  std::atomic<std::int64_t> frames_written{0};
  std::atomic<float> levels[cv::kMaxSources] = {};

  std::atomic<std::uint64_t> generation{0};
  std::atomic<double> start_rate{48'000.0};

  // private to the input thread
  double expected_time = -1;
  std::uint64_t seen_generation = 0;
  double cycle_rate = 48'000;
  double last_time = -1;
  std::uint64_t last_host = 0;
  float level_peaks[cv::kMaxSources] = {};
  std::uint32_t level_frames = 0;

  // recorder side
  std::thread recorder;
  std::mutex lock;
  std::condition_variable wake;
  bool open_requested = false;
  bool start_requested = false;
  bool stop_requested = false;
  bool quit_requested = false;
  std::string audio_paths[cv::kMaxSources];
  std::string peaks_paths[cv::kMaxSources];
  std::atomic<cv_capture_phase> phase{CV_CAPTURE_IDLE};
  std::atomic<cv_status> status{CV_OK};
  cv::CafWriter writers[cv::kMaxSources];
  std::unique_ptr<cv::RateConverter> converters[cv::kMaxSources];
  std::uint32_t changes_followed = 0;
  bool unconvertible = false;  // the rate since the last change has no converter
  // Where each followed change begins in the first source's file (the first ones).
  std::atomic<std::int64_t> changed_at[cv::kMaxMarkedChanges] = {};
  std::atomic<std::uint32_t> changes_marked{0};

  // fake input
  std::thread fake_input;
  std::uint64_t fake_origin_steady_ns = 0;
  std::uint64_t fake_origin_host = 0;
  std::atomic<bool> fake_stop{false};
  std::atomic<std::int64_t> fake_produced{0};
  std::atomic<std::uint32_t> fake_rate{48'000};
  std::atomic<std::int64_t> fake_rate_changed_at{-1};
  std::int64_t fake_hold_until = 0;
  // Set between takes (the input thread starts with a take): what the fake input says.
  cv_capture_fake_feed_fn fake_feed = nullptr;
  void* fake_feed_context = nullptr;
  // How long a stop waits for a held fake stop or a device that does not stop.
  std::int64_t stop_wait_limit_ms = 10'000;
};

namespace cv {

// One cycle of input: `n` frames; source i's samples start at data[i] and step by
// step[i]. Sample time x (-1 unknown) and host time h (0 unknown). True when stored.
bool capture_frames(cv_capture* c, const float* const* data, const std::uint32_t* step, std::uint32_t n, double x,
                    std::uint64_t h);

// The fake input thread's body and the wait for held stops (bounded; false on timeout).
void fake_loop(cv_capture* c);
bool fake_wait_for_release(cv_capture* c);
std::uint64_t fake_steady_now_ns();

}  // namespace cv
