/*
 * Adds up the time the main thread is awake between display frames, on a wall clock and a CPU
 * clock side by side. The event loop's waking and sleeping open and close a busy pass, and frame()
 * cuts a pass still open, stores the sum since the previous frame and begins a new one. start()
 * must come first, as frame() and heard() ignore what they get while nothing is recorded; stop()
 * then sorts the samples into a report.
 */
#include "Measure.hpp"

#include <QAbstractEventDispatcher>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace Corvane {

namespace {

double largest(const std::vector<double>& sorted) { return sorted.empty() ? 0 : sorted.back(); }

// Frames skipped between two callbacks `gap` apart at `interval`; the gap is over 1.5 intervals.
std::int64_t framesIn(double gap, double interval) {
  // A gap of 50 ms at an interval of 16.7 ms is 2.99 intervals, rounded to 3, so 2 frames were
  // skipped.
  const double frames = std::round(gap / interval) - 1;
  // Written as a negation so that NaN gives 0 as well. The cap below keeps the cast within the
  // range of the integer.
  if (!(frames > 0)) return 0;
  return frames >= 1e15 ? std::int64_t(1e15) : static_cast<std::int64_t>(frames);
}

}  // namespace

Measure::Clocks Measure::Clocks::system() {
  return {[] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
          [] {
            // This clock belongs to the calling thread, so both readings of a pass must be taken
            // on the same thread.
            timespec cpu{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            return std::uint64_t(cpu.tv_sec) * 1'000'000'000u + std::uint64_t(cpu.tv_nsec);
          }};
}

Measure::Measure(Clocks clocks, bool watchLoop) : clocks_(std::move(clocks)) {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  if (!watchLoop || !dispatcher) return;
  // The lambdas hold a bare `this` and the connection has no receiver object to end it, so the
  // destructor must disconnect both.
  wakes_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { awake(); });
  sleeps_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { aboutToSleep(); });
}

Measure::~Measure() {
  QObject::disconnect(wakes_);
  QObject::disconnect(sleeps_);
}

void Measure::awake() {
  // The loop may wake again without having slept (another pass over pending events): it has
  // been busy all along, since its first waking.
  if (busySince_) return;
  busySince_ = clocks_.now();
  cpuSince_ = clocks_.cpu();
}

void Measure::aboutToSleep() {
  // Without a waking seen first, as when the watcher is made in the middle of a pass, there is no
  // start to measure from.
  if (!busySince_) return;
  const double length = clocks_.now() - *busySince_;
  busySince_.reset();
  if (cpuSince_) {
    cpuBusy_ += clocks_.cpu() - *cpuSince_;
    cpuSince_.reset();
  }
  // Passes are tracked even while nothing is recorded, so that a start() in mid-pass finds its
  // beginning; only the totals are held back.
  if (!recording_) return;
  busy_ += length;
  longest_ = std::max(longest_, length);
  if (length > 0.1) ++stalls_;
}

void Measure::start() {
  work_.clear();
  cpuWork_.clear();
  byPart_.clear();
  ownByPart_.clear();
  busy_ = 0;
  cpuBusy_ = 0;
  own_ = 0;
  stalls_ = 0;
  longest_ = 0;
  skipped_ = 0;
  heardBack_ = 0;
  heardBackMost_ = 0;
  // With no previous timestamp, the first frame stores no sample: its sum may reach back to before
  // start().
  lastTimestamp_.reset();
  lastHeard_.reset();
  recording_ = true;
}

void Measure::frame(const Frame& frame) {
  if (!recording_) return;
  const double work = busy_ + (busySince_ ? clocks_.now() - *busySince_ : 0);
  const std::uint64_t cpuNow = clocks_.cpu();
  const std::uint64_t cpu = cpuBusy_ + (cpuSince_ ? cpuNow - *cpuSince_ : 0);
  if (lastTimestamp_) {
    work_.push_back(work);
    cpuWork_.push_back(double(cpu) / 1e9);
    byPart_[part_].push_back(work);
    ownByPart_[part_].push_back(own_);
    const double interval = frame.targetTimestamp - frame.timestamp;
    const double gap = frame.timestamp - *lastTimestamp_;
    if (interval > 0 && gap > 1.5 * interval) skipped_ += framesIn(gap, interval);
  }
  lastTimestamp_ = frame.timestamp;
  busy_ = 0;
  cpuBusy_ = 0;
  own_ = 0;
  // The open pass goes on from here, so the part just stored is not counted again when the loop
  // sleeps.
  if (busySince_) {
    busySince_ = clocks_.now();
    cpuSince_ = cpuNow;
  }
}

void Measure::heard(double position) {
  if (!recording_) return;
  if (lastHeard_ && position < *lastHeard_) {
    ++heardBack_;
    heardBackMost_ = std::max(heardBackMost_, *lastHeard_ - position);
  }
  // Follows the newest reading, not the highest: 100, 90, 95 counts one step back, of 10.
  lastHeard_ = position;
}

double Measure::p99(const std::vector<double>& sorted) {
  if (sorted.empty()) return 0;
  const auto n = sorted.size();
  // Nearest rank, counted from 1: for 150 values, 148.5 rounds up to 149, which is index 148.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * double(n)));
  return sorted[std::min(rank - 1, n - 1)];
}

MeasureReport Measure::stop() {
  recording_ = false;
  std::sort(work_.begin(), work_.end());
  std::sort(cpuWork_.begin(), cpuWork_.end());
  MeasureReport report;
  report.frames = std::int64_t(work_.size());
  report.workP99 = p99(work_) * 1000;
  report.workMax = largest(work_) * 1000;
  report.cpuP99 = p99(cpuWork_) * 1000;
  report.cpuMax = largest(cpuWork_) * 1000;
  report.skipped = skipped_;
  report.stalls = stalls_;
  report.longestBusy = longest_ * 1000;
  report.playheadBack = heardBack_;
  report.playheadBackMost = heardBackMost_;
  return report;
}

QString Measure::parts() const {
  QStringList entries;
  for (const auto& [name, list] : byPart_) {  // std::map: ascending names
    // Sorted as a copy, since this method is const and the lists are kept in frame order.
    std::vector<double> work = list;
    std::sort(work.begin(), work.end());
    std::vector<double> own;
    if (const auto found = ownByPart_.find(name); found != ownByPart_.end()) own = found->second;
    std::sort(own.begin(), own.end());
    entries << QString::asprintf("%s: n=%d p99=%.2f max=%.2f own_p99=%.2f own_max=%.2f", qPrintable(name),
                                 int(work.size()), p99(work) * 1000, largest(work) * 1000, p99(own) * 1000,
                                 largest(own) * 1000);
  }
  return entries.join(QStringLiteral(" | "));
}

}  // namespace Corvane
