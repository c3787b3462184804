#pragma once
// Spectral noise suppression: a short-time Fourier transform with 75 % overlap (square-
// root Hann windows, 2,048 points, fine enough to pass between the harmonics of a voice), a per-bin noise floor tracked by minimum statistics,
// and a decision-directed Wiener gain, whose smoothing over time keeps isolated spectral
// peaks of the noise ("musical noise") from popping up. Output is the input delayed by
// exactly kLatency frames.
//
// Extra streams receive the gains computed from the first stream; measuring code feeds
// the clean voice and the noise of a mix that way to see what the gains do to each.
#include <cstdint>
#include <vector>

namespace cv {

class SpectralSuppressor {
 public:
  static constexpr int kSize = 2048;
  static constexpr int kHop = kSize / 4;
  static constexpr int kBins = kSize / 2 + 1;
  static constexpr std::int64_t kLatency = kSize;

  explicit SpectralSuppressor(int streams = 1);
  ~SpectralSuppressor();
  SpectralSuppressor(const SpectralSuppressor&) = delete;
  SpectralSuppressor& operator=(const SpectralSuppressor&) = delete;

  // n samples of each stream in, n samples of each stream out.
  void process(const float* const* in, float* const* out, std::size_t n);
  void process(const float* in, float* out, std::size_t n) { process(&in, &out, n); }

 private:
  void frame();
  void gains(const float* spectrum);

  int streams_;
  int fill_ = kSize - kHop;
  std::vector<std::vector<float>> input_;
  std::vector<std::vector<float>> overlap_;
  std::vector<std::vector<float>> ready_;  // finished output samples, per stream
  std::size_t readyStart_ = 0;
  std::vector<float> window_;
  float* time_ = nullptr;
  float* spectrum_ = nullptr;  // interleaved complex
  void* forward_ = nullptr;
  void* inverse_ = nullptr;

  // Per-bin state of the estimator and the gain.
  std::vector<float> smoothed_, noise_, minimum_, gain_, previousGamma_;
  std::vector<std::vector<float>> windowMinima_;
  int frameCount_ = 0;
  int subFrame_ = 0;
  int subWindow_ = 0;
};

}  // namespace cv
