// The capture's flat interface and its "Corvane recorder" thread, which does every
// blocking step: starting and stopping the input, the take files, drains and syncs.
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "capture/CaptureCore.hpp"
#include "cv_fakes.h"
#include "capture/CaptureInput.hpp"
#include "core/HostClock.hpp"
#include "core/ThreadName.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Answers 0 where there is no input, which begin_take refuses as CV_ERR_DEVICE.
double current_rate(cv_capture* c) {
  if (c->fake) return c->fake_rate.load();
  return c->input ? c->input->nominalRate() : 0.0;
}

// Stops the input; false when a held stop or the device did not stop in time.
bool stop_input(cv_capture* c) {
  bool ok = true;
  // The exchange makes a second stop do nothing and succeed, so the recorder may stop again as it
  // quits.
  if (!c->input_started.exchange(false)) return true;
  if (c->fake) {
    ok = cv::fake_wait_for_release(c);
    c->fake_stop.store(true);
    // Once joined, the fake's thread stores no more frames, so end_take can read the final write
    // position.
    if (c->fake_input.joinable()) c->fake_input.join();
  } else if (c->input) {
    ok = c->input->stop();
  }
  // Otherwise the meters would go on showing the last level of a stopped input.
  for (std::uint32_t i = 0; i < c->sources; ++i) c->levels[i].store(0.0f);
  return ok;
}

// Does nothing when the input already runs, so a take goes on with the input opened for levels. A
// fake is only marked as started here: its thread begins in begin_take.
bool start_input(cv_capture* c, cv_status& status) {
  status = CV_OK;
  if (c->input_started.load()) return true;
  if (!c->fake) {
    status = c->input ? c->input->start(c) : CV_ERR_DEVICE;
    if (status != CV_OK) return false;
  }
  c->input_started.store(true);
  return true;
}

// Converters for frames at `rate`: none at 48 kHz; false when one cannot be made.
bool convert_from(cv_capture* c, double rate) {
  for (std::uint32_t i = 0; i < c->sources; ++i) {
    c->converters[i].reset();
    // On failure the sources after this one keep their former converters. The callers allow for
    // it: begin_take resets them all, and drain sets `unconvertible`, which write_frames looks at
    // first.
    if (rate != 48'000.0 && !(c->converters[i] = cv::RateConverter::make(rate))) return false;
  }
  return true;
}

// Ring frames [from, to) into the take files through the current converters; `last`
// flushes what the converters hold.
void write_frames(cv_capture* c, std::int64_t from, std::int64_t to, bool last, std::vector<float>& samples,
                  std::vector<float>& converted) {
  const std::int64_t n = to - from;
  samples.resize(static_cast<std::size_t>(n));
  for (std::uint32_t i = 0; i < c->sources; ++i) {
    // Picks one source's samples out of the ring's frames, since each source has a file of its
    // own.
    for (std::int64_t k = 0; k < n; ++k) samples[static_cast<std::size_t>(k)] = c->ring->frame(from + k)[i];
    if (c->unconvertible) {
      // Frames at a rate nothing converts are not written as if they were 48 kHz.
      if (n > 0) c->write_errors.fetch_add(1);
    } else if (c->converters[i]) {
      converted.clear();
      // Runs even for no frames, so that `last` can still flush what the converter holds.
      const bool ok = c->converters[i]->process(samples.data(), samples.size(), last, converted);
      if (!ok) c->write_errors.fetch_add(1);
      // What a failed conversion did give is still written; the failure is only counted.
      if (!converted.empty() && !c->writers[i].append(converted.data(), static_cast<std::uint32_t>(converted.size())))
        c->write_errors.fetch_add(1);
    } else if (n > 0 && !c->writers[i].append(samples.data(), static_cast<std::uint32_t>(n))) {
      c->write_errors.fetch_add(1);
    }
  }
}

// Moves the confirmed frames from the ring to the files, split at each rate change. With read at
// 1000, accepted at 5000 and a change at 3000, frames 1000 to 2999 go through the old converters
// and 3000 to 4999 through the new ones.
void drain(cv_capture* c, bool final, std::vector<float>& samples, std::vector<float>& converted) {
  std::int64_t from = c->ring->read.load(std::memory_order_acquire);
  const std::int64_t to = c->accepted.load(std::memory_order_acquire);
  // Every change up to `to` was counted before `to` was confirmed: each stretch before one
  // is finished at its own rate, and the files go on at the new one.
  const std::uint32_t seen = c->changes.load(std::memory_order_acquire);
  while (c->changes_followed != seen) {
    // changes_followed only counts up during a take; the remainder gives its slot in the fixed
    // array of pending changes.
    const cv::StreamChange change = c->stream_changes[c->changes_followed % cv::kPendingChanges];
    // A change beyond the confirmed frames stays unfollowed and is met again by a later drain.
    if (change.at > to) break;
    // The flush must come before convert_from, which drops the old converters and whatever they
    // still hold.
    write_frames(c, from, change.at, true, samples, converted);
    from = change.at;
    c->unconvertible = !convert_from(c, change.rate);
    if (c->unconvertible) c->write_errors.fetch_add(1);
    const std::uint32_t marked = c->changes_marked.load();
    // A mark is a position in the written file, not in the ring; the first source's file stands
    // for all of them.
    const std::int64_t at = c->writers[0].frameCount();
    // A change too close to the last marked one shares its mark. The converters follow it all the
    // same.
    const bool again = marked > 0 && at - c->changed_at[marked - 1].load() < cv::kOneChangeFrames;
    if (marked < cv::kMaxMarkedChanges && !again) {
      // The position is stored before the count that makes it visible, as cv_capture_read_state
      // reads the count first.
      c->changed_at[marked].store(at);
      c->changes_marked.store(marked + 1);
    }
    ++c->changes_followed;
  }
  write_frames(c, from, to, final, samples, converted);
  // Given back only once the frames are copied out, so the input cannot overwrite frames still
  // being read.
  c->ring->read.store(to, std::memory_order_release);
  c->frames_written.store(c->writers[0].frameCount());
}

// Skips writers that are not open, so it also serves a start that failed partway through the
// sources.
void clean_up_take(cv_capture* c, bool remove) {
  for (std::uint32_t i = 0; i < c->sources; ++i) {
    if (c->writers[i].isOpen()) c->writers[i].finish(remove);
    c->converters[i].reset();
  }
}

// A start on the recorder thread; returns the status.
cv_status begin_take(cv_capture* c, const std::string* audio, const std::string* peaks) {
  cv_status status = CV_OK;
  if (!start_input(c, status)) return status;
  const double rate = current_rate(c);
  // Written this way round, the test refuses a rate that is not a number as well as zero and
  // below.
  if (!(rate > 0)) return CV_ERR_DEVICE;
  for (std::uint32_t i = 0; i < c->sources; ++i) {
    // An empty path means no peaks file for this source, which the writer is told by a null.
    const char* peaksPath = peaks[i].empty() ? nullptr : peaks[i].c_str();
    if (!c->writers[i].open(audio[i].c_str(), peaksPath, 1)) {
      clean_up_take(c, true);
      return CV_ERR_IO;
    }
  }
  if (!convert_from(c, rate)) {
    clean_up_take(c, true);
    return CV_ERR_FORMAT;
  }
  const std::int64_t w = c->ring->write.load();
  // The take begins at the present write position: whatever the ring held before is left out.
  c->accepted.store(w);
  c->ring->read.store(w);
  c->frames_written.store(0);
  c->write_errors.store(0);
  c->dropped.store(0);
  c->fake_produced.store(0);
  c->fake_rate_changed_at.store(-1);
  c->changes.store(0);
  c->changes_followed = 0;
  c->changes_marked.store(0);
  c->unconvertible = false;
  c->device_lost.store(c->fake ? false : !(c->input && c->input->alive()));
  c->start_rate.store(rate);
  c->generation.fetch_add(1, std::memory_order_acq_rel);
  // Set after the positions and counters, with release order, so a thread that sees it true with
  // an acquiring load also sees them reset.
  c->capturing.store(true, std::memory_order_release);
  if (c->fake) {
    c->fake_stop.store(false);
    // The last take's thread was joined by stop_input; assigning over a joinable thread would end
    // the program.
    c->fake_input = std::thread(cv::fake_loop, c);
  }
  return CV_OK;
}

// The end of a take on the recorder thread: every frame the input stored is kept.
cv_status end_take(cv_capture* c, std::vector<float>& samples, std::vector<float>& converted) {
  c->capturing.store(false, std::memory_order_release);
  const bool stopped = stop_input(c);
  // Raised to the write position after the stop, so frames stored but not yet confirmed are
  // written too.
  c->accepted.store(c->ring->write.load());
  drain(c, true, samples, converted);
  bool finished = true;
  for (std::uint32_t i = 0; i < c->sources; ++i) {
    // finish stands first in the condition so that each open writer is finished even after another
    // has failed.
    if (c->writers[i].isOpen()) finished = c->writers[i].finish(false) && finished;
    c->converters[i].reset();
  }
  // Lost writing outranks a slow stop: when both happen, the answer is CV_ERR_IO.
  if (!finished || c->write_errors.load() != 0) return CV_ERR_IO;
  if (!stopped) return CV_ERR_DEVICE;
  return CV_OK;
}

// Runs until a quit, taking the requests in the order open, start, drain, stop, quit. The lock
// guards the request flags and is let go around each blocking step, so the flat interface's calls
// need not wait for the device or the disk.
void recorder_loop(cv_capture* c) {
  cv::name_thread("Corvane recorder");
  std::vector<float> samples;
  std::vector<float> converted;
  samples.reserve(1 << 16);
  std::unique_lock lock(c->lock);
  bool recording = false;
  auto lastBarrier = Clock::now();
  for (;;) {
    // The flags are looked at before waiting, so a request made while the lock was released is not
    // slept through. During a take it wakes at least about every 50 ms to drain, some 2,400 frames
    // at 48 kHz.
    if (!c->open_requested && !c->start_requested && !c->stop_requested && !c->quit_requested) {
      if (recording)
        c->wake.wait_for(lock, std::chrono::milliseconds(50));
      else
        c->wake.wait(lock);
    }
    if (c->open_requested) {
      c->open_requested = false;
      lock.unlock();
      cv_status ignored = CV_OK;
      start_input(c, ignored);  // a failure to open for levels is silent
      lock.lock();
    }
    bool justStarted = false;
    if (c->start_requested) {
      c->start_requested = false;
      std::string audio[cv::kMaxSources];
      std::string peaks[cv::kMaxSources];
      for (std::uint32_t i = 0; i < cv::kMaxSources; ++i) {
        // Copied under the lock, because begin_take reads the paths without it.
        audio[i] = c->audio_paths[i];
        peaks[i] = c->peaks_paths[i];
      }
      lock.unlock();
      const cv_status status = begin_take(c, audio, peaks);
      lock.lock();
      lastBarrier = Clock::now();
      // The status is stored before the phase, so a caller who sees the phase return to idle finds
      // the start's own result.
      c->status.store(status);
      if (status != CV_OK) {
        // A stop asked for during a failed start has nothing to end, and left set it would stop
        // the next take.
        c->stop_requested = false;
        c->phase.store(CV_CAPTURE_IDLE);
      } else {
        cv_capture_phase starting = CV_CAPTURE_STARTING;
        // Only a phase still at starting moves on: a stop during the start has already set
        // stopping, which a plain store would overwrite.
        c->phase.compare_exchange_strong(starting, CV_CAPTURE_RECORDING);
        justStarted = true;
      }
    }
    if (justStarted || recording) {
      lock.unlock();
      drain(c, false, samples, converted);
      // Barriers come about once a second at most, counted from the start of the take.
      if (Clock::now() - lastBarrier >= std::chrono::seconds(1)) {
        for (std::uint32_t i = 0; i < c->sources; ++i)
          if (!c->writers[i].barrier()) c->write_errors.fetch_add(1);
        lastBarrier = Clock::now();
      }
      lock.lock();
      // Set before the stop is looked at, so a stop that came during the start ends the take
      // properly in this same pass.
      recording = true;
    }
    // Quitting during a take ends it just as a stop does, keeping its frames.
    if (c->stop_requested || (c->quit_requested && recording)) {
      c->stop_requested = false;
      lock.unlock();
      const cv_status status = recording ? end_take(c, samples, converted) : CV_ERR_STATE;
      lock.lock();
      c->status.store(status);
      c->phase.store(CV_CAPTURE_IDLE);
      recording = false;
      if (!c->quit_requested) continue;
    }
    if (c->quit_requested && !recording) {
      lock.unlock();
      // Stops an input opened only for levels; after a take it is already stopped and this does
      // nothing.
      stop_input(c);
      return;
    }
  }
}

// Sets up what real and fake captures share. The recorder is not started yet, so the creators can
// still fill in the rest without the lock.
cv_capture* make_capture(std::uint32_t sources) {
  auto* c = new cv_capture();
  c->sources = sources;
  c->ticks_per_second = cv::host_ticks_per_second();
  c->ring = std::make_unique<cv::Ring>(cv::kCaptureRingFrames, sources);
  // The two clocks are read one after the other, so both origins stand for nearly the same moment.
  c->fake_origin_steady_ns = cv::fake_steady_now_ns();
  c->fake_origin_host = cv::host_now();
  return c;
}

// Called last by both creators, since the new thread reads the sources and the input as they left
// them.
void start_recorder(cv_capture* c) { c->recorder = std::thread(recorder_loop, c); }

}  // namespace

// Answers a capture that the caller owns until cv_capture_destroy, or null with the reason in
// `status`, which may itself be null. Exceptions are caught here, as in the other calls, since
// they must not cross the C interface.
extern "C" cv_capture* cv_capture_create(const char* uid, const uint32_t* channels, uint32_t count, cv_status* status) {
  try {
    auto fail = [&](cv_status s) -> cv_capture* {
      if (status != nullptr) *status = s;
      return nullptr;
    };
    if (channels == nullptr || count < 1 || count > cv::kMaxSources) return fail(CV_ERR_ARGUMENT);
    cv_status found = CV_OK;
    auto input = cv::open_pipewire_input(uid != nullptr ? uid : "", found);
    // An input that failed without giving a reason is reported as CV_ERR_DEVICE.
    if (!input) return fail(found != CV_OK ? found : CV_ERR_DEVICE);
    cv_capture* c = make_capture(count);
    c->device_uid = uid != nullptr ? uid : "";
    for (std::uint32_t i = 0; i < count; ++i) c->channels[i] = channels[i];
    c->input = std::move(input);
    start_recorder(c);
    if (status != nullptr) *status = CV_OK;
    return c;
  } catch (...) {
    if (status != nullptr) *status = CV_ERR_IO;
    return nullptr;
  }
}

extern "C" cv_capture* cv_capture_create_fake(uint32_t cycle_frames, uint32_t sources, cv_status* status) {
  try {
    if (sources < 1 || sources > cv::kMaxSources) {
      if (status != nullptr) *status = CV_ERR_ARGUMENT;
      return nullptr;
    }
    cv_capture* c = make_capture(sources);
    c->fake = true;
    // A cycle has at least 16 frames: 0 becomes 16 and 512 stays 512.
    c->fake_cycle = cycle_frames < 16 ? 16 : cycle_frames;
    for (std::uint32_t i = 0; i < sources; ++i) c->channels[i] = i;
    start_recorder(c);
    if (status != nullptr) *status = CV_OK;
    return c;
  } catch (...) {
    if (status != nullptr) *status = CV_ERR_IO;
    return nullptr;
  }
}

// Only leaves a request and returns; the recorder opens the input later.
extern "C" void cv_capture_open(cv_capture* c) {
  try {
    if (c == nullptr) return;
    {
      std::lock_guard lock(c->lock);
      c->open_requested = true;
    }
    c->wake.notify_all();
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

// CV_OK means the request was taken, not that recording began: the outcome shows later in the
// phase and status. Each source needs an audio path, while `peaks`, or any entry in it, may be
// null.
extern "C" cv_status cv_capture_start(cv_capture* c, const char* const* audio, const char* const* peaks) {
  try {
    if (c == nullptr || audio == nullptr) return CV_ERR_ARGUMENT;
    for (std::uint32_t i = 0; i < c->sources; ++i)
      if (audio[i] == nullptr) return CV_ERR_ARGUMENT;
    {
      std::lock_guard lock(c->lock);
      // Checked and changed under one lock, so of two starts at once only one is accepted.
      if (c->phase.load() != CV_CAPTURE_IDLE) return CV_ERR_STATE;
      for (std::uint32_t i = 0; i < cv::kMaxSources; ++i) {
        c->audio_paths[i] = i < c->sources ? audio[i] : "";
        c->peaks_paths[i] = (i < c->sources && peaks != nullptr && peaks[i] != nullptr) ? peaks[i] : "";
      }
      c->start_requested = true;
      c->phase.store(CV_CAPTURE_STARTING);
    }
    c->wake.notify_all();
    return CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

// Returns before the take has ended; the files are finished once the phase is idle again, and the
// status then tells how it went.
extern "C" cv_status cv_capture_stop(cv_capture* c) {
  try {
    if (c == nullptr) return CV_ERR_ARGUMENT;
    {
      std::lock_guard lock(c->lock);
      const cv_capture_phase phase = c->phase.load();
      // A stop is accepted during the start too. A second one finds the phase at stopping and gets
      // CV_ERR_STATE.
      if (phase != CV_CAPTURE_STARTING && phase != CV_CAPTURE_RECORDING) return CV_ERR_STATE;
      c->stop_requested = true;
      c->phase.store(CV_CAPTURE_STOPPING);
    }
    c->wake.notify_all();
    return CV_OK;
  } catch (...) {
    return CV_ERR_IO;
  }
}

// Takes no lock, so it never waits for the recorder. Each value is read on its own, so together
// they may not belong to one exact moment.
extern "C" void cv_capture_read_state(const cv_capture* c, cv_capture_state* s) {
  try {
    if (c == nullptr || s == nullptr) return;
    // Entries beyond the capture's sources and marked changes stay zero.
    std::memset(s, 0, sizeof *s);
    s->phase = c->phase.load();
    s->status = c->status.load();
    s->device_lost = c->device_lost.load() ? 1 : 0;
    s->frames = c->frames_written.load();
    s->dropped = c->dropped.load();
    s->write_errors = c->write_errors.load();
    s->sources = c->sources;
    for (std::uint32_t i = 0; i < c->sources; ++i) s->levels[i] = c->levels[i].load(std::memory_order_relaxed);
    s->changes = c->changes_marked.load();
    // Goes by the count already copied, so a change marked meanwhile is left for the next call.
    for (std::uint32_t i = 0; i < s->changes; ++i) s->changed_at[i] = c->changed_at[i].load();
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

// Waits for the recorder, which first ends any take under way, so it can block on the device and
// the disk. The capture must not be used afterwards.
extern "C" void cv_capture_destroy(cv_capture* c) {
  try {
    if (c == nullptr) return;
    {
      std::lock_guard lock(c->lock);
      c->quit_requested = true;
    }
    c->wake.notify_all();
    if (c->recorder.joinable()) c->recorder.join();
    // Released after the join, as the recorder uses the input until it returns, and before the
    // capture that the input was started with.
    c->input.reset();
    delete c;  // writers still open are finished, keeping their files
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}
