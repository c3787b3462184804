#pragma once
// Spectral noise suppression: a short-time Fourier transform with 75 % overlap (square-
// root Hann windows, 2,048 points, fine enough to pass between the harmonics of a voice).
// Per bin, the noise is tracked through speech by its speech-presence probability and
// bounded by minimum statistics (the gain reads it smoothed across frequency), the
// a-priori SNR joins the decision-directed rule with cepstro-temporal smoothing (which keeps
// the voice's envelope and pitch) and is refined by a second step and harmonic
// regeneration, and the gain is the log-spectral-amplitude estimator blended towards a
// floor by the probability that speech is present (its prior from the a-priori SNR around
// the bin), so that what is not voice is lowered rather than gated. The floor rises where
// the bin's noise is negligible against its long-term power, so a voice with next to no
// noise passes nearly untouched; frames of digital silence change no estimate. Output is the input delayed by exactly
// kLatency frames. Nothing is allocated after construction.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {

class SpectralSuppressor {
 public:
  static constexpr int kSize = 2048;
  static constexpr int kHop = kSize / 4;
  static constexpr int kBins = kSize / 2 + 1;
  static constexpr std::int64_t kLatency = kSize;
  // Per-bin arrays are padded to whole groups of four bins, worked on four at a time.
  static constexpr int kPadded = (kBins + 3) / 4 * 4;

  SpectralSuppressor();
  ~SpectralSuppressor();
  SpectralSuppressor(const SpectralSuppressor&) = delete;
  SpectralSuppressor& operator=(const SpectralSuppressor&) = delete;

  // n samples in, n samples out.
  void process(const float* in, float* out, std::size_t n);

 private:
  void frame();
  void gains();
  void cepstralPrior();  // cepstral_ for this frame
  void absence();        // absence_ for this frame

  int fill_ = kSize - kHop;
  std::size_t readyStart_ = 0;
  int start_ = 0;               // where the analysis frame begins in input_
  std::vector<float> input_;    // the analysis frame being filled, a ring
  std::vector<float> overlap_;  // overlap-add of the synthesised frames
  std::vector<float> ready_;    // finished output samples of the current hop
  std::vector<float> window_;
  float* time_ = nullptr;
  float* spectrum_ = nullptr;  // interleaved complex
  void* forward_ = nullptr;
  void* inverse_ = nullptr;
  float* harmonicTime_ = nullptr;  // the frame for harmonic regeneration
  float* harmonic_ = nullptr;      // and its spectrum, interleaved complex
  void* harmonicForward_ = nullptr;
  void* harmonicInverse_ = nullptr;

  // Per-bin state of the noise tracker and the gain (spread_: noise_ smoothed across
  // frequency, what the gain reads).
  std::vector<float> power_, noise_, spread_, presence_, cleanRatio_, gain_;
  // Minimum statistics: the smoothed power, its minimum in the current sub-window, the
  // minima of the last sub-windows and the least of those.
  std::vector<float> smoothed_, minimum_, windowMinima_, pastMinimum_;
  std::vector<float> scratch_, prior_;  // per frame
  // Cepstro-temporal smoothing: the smoothed cepstrum, each quefrency's smoothing and the
  // a-priori SNR that results (per frame).
  std::vector<float> cepstral_, cepstrum_, quefrencySmoothing_;
  // Speech absence: the final a-priori SNR smoothed over time, then across frequency near
  // and wide, and the prior probability of absence (per frame); running sums for those.
  std::vector<float> smoothedPrior_, nearPrior_, widePrior_, absence_;
  std::vector<double> sums_;
  // The floor where noise is negligible: each bin's long-term power, its lightly smoothed
  // power, the least of that in the current sub-window, over the last sub-windows, and
  // those sub-windows' least.
  std::vector<float> level_, quick_, quiet_, quietest_, quietWindows_;
  int floorFrame_ = 0;
  int floorWindow_ = 0;
  int frameCount_ = 0;
  int subFrame_ = 0;
  int subWindow_ = 0;
};

}  // namespace cv
