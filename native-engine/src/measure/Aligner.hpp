#pragma once
// Lines up two recordings of one conversation: a coarse lag from 10-ms onset envelopes,
// then fine lags of short stretches at up to 24 points, fitted to an offset and a speed.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Reader.hpp"
#include "measure/Rank.hpp"
#include "cv_align.h"

namespace cv {

struct LinePoint {
  double x, y;
};

// Median-of-slopes line through points: (intercept, slope).
std::pair<double, double> robust_line(const std::vector<LinePoint>& points);
// Least-squares line: (intercept, slope).
std::pair<double, double> least_squares(const std::vector<LinePoint>& points);

class Aligner {
 public:
  explicit Aligner(const cv_sources* sources);
  ~Aligner();
  Aligner(Aligner&&) noexcept;

  cv_status add(std::uint32_t slot);
  cv_status pair(std::uint32_t a, std::uint32_t b, cv_alignment& out);
  const std::vector<float>* envelope(std::uint32_t slot) const;
  // Stores an envelope as if the slot had been added (benchmarks and tests).
  void setEnvelope(std::uint32_t slot, std::vector<float> envelope) { envelopes_[slot] = std::move(envelope); }

 private:
  // One thread's scratch state, kept between pairs: fresh buffers of 2^18 floats cost more
  // in page faults than the FFTs.
  struct Worker;

  // The coarse lag over the whole envelopes, or nothing where it is not clear enough.
  std::optional<std::int64_t> coarseLag(const std::vector<float>& ea, const std::vector<float>& eb);
  // Reads a stretch of a slot from `first`, mixed to mono and windowed, into `mono`.
  bool fine(std::uint32_t slot, std::int64_t first, Worker& worker, float* mono);

  const cv_sources* sources_;
  std::unique_ptr<Reader> reader_;
  std::unique_ptr<std::mutex> reading_ = std::make_unique<std::mutex>();  // the reader serves one thread at a time
  std::vector<float> buffer_;                                             // the envelope's reads
  std::map<std::uint32_t, std::vector<float>> envelopes_;
  std::unique_ptr<class Correlator> coarse_;
  // Reused between pairs too: the coarse lags' values and the ranking of their median.
  std::vector<float> coarseValues_;
  RankScratch<float> ranked_;
  std::vector<double> deviations_;
  RankScratch<double> rankedDeviations_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace cv
