#pragma once
// Lines up two recordings of one conversation: a coarse lag from 10-ms onset envelopes,
// then fine lags of short stretches at up to 24 points, fitted to an offset and a speed.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Reader.hpp"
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
  bool fine(std::uint32_t slot, std::int64_t first, std::vector<float>& mono);

  const cv_sources* sources_;
  std::unique_ptr<Reader> reader_;
  std::map<std::uint32_t, std::vector<float>> envelopes_;
  std::vector<float> buffer_;
  // Kept between pairs: fresh buffers of 2^20 floats cost more in page faults than the FFTs.
  std::unique_ptr<class Correlator> coarse_;
  std::unique_ptr<class Correlator> fine_;
  // Reused between pairs too: the coarse lags and their values, the ranking of a median and
  // the two windowed stretches of the fine stage.
  std::vector<float> coarseValues_;
  std::vector<std::int64_t> coarseLags_;
  std::vector<float> ranked_;
  std::vector<double> deviations_;
  std::vector<float> monoA_, monoB_;
};

}  // namespace cv
