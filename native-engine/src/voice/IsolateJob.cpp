/*
 * Sends a take through an isolation unit that pulls its input, and writes a one-channel result
 * lined up with the take. begin chooses a probe and builds a lead-in, step is called until it
 * returns CV_OK, and end keeps or removes the output. Each step warms the unit up or renders
 * lead-in, take and tail block by block; the last one finds the probe in the output to learn the
 * real delay and cuts the file to match. position_ counts rendered frames and fed_ the input
 * handed over, and both restart together.
 */
#include "voice/IsolateJob.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace cv {

// The monotonic clock does not jump when the system time is set, so the warm-up limit measures
// real elapsed time.
IsolateClock IsolateClock::system() {
  return {[] {
            timespec ts{};
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
          },
          [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

// Returns the probe followed by 12000 samples mirrored from the head, ending on head[1], so that
// the take's first sample continues the mirror without a jump. An empty head gives silence
// instead.
std::vector<float> isolation_prelude(const std::vector<float>& probe, const std::vector<float>& head) {
  std::vector<float> out = probe;
  const auto N = static_cast<std::int64_t>(head.size());
  out.reserve(probe.size() + 12000);
  for (std::int64_t n = 12000; n >= 1; --n) {
    if (N == 0) {
      out.push_back(0.0f);
      continue;
    }
    // The mirror repeats every 2N - 2 samples. For N = 3 that is 4, and the end of the output
    // reads 0, 1, 2, 1 as head indexes. The lower bound of 3 keeps m at 1 for N = 1, where the
    // modulo would otherwise divide by zero.
    const std::int64_t m = std::max<std::int64_t>(2 * N, 3) - 2;
    const std::int64_t o = n % m;
    const std::int64_t i = o < N ? o : m - o;
    out.push_back(head[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, N - 1))]);
  }
  return out;
}

// Converts seconds to whole frames: 0.0105 s is 504. A negative latency counts as 0; one that is
// not finite or is above 4e9 frames fails.
bool IsolateJob::readLatency(std::int64_t& frames) {
  double seconds = 0;
  if (!unit_->latency(seconds) || !std::isfinite(seconds)) return false;
  const double f = std::round(seconds * 48000.0);
  if (f > 4.0e9) return false;
  frames = f > 0 ? static_cast<std::int64_t>(f) : 0;
  return true;
}

// Starts the timeline again from the lead-in. The pass is longer than its input by the latency and
// a tail, so that the delayed end of the take still comes out; capture_ has the same spare room
// after the probe.
void IsolateJob::beginPass(std::int64_t latency) {
  unitLatency_ = latency;
  passLength_ = latency + preludeLength_ + frames_ + kTail;
  fed_ = 0;
  position_ = 0;
  capture_.assign(static_cast<std::size_t>(latency + static_cast<std::int64_t>(probe_.size()) + kTail), 0.0f);
}

// Finds the loudest and quietest seconds from the energies of 4800-frame blocks, ten to a window.
// On equal sums the earliest window wins.
bool IsolateJob::loudestAndQuietest(std::int64_t& start, std::int64_t& quietest) {
  start = quietest = 0;
  if (frames_ < 1) return true;
  std::vector<double> energies;
  std::vector<float> block(4800);
  for (std::int64_t at = 0; at < frames_; at += 4800) {
    if (!reader_.read(at, 4800, block.data())) return false;
    // Four sums side by side, in pairs of doubles, which the compiler would not make itself.
    using Doubles = double __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(8)));
    Doubles low{}, high{};
    for (std::size_t i = 0; i < block.size(); i += 4) {
      Floats a, b;
      std::memcpy(&a, block.data() + i, sizeof a);
      std::memcpy(&b, block.data() + i + 2, sizeof b);
      const Doubles x = __builtin_convertvector(a, Doubles), y = __builtin_convertvector(b, Doubles);
      low += x * x;
      high += y * y;
    }
    energies.push_back((low[0] + low[1]) + (high[0] + high[1]));
  }
  double total = 0, best = -1.0, least = INFINITY;
  for (std::size_t i = 0; i < energies.size(); ++i) {
    // A running sum: from the eleventh block on, the block leaving the window is taken off. At i =
    // 12 the window holds blocks 3 to 12 and starts at frame 14400.
    total += energies[i] - (i >= 10 ? energies[i - 10] : 0.0);
    if (total > best) {
      best = total;
      start = i < 9 ? 0 : static_cast<std::int64_t>(i - 9) * 4800;
    }
    // Only full windows compete for the quietest, or the first block alone would nearly always
    // win. Takes under ten blocks keep 0.
    if (i >= 9 && total < least) {
      least = total;
      quietest = static_cast<std::int64_t>(i - 9) * 4800;
    }
  }
  return true;
}

// Each early return destroys the job. The output is created last, so a failure before that leaves
// no file behind.
std::unique_ptr<IsolateJob> IsolateJob::begin(const char* take, const char* output, std::unique_ptr<IsolationUnit> unit,
                                              IsolateClock clock, cv_status& status) {
  std::unique_ptr<IsolateJob> job(new IsolateJob());
  job->clock_ = std::move(clock);
  if (!job->reader_.open(take)) {
    status = CV_ERR_FORMAT;
    return nullptr;
  }
  job->frames_ = job->reader_.frames();
  job->unit_ = std::move(unit);
  std::int64_t latency = 0;
  if (!job->unit_ || !job->readLatency(latency)) {
    status = CV_ERR_DEVICE;
    return nullptr;
  }
  std::int64_t quietStart = 0;
  if (!job->loudestAndQuietest(job->probeStart_, quietStart)) {
    status = CV_ERR_IO;
    return nullptr;
  }
  // At most one second from the loudest start, less for a short take and 0 for an empty one.
  const std::int64_t probeLength =
      std::max<std::int64_t>(std::min<std::int64_t>(job->frames_ - job->probeStart_, 48000), 0);
  job->probe_.resize(static_cast<std::size_t>(probeLength));
  // The lead-in opens on the quietest second, so that the unit learns the take's noise
  // floor before any voice, then the take's opening, so that the take's first words are
  // cleaned knowing the voice and its noise as well as the later ones.
  std::vector<float> quiet(
      static_cast<std::size_t>(std::max<std::int64_t>(std::min<std::int64_t>(job->frames_ - quietStart, 48000), 0)));
  std::vector<float> opening(static_cast<std::size_t>(std::min(job->frames_, kOpening)));
  if ((probeLength > 0 &&
       !job->reader_.read(job->probeStart_, static_cast<std::uint32_t>(probeLength), job->probe_.data())) ||
      (!quiet.empty() && !job->reader_.read(quietStart, static_cast<std::uint32_t>(quiet.size()), quiet.data())) ||
      (!opening.empty() && !job->reader_.read(0, static_cast<std::uint32_t>(opening.size()), opening.data()))) {
    status = CV_ERR_IO;
    return nullptr;
  }
  job->prelude_ = quiet;
  job->prelude_.insert(job->prelude_.end(), opening.begin(), opening.end());
  // The mirrored head comes from the opening, which holds it.
  static_assert(kOpening >= 12001);
  const std::vector<float> head(opening.begin(),
                                opening.begin() + std::min<std::ptrdiff_t>(std::ssize(opening), 12001));
  // The lead-in is the quiet second, the opening, the probe, then the mirrored head. The mirror
  // must stay last, because the take follows it directly.
  const auto rest = isolation_prelude(job->probe_, head);
  job->prelude_.insert(job->prelude_.end(), rest.begin(), rest.end());
  job->preludeLength_ = static_cast<std::int64_t>(job->prelude_.size());
  job->beginPass(latency);
  job->started_ = job->clock_.nanoseconds();
  // The null peaks path matters: CafWriter::keep refuses a writer with peaks, and step depends on
  // keep.
  if (output == nullptr || !job->writer_.open(output, nullptr, 1)) {
    status = CV_ERR_IO;
    return nullptr;
  }
  status = CV_OK;
  return job;
}

// A job dropped before end removes its partial output; after end the writer is closed and nothing
// happens.
IsolateJob::~IsolateJob() {
  if (writer_.isOpen()) writer_.finish(true);
}

// The unit's input callback, run from render. A unit may ask in several parts: after 100 frames,
// fed_ has moved by 100 and the next request starts at sample 100 of the block. Asking beyond the
// block gets silence and sets starved_, which pull turns into an error.
void IsolateJob::feed(void* context, float* destination, std::uint32_t frames) {
  auto* job = static_cast<IsolateJob*>(context);
  for (std::uint32_t k = 0; k < frames; ++k) {
    const std::int64_t i = job->fed_ - job->blockBase_ + k;
    if (i >= 0 && i < job->blockFrames_) {
      destination[k] = job->inputBlock_[static_cast<std::size_t>(i)];
    } else {
      destination[k] = 0.0f;
      job->starved_ = true;
    }
  }
  job->fed_ += frames;
}

// Prepares one input block at position_ and renders it into outputBlock_. It does not move
// position_; the caller does.
cv_status IsolateJob::pull() {
  // Ties the block to the feed count, so the first sample requested is inputBlock_[0].
  blockBase_ = fed_;
  blockFrames_ = kBlock;
  // With 100 lead-in samples left, the block takes those and continues from take frame 0.
  const std::int64_t fromPrelude =
      std::min<std::int64_t>(std::max<std::int64_t>(preludeLength_ - position_, 0), kBlock);
  if (fromPrelude > 0)
    std::copy(prelude_.begin() + position_, prelude_.begin() + position_ + fromPrelude, inputBlock_.begin());
  if (fromPrelude < kBlock) {
    const std::int64_t first = position_ + fromPrelude - preludeLength_;
    if (!reader_.read(first, static_cast<std::uint32_t>(kBlock - fromPrelude), inputBlock_.data() + fromPrelude))
      return CV_ERR_IO;
  }
  // starved_ is tested after render, since it is render that can set it.
  if (!unit_->render(static_cast<double>(position_), static_cast<std::uint32_t>(kBlock), outputBlock_.data(), &feed,
                     this) ||
      starved_)
    return CV_ERR_DEVICE;
  return CV_OK;
}

// Finds the offset at which the captured output best matches the probe. capture_ begins where the
// probe's input entered the pass, so the offset is itself the delay. Without a probe or a
// convincing match, the latency the unit reported is used.
std::int64_t IsolateJob::measureDelay() const {
  std::int64_t delay = unitLatency_;
  const auto P = static_cast<std::int64_t>(probe_.size());
  const auto C = static_cast<std::int64_t>(capture_.size());
  if (P == 0 || P >= C) return delay;
  // A first search on sums of eight samples tries an eighth of the offsets with an eighth of the
  // products, about 64 times less work.
  const std::int64_t p8n = P / 8, c8n = C / 8;
  std::vector<double> p8(static_cast<std::size_t>(p8n)), c8(static_cast<std::size_t>(c8n));
  for (std::int64_t j = 0; j < p8n; ++j)
    for (int i = 0; i < 8; ++i) p8[static_cast<std::size_t>(j)] += probe_[static_cast<std::size_t>(8 * j + i)];
  for (std::int64_t j = 0; j < c8n; ++j)
    for (int i = 0; i < 8; ++i) c8[static_cast<std::size_t>(j)] += capture_[static_cast<std::size_t>(8 * j + i)];
  std::int64_t coarse = 0;
  if (p8n <= c8n) {
    double best = -1e300;
    for (std::int64_t n = 0; n <= c8n - p8n; ++n) {
      double score = 0;
      for (std::int64_t j = 0; j < p8n; ++j)
        score += p8[static_cast<std::size_t>(j)] * c8[static_cast<std::size_t>(n + j)];
      if (score > best) {
        best = score;
        coarse = 8 * n;
      }
    }
  }
  std::int64_t k = 0;
  double best = -1e300;
  // The fine search covers eight frames either side: a coarse 504 tries 496 to 512. The upper
  // limit keeps c + i inside capture_.
  for (std::int64_t c = std::max<std::int64_t>(coarse - 8, 0); c <= std::min(coarse + 8, C - P - 1); ++c) {
    double score = 0;
    for (std::int64_t i = 0; i < P; ++i)
      score += static_cast<double>(probe_[static_cast<std::size_t>(i)]) * capture_[static_cast<std::size_t>(c + i)];
    if (score > best) {
      best = score;
      k = c;
    }
  }
  double pp = 0, cc = 0;
  for (std::int64_t i = 0; i < P && k + i < C; ++i) {
    pp += static_cast<double>(probe_[static_cast<std::size_t>(i)]) * probe_[static_cast<std::size_t>(i)];
    cc += static_cast<double>(capture_[static_cast<std::size_t>(k + i)]) * capture_[static_cast<std::size_t>(k + i)];
  }
  // The match must reach over half of the highest score possible for these two energies. A silent
  // probe scores 0, fails the strict comparison and falls back too.
  if (best > 0.5 * std::sqrt(pp * cc)) delay = k;
  return delay;
}

// Does about budget frames of work and returns CV_MORE until the output is complete. Calls after
// that only repeat the final progress.
cv_status IsolateJob::step(std::uint32_t budget, std::int64_t* done) {
  if (done_) {
    if (done != nullptr) *done = progress_;
    return CV_OK;
  }
  if (!warmed_) {
    if (unit_->fixedLatency()) {
      // A unit whose latency never changes has nothing to learn in a warm-up.
      std::int64_t latency = 0;
      if (!readLatency(latency)) return CV_ERR_DEVICE;
      beginPass(latency);
      warmed_ = true;
    }
    for (std::int64_t offset = 0; !warmed_ && offset < budget; offset += kBlock) {
      std::int64_t latency = 0;
      if (!readLatency(latency)) return CV_ERR_DEVICE;
      // The lead-in is fed, and its output dropped, until the reported latency changes or more
      // than 30 seconds pass; either one starts the real pass. The wait may span many steps.
      if (latency == unitLatency_ && clock_.nanoseconds() - started_ < 30'000'000'001ULL) {
        if (cv_status s = pull(); s != CV_OK) return s;
        position_ += kBlock;
        // The lead-in starts over, with both counters reset so that feed and pull agree.
        if (position_ >= preludeLength_) {
          fed_ = 0;
          position_ = 0;
        }
        warmBlocks_ += 1;
        // Once the whole lead-in has gone through, more blocks only wait for a latency change or
        // the time limit, so each is followed by a pause.
        if (preludeLength_ < warmBlocks_ * kBlock) clock_.sleep(5);
      } else {
        beginPass(latency);
        warmed_ = true;
      }
    }
    if (!warmed_) {
      if (done != nullptr) *done = progress_;
      return CV_MORE;
    }
  }

  const std::int64_t end = std::min(position_ + static_cast<std::int64_t>(budget), passLength_);
  // Work goes in whole blocks, so a step can run past its budget by less than one block.
  while (position_ < end) {
    if (cv_status s = pull(); s != CV_OK) return s;
    std::int64_t latency = 0;
    if (!readLatency(latency)) return CV_ERR_DEVICE;
    // Output made under the old latency cannot be lined up with the rest, so the pass starts again
    // from nothing. More than three restarts is an error.
    if (latency != unitLatency_) {
      restarts_ += 1;
      if (restarts_ > 3) return CV_ERR_DEVICE;
      if (!writer_.keep(0, 0)) return CV_ERR_IO;
      beginPass(latency);
      break;
    }
    // The last block is cut so that exactly passLength_ frames are written.
    const std::int64_t n = std::min(passLength_ - position_, kBlock);
    if (!writer_.append(outputBlock_.data(), static_cast<std::uint32_t>(n))) return CV_ERR_IO;
    // The pass position at which the probe's place in the take is fed; output from there on is
    // copied for measureDelay.
    const std::int64_t from = preludeLength_ + probeStart_;
    const auto C = static_cast<std::int64_t>(capture_.size());
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t at = position_ + i - from;
      if (at >= 0 && at < C) capture_[static_cast<std::size_t>(at)] = outputBlock_[static_cast<std::size_t>(i)];
    }
    position_ += kBlock;
  }
  if (position_ >= passLength_ && !done_) {
    delay_ = measureDelay();
    // Drops the lead-in and the delay, leaving as many frames as the take. A measured delay stays
    // below the latency plus kTail, so the range lies within the pass.
    if (!writer_.keep(preludeLength_ + delay_, frames_)) return CV_ERR_IO;
    done_ = true;
  }
  // Scales the pass to take frames: position 50000 of 200000 in a 100000-frame take reports 25000.
  std::int64_t p = position_ * frames_ / std::max<std::int64_t>(passLength_, 1);
  // Progress never falls, even when a restart puts position_ back to 0.
  p = std::max(std::min(p, frames_), progress_);
  if (done_) p = frames_;
  progress_ = p;
  if (done != nullptr) *done = progress_;
  return done_ ? CV_OK : CV_MORE;
}

// Keeps the output only if asked to and complete; otherwise it is deleted. Asking to keep an
// unfinished job returns CV_ERR_STATE, while discarding returns CV_OK whatever finish reports.
cv_status IsolateJob::end(bool keep) {
  const bool kept = keep && done_;
  const bool finished = writer_.isOpen() ? writer_.finish(!kept) : !kept;
  if (keep && done_) return finished ? CV_OK : CV_ERR_IO;
  if (keep) return CV_ERR_STATE;
  return CV_OK;
}

}  // namespace cv
