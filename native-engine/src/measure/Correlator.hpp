#pragma once
// Circular cross-correlation of two real signals by FFT (FFTW, single precision):
// r[k] = Σ x[n] × y[n + k] up to a positive scale, lag k ≥ 0 at index k and a negative
// lag at N + k. Optionally a partially whitened, band-limited cross spectrum.
#include <cstdint>

namespace cv {

class Correlator {
 public:
  // The FFT length is the smallest power of two of at least `minimum`, and at least 2.
  // `sideBySide` transforms the two inputs at once, the first on a thread of its own.
  explicit Correlator(std::int64_t minimum, bool sideBySide = false);
  ~Correlator();
  Correlator(const Correlator&) = delete;
  Correlator& operator=(const Correlator&) = delete;

  std::int64_t size() const { return n_; }
  float* first() { return x_; }
  float* second() { return y_; }
  // Correlates the two inputs and returns the output buffer. The inputs are kept as they
  // are (FFTW's real-to-complex transforms preserve them), so a zero tail stays zero.
  // `low` and `high` are the kept band in cycles per sample when `weighted`.
  const float* correlate(bool weighted, double low = 0, double high = 0.5);

 private:
  int log2_ = 1;
  bool sideBySide_ = false;
  std::int64_t n_ = 2;
  float* x_ = nullptr;
  float* y_ = nullptr;
  float* out_ = nullptr;
  void* spectrumX_ = nullptr;
  void* spectrumY_ = nullptr;
  void* forwardX_ = nullptr;  // shared plans, owned by the process-wide cache
  void* inverse_ = nullptr;
};

}  // namespace cv
