// The work of one render callback: the next frames of the current play ring with the
// play fade, switches to a prepared ring (at once in silence, by crossfade while
// sounding), automatic pause at the end, the audition on top, peaks and position.
// Runs on the real-time thread: no lock, wait, allocation, free or system call.
#include <algorithm>
#include <cmath>

#include "output/EngineCore.hpp"
#include "core/MemoryOrder.hpp"

namespace cv {

namespace {

// cv_engine_read_state swaps the peak for zero at any moment, so the exchange can fail; a failed
// one reloads seen. Four attempts at most keep the time bounded, and a value not stored by then is
// dropped.
void raise_peak(std::atomic<float>& peak, float value) {
  float seen = peak.load(rlx);
  for (int attempt = 0; attempt < 4 && value > seen; ++attempt) {
    if (peak.compare_exchange_weak(seen, value, rlx)) return;
  }
}

}  // namespace

void engine_cycle(cv_engine* e, float* out, std::uint32_t frames, std::uint64_t output_host, std::uint64_t now) {
  [[maybe_unused]] RealtimeScope realtime;
  // 1.
  e->cycle_frames.store(frames, rlx);
  // Bit 0 says whether play is wanted and the bits above count requests: play on word 4 gives 7,
  // pause on 7 gives 8. Even a repeated play therefore changes the word.
  const std::uint64_t word = e->play_word.load(acq);
  // This acquire pairs with the release at the end of begin_change and makes the plain change_
  // fields readable.
  const std::uint64_t seq = e->change_seq.load(acq);
  bool wanted = (word & 1) != 0;

  // 2. A new change.
  if (seq != e->seen_seq) {
    e->seen_seq = seq;
    const PlayRing& cur = *e->rings[e->current_ring];
    const std::int64_t p = cur.base + cur.read.load(rlx);
    if (e->fade == 0) {
      // In silence a ring can be swapped without a fade, but unless it comes from a seek it must
      // begin at exactly the next frame to play; otherwise it is refused and the mixer builds it
      // again.
      if (e->change_seek != 0 || e->change_start == p) {
        e->current_ring = e->change_ring;
        e->takeovers.fetch_add(1, rlx);
        e->change_heard_at = now;
        if (e->change_seek != 0) e->seek_heard.store(e->change_seek, rel);
        e->change_took = true;
        e->change_late = false;
      } else {
        e->change_took = false;
        e->change_late = false;
      }
      e->change_ack.store(seq, rel);
    } else if (e->change_stopped) {
      e->change_took = false;
      e->change_late = false;
      e->change_ack.store(seq, rel);
    } else if (e->change_due < p) {
      // Late means the switch frame has passed, and the mixer answers with a wider margin. A due
      // frame equal to p can still be met.
      e->change_took = false;
      e->change_late = true;
      e->change_ack.store(seq, rel);
    } else {
      e->xfade_pending = true;
      e->xfade_ack = seq;
      e->xfade_ring = e->change_ring;
      e->xfade_at = e->change_due;
      e->xfade_seek = e->change_seek;
    }
  }

  // 3. Set up.
  PlayRing* ring = e->rings[e->current_ring].get();
  std::int64_t r = ring->read.load(rlx);
  std::int64_t w = ring->write.load(acq);
  std::int64_t pos = ring->base + r;
  std::int64_t end = ring->end;
  PlayRing* next = e->xfade_pending ? e->rings[e->xfade_ring].get() : nullptr;
  std::int64_t n = next != nullptr ? next->read.load(rlx) : 0;
  std::int64_t nw = next != nullptr ? next->write.load(acq) : 0;
  // A play from silence after a seek waits until the seek's ring is taken, so that it doesn't
  // start with frames from the old place.
  const bool seekWait = wanted && e->fade == 0 && e->seek_heard.load(acq) != e->seek_count.load(acq);

  // 4. The frames.
  std::uint32_t j = 0;
  bool underrun = false;
  float peakL = 0;
  float peakR = 0;
  for (; j < frames; ++j) {
    if ((!wanted || seekWait) && e->fade == 0) break;
    // The equality can't be stepped over: step 2 refuses a due frame behind p, and pos moves one
    // frame at a time.
    if (e->xfade_pending && !e->xfade_running && pos == e->xfade_at) {
      e->xfade_running = true;
      e->xfade_step = 0;
      e->xfade_host = now;
    }
    if (r == w) {
      w = ring->write.load(acq);
      if (r == w) {
        underrun = true;
        break;
      }
    }
    // Both rings are checked before either is advanced, so an underrun in the middle of a
    // crossfade leaves them aligned for the next cycle.
    if (e->xfade_running && n == nw) {
      nw = next->write.load(acq);
      if (n == nw) {
        underrun = true;
        break;
      }
    }
    const float* f = ring->frame(r);
    float left = f[0];
    float right = f[1];
    ++r;
    ++pos;
    if (e->xfade_running) {
      const float a = (static_cast<float>(e->xfade_step) + 0.5f) / 240.0f;
      const float* g = next->frame(n);
      left = left * (1 - a) + g[0] * a;
      right = right * (1 - a) + g[1] * a;
      ++n;
      if (++e->xfade_step == kFadeFrames) {
        // The old ring's index goes out before the acknowledgement below; after that the mixer may
        // reset this ring for another change.
        ring->read.store(r, rel);
        e->current_ring = e->xfade_ring;
        ring = next;
        r = n;
        w = nw;
        end = ring->end;
        pos = ring->base + n;
        next = nullptr;
        e->xfade_pending = false;
        e->xfade_running = false;
        e->takeovers.fetch_add(1, rlx);
        e->change_heard_at = e->xfade_host;
        if (e->xfade_seek != 0) e->seek_heard.store(e->xfade_seek, rel);
        e->change_took = true;
        e->change_late = false;
        e->change_ack.store(e->xfade_ack, rel);
      }
    }
    if (wanted) {
      if (e->fade == 0) {
        e->play_cycle_before_host.store(e->last_cycle_host, rlx);
        e->play_sounded_host.store(now, rel);
        e->fade = 1;
      } else if (e->fade < kFadeFrames) {
        ++e->fade;
      }
    } else {
      --e->fade;
    }
    const float gain = static_cast<float>(e->fade) / 240.0f;
    out[2 * j] = left * gain;
    out[2 * j + 1] = right * gain;
    if (wanted && pos >= end && !e->xfade_pending && e->seek_heard.load(acq) == e->seek_count.load(acq)) {
      // The exchange succeeds only if the word is unchanged since the cycle began, so a play or
      // pause made meanwhile wins over the automatic pause.
      std::uint64_t expected = word;
      e->play_word.compare_exchange_strong(expected, (word & ~std::uint64_t{1}) + 2, std::memory_order_acq_rel);
      e->ends.fetch_add(1, rlx);
      wanted = false;
    }
    peakL = std::max(peakL, std::fabs(out[2 * j]));
    peakR = std::max(peakR, std::fabs(out[2 * j + 1]));
  }

  // 5.
  std::fill(out + std::size_t{j} * 2, out + std::size_t{frames} * 2, 0.0f);
  e->last_cycle_host = now;
  if (underrun) e->underruns.fetch_add(1, rlx);

  // 6. Read indices back.
  if (e->xfade_pending && !wanted && e->fade == 0) {
    // In silence pos no longer advances to the switch frame, so the change is settled here: a
    // crossfade under way jumps to its new ring, one not begun is refused. Left unanswered, it
    // would keep the mixer from preparing another.
    if (e->xfade_running) {
      ring->read.store(r, rel);
      e->current_ring = e->xfade_ring;
      ring = next;
      r = n;
      pos = ring->base + n;
      e->takeovers.fetch_add(1, rlx);
      e->change_heard_at = now;
      if (e->xfade_seek != 0) e->seek_heard.store(e->xfade_seek, rel);
      e->change_took = true;
    } else {
      e->change_took = false;
    }
    e->change_late = false;
    e->change_ack.store(e->xfade_ack, rel);
    e->xfade_pending = false;
    e->xfade_running = false;
    ring->read.store(r, rel);
  } else {
    ring->read.store(r, rel);
    if (e->xfade_pending && next != nullptr) next->read.store(n, rel);
  }

  // 7.
  e->sounding.store(wanted || e->fade > 0, rlx);

  // 8. Audition.
  const int state = e->audition_state.load(acq);
  if (state != kAuditionPlaying && state != kAuditionStopping) {
    e->audition_fade = 0;
  } else {
    PlayRing& a = *e->audition_ring;
    std::int64_t ar = a.read.load(rlx);
    std::int64_t aw = a.write.load(acq);
    bool endedNow = false;
    for (std::uint32_t k = 0; k < frames; ++k) {
      if (state == kAuditionPlaying) {
        if (e->audition_fade < kFadeFrames) ++e->audition_fade;
      } else if (e->audition_fade == 0 || --e->audition_fade == 0) {
        // The index is stored before the state turns idle, because the mixer may reset this ring
        // once it sees idle.
        a.read.store(ar, rel);
        e->audition_state.store(kAuditionIdle, rel);
        endedNow = true;
        break;
      }
      if (ar == aw) {
        aw = a.write.load(acq);
        if (ar == aw) break;
      }
      const float g = static_cast<float>(e->audition_fade) / 240.0f;
      const float* f = a.frame(ar);
      out[2 * k] += g * f[0];
      out[2 * k + 1] += g * f[1];
      ++ar;
    }
    if (!endedNow) {
      a.read.store(ar, rel);
      // The mixer sets the flag after its last write, so once the flag is seen the write index
      // read here is final; an empty ring without it is only a gap.
      if (state == kAuditionPlaying && e->audition_ended.load(acq) && ar == a.write.load(acq)) {
        e->audition_fade = 0;
        e->audition_state.store(kAuditionIdle, rel);
      } else if (state == kAuditionStopping && e->audition_fade == 0) {
        e->audition_state.store(kAuditionIdle, rel);
      }
    }
  }

  // 9. Peaks (the audition is not part of them).
  raise_peak(e->peak_left, peakL);
  raise_peak(e->peak_right, peakR);

  // 10. Position.
  e->position_seq.fetch_add(1, rlx);
  // The count is odd while the pair is being written; the fence keeps these stores behind it, and
  // a reader who meets an odd or changed count tries again.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  e->position.store(pos, rlx);
  const double ahead = static_cast<double>(frames) * e->ticks_per_frame;
  // The time belongs to pos, the frame after the last one written, hence the length of the cycle
  // on top: 480 frames add 10 ms.
  e->position_host.store(output_host + e->latency_ticks.load(rlx) + static_cast<std::uint64_t>(ahead), rlx);
  e->position_seq.fetch_add(1, rel);
}

}  // namespace cv
