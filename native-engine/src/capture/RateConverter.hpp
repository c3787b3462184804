#pragma once
// Mono float sample-rate conversion to 48 kHz at the converter's best quality (libsoxr).
#include <cstddef>
#include <memory>
#include <vector>

namespace cv {

class RateConverter {
 public:
  // Null when the converter cannot be made for this rate.
  static std::unique_ptr<RateConverter> make(double from_rate, double to_rate = 48'000.0);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Converts `n` input samples, appending output to `out`; `last` flushes what the
  // converter holds (end of data). False on a conversion error.
  bool process(const float* in, std::size_t n, bool last, std::vector<float>& out);

 private:
  RateConverter() = default;
  void* soxr = nullptr;
  double ratio = 1.0;
};

}  // namespace cv
