/*
 * Keeps the play rings and the audition ring filled ahead of the render callback and closes
 * released sources. Each pass of the loop takes the application's requests under the mutex, then
 * works without it: step settles and prepares changes and writes frames, close_released frees
 * slots, notify reports. A change is built in the ring that isn't playing, published through
 * change_seq and answered through change_ack; until the answer comes no other is begun.
 */
#include "output/MixerThread.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "core/HostClock.hpp"
#include "core/ThreadName.hpp"
#include "core/MemoryOrder.hpp"

namespace cv {

MixerThread::MixerThread(cv_engine* e)
    : engine(e),
      mixer(e->sources),
      out_buffer(new float[8192]()),
      read_buffer(new float[8192]()),
      arrangement(std::make_shared<const Arrangement>()) {
  ring_arrangements[0] = arrangement;
  ring_arrangements[1] = nullptr;
  releases.reserve(64);
  taken.reserve(64);
}

void MixerThread::run() {
  name_thread("Corvane mixer");
  // The time-constraint policy's nearest Linux form: a real-time round-robin priority
  // when the system grants it; otherwise the thread runs at normal priority.
  sched_param param{};
  param.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);

  std::unique_lock lock(engine->mutex.raw());
  while (!engine->quit) {
    // The deadline is fixed before the inner loop, so early wakeups don't extend the wait. Without
    // a request a pass still begins after about 3 ms, which keeps the rings filled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    while (!engine->quit && !engine->pending && !engine->seek_pending && !engine->audition_wanted &&
           !engine->audition_stop_wanted && engine->released.empty()) {
      if (engine->condition.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    if (engine->quit) break;
    Shared old;
    if (engine->pending) {
      old = std::move(arrangement);
      arrangement = std::move(engine->pending);
      engine->pending = nullptr;
      requested_host = engine->submit_host;
      change_wanted = true;
    }
    if (engine->seek_pending) {
      engine->seek_pending = false;
      seek_frame = engine->seek_frame;
      seek_id = engine->seek_id;
      change_wanted = true;
      seek_wanted = true;
    }
    if (engine->audition_wanted) {
      engine->audition_wanted = false;
      audition_start = true;
      audition_slot = engine->audition_slot;
      audition_from = engine->audition_from;
      audition_gain = engine->audition_gain;
    }
    if (engine->audition_stop_wanted) {
      engine->audition_stop_wanted = false;
      audition_start = false;
      audition_active = false;
      int playing = kAuditionPlaying;
      engine->audition_state.compare_exchange_strong(playing, kAuditionStopping, std::memory_order_acq_rel);
    }
    if (!engine->released.empty()) {
      taken.swap(engine->released);
    }
    // The callback is copied under the mutex and called after it is released, so a wake that calls
    // the engine doesn't lock against this thread.
    const cv_wake_fn wake = engine->wake_fn;
    void* context = engine->wake_context;
    lock.unlock();
    old.reset();  // the replaced arrangement is freed here, outside the lock
    releases.insert(releases.end(), taken.begin(), taken.end());
    taken.clear();
    step();
    close_released();
    notify(wake, context);
    lock.lock();
  }
}

// target is a ring index, not a timeline frame, and must lie no more than the ring's size ahead of
// read. The write index is released after each block, so the callback can play the first 4096
// frames while the next are mixed.
void MixerThread::top_up(PlayRing& r, const Arrangement& a, std::int64_t target) {
  std::int64_t w = r.write.load(rlx);
  while (w < target) {
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(target - w, Mixer::kMaxFrames));
    mixer.mix(a, r.base + w, n, out_buffer.get());
    r.put(w, out_buffer.get(), n);
    w += n;
    r.write.store(w, rel);
  }
}

void MixerThread::step() {
  // 1. Acknowledgement.
  if (in_flight && engine->change_ack.load(acq) == published) {
    in_flight = false;
    if (engine->change_took) {
      // Playback has moved to the other ring, so the old one drops its arrangement and slots used
      // only there can be closed.
      ring_arrangements[ring] = nullptr;
      ring = flight_ring;
      lead = lead_start;
      lead_seen = engine->rings[ring]->read.load(acq);
      // A taken change narrows the margin by 64 frames, down to 0; a late one widens it by 256, up
      // to 9600.
      margin = std::max<std::int64_t>(margin, 64) - 64;
      if (flight_requested_host != 0) {
        engine->change_requested_host.store(flight_requested_host, rlx);
        engine->change_heard_host.store(engine->change_heard_at, rlx);
      }
    } else {
      if (engine->change_late) margin = std::min<std::int64_t>(margin, 9344) + 256;
      change_wanted = true;
      // A refused seek is asked for again unless a newer one has arrived, which must win.
      if (flight_seek && !seek_wanted) {
        seek_wanted = true;
        seek_frame = flight_seek_frame;
        seek_id = flight_seek_id;
      }
      if (requested_host == 0) requested_host = flight_requested_host;
    }
    flight_arrangement = nullptr;
  }
  // 2.
  if (!in_flight && change_wanted) begin_change();
  // 3.
  if (in_flight) {
    PlayRing& f = *engine->rings[flight_ring];
    top_up(f, *ring_arrangements[flight_ring], f.read.load(acq) + std::min<std::int64_t>(f.frames(), lead_start));
  }
  // 4.
  PlayRing& cur = *engine->rings[ring];
  const std::int64_t r = cur.read.load(acq);
  // The lead grows by the frames played: after 500 are read the target moves by 1000, 500 to
  // replace them and 500 more in hand, until lead_max.
  if (r > lead_seen) lead = std::min(lead + (r - lead_seen), lead_max);
  lead_seen = r;
  top_up(cur, *ring_arrangements[ring], cur.read.load(acq) + std::min(cur.frames(), lead));
  // 5. Audition.
  PlayRing& a = *engine->audition_ring;
  if (audition_start) {
    const int state = engine->audition_state.load(acq);
    // Only in the idle state does the callback leave this ring alone, so only then may its indices
    // be reset. A start during another audition first asks that one to fade out and stays wanted
    // for a later pass.
    if (state == kAuditionIdle) {
      audition_start = false;
      audition_active = true;
      audition_pos = audition_from;
      a.write.store(0, rlx);
      a.read.store(0, rlx);
      audition_lead = audition_lead_start;
      audition_seen = 0;
      engine->audition_ended.store(false, rlx);
      fill_audition(a);
      engine->audition_state.store(kAuditionPlaying, rel);
    } else if (state == kAuditionPlaying) {
      engine->audition_state.store(kAuditionStopping, rel);
    }
  } else if (audition_active && engine->audition_state.load(acq) == kAuditionPlaying) {
    fill_audition(a);
  }
}

// Must run only with no change in flight, because it resets and fills the spare ring, which the
// callback may otherwise be crossfading into.
void MixerThread::begin_change() {
  const int next = 1 - ring;
  const bool live = engine->sounding.load(acq) || (engine->play_word.load(acq) & 1) != 0;
  const PlayRing& cur = *engine->rings[ring];
  const std::int64_t p = cur.base + cur.read.load(acq);
  // The switch frame should still lie ahead when the callback learns of it: with margin 0 and
  // cycles of 1024 frames it is p + 1152, with cycles of 128 it is p + 384.
  const std::int64_t due = p + margin + std::max<std::int64_t>(engine->cycle_frames.load(rlx), 256) + 128;
  // A seek begins where it was asked to; a live change begins at its switch frame, so that both
  // rings run in step through the crossfade; a stopped one begins at the next frame to play.
  const std::int64_t start = seek_wanted ? seek_frame : (live ? due : p);
  PlayRing& n = *engine->rings[next];
  n.write.store(0, rlx);
  n.read.store(0, rlx);
  n.base = start;
  n.end = arrangement->length;
  ring_arrangements[next] = arrangement;
  top_up(n, *arrangement, n.read.load(rlx) + std::min<std::int64_t>(n.frames(), 4096));
  flight_arrangement = arrangement;
  flight_requested_host = requested_host;
  flight_seek = seek_wanted;
  flight_seek_frame = seek_frame;
  flight_seek_id = seek_id;
  flight_ring = next;
  requested_host = 0;
  engine->change_ring = next;
  engine->change_due = due;
  engine->change_start = start;
  engine->change_stopped = !live;
  engine->change_seek = seek_wanted ? seek_id : 0;
  engine->ready.store(false, rlx);
  ++published;
  // The change_ fields and the first frames must be written before this release store; the
  // callback uses them as soon as it sees the new number.
  engine->change_seq.store(published, rel);
  in_flight = true;
  change_wanted = false;
  seek_wanted = false;
}

void MixerThread::fill_audition(PlayRing& a) {
  const std::int64_t frames = cv_sources_frames(engine->sources, audition_slot);
  const std::uint32_t channels = cv_sources_channels(engine->sources, audition_slot);
  const std::int64_t r = a.read.load(acq);
  if (r > audition_seen) audition_lead = std::min(audition_lead + (r - audition_seen), audition_lead_max);
  audition_seen = r;
  const std::int64_t target = r + audition_lead;
  std::int64_t w = a.write.load(rlx);
  while (w < target && audition_active) {
    const std::int64_t left = frames - audition_pos;
    if (left < 1 || channels == 0) {
      audition_active = false;
      engine->audition_ended.store(true, rel);
      break;
    }
    const auto n = static_cast<std::uint32_t>(std::min({left, std::int64_t{4096}, target - w}));
    mixer.reader().read(audition_slot, audition_pos, n, read_buffer.get());
    float* o = out_buffer.get();
    const float* in = read_buffer.get();
    for (std::uint32_t k = 0; k < n; ++k) {
      o[2 * k] = (channels == 1 ? in[k] : in[2 * k]) * audition_gain;
      o[2 * k + 1] = (channels == 1 ? in[k] : in[2 * k + 1]) * audition_gain;
    }
    a.put(w, o, n);
    audition_pos += n;
    w += n;
    a.write.store(w, rel);
  }
}

// Closes the released slots that the mixer no longer reads; the rings' arrangements count because
// those rings are still topped up. Slots in use move to the front of the list and are tried again
// on the next pass.
void MixerThread::close_released() {
  std::size_t kept = 0;
  for (const std::uint32_t slot : releases) {
    const bool used = arrangement->uses(slot) || (ring_arrangements[0] && ring_arrangements[0]->uses(slot)) ||
                      (ring_arrangements[1] && ring_arrangements[1]->uses(slot)) ||
                      ((audition_start || audition_active) && audition_slot == slot);
    if (used) {
      releases[kept++] = slot;
    } else {
      mixer.reader().forget(slot);
      sources_close(engine->sources, slot);
    }
  }
  releases.resize(kept);
}

void MixerThread::notify(cv_wake_fn wake, void* context) {
  const PlayRing& cur = *engine->rings[ring];
  const bool ready = (cur.write.load(rlx) - cur.read.load(acq)) > 4095 && !in_flight;
  News news;
  news.sounding = engine->sounding.load(rlx);
  news.ready = ready;
  news.underruns = static_cast<std::int64_t>(engine->underruns.load(rlx));
  news.takeovers = static_cast<std::int64_t>(engine->takeovers.load(rlx));
  news.ends = static_cast<std::int64_t>(engine->ends.load(rlx));
  news.auditioning = engine->audition_state.load(acq) != kAuditionIdle;
  news.read_errors = static_cast<std::int64_t>(engine->read_errors.load(rlx));
  engine->ready.store(ready, rlx);
  engine->read_errors.store(mixer.reader().readErrors(), rlx);
  if (news != last_news) {
    last_news = news;
    // The exchange allows one wake until cv_engine_read_state arms it again; news in between needs
    // no call, because that read fetches the current state.
    if (wake != nullptr && engine->wake_armed.exchange(false)) wake(context);
  }
}

}  // namespace cv
