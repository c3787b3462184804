/*
 * Feeds blocks of mono float samples through one libsoxr stream and appends the converted samples
 * to the caller's vector. The stream made in make keeps its state between calls of process, so the
 * blocks of one recording must come in order through the same object. The call with `last` set
 * ends the input and draws out the samples still held inside.
 */
#include "capture/RateConverter.hpp"

#include "Soxr.hpp"

#include <cmath>

namespace cv {

std::unique_ptr<RateConverter> RateConverter::make(double from, double to) {
  // Written as negated comparisons so that NaN is turned away too; `from <= 0` would let it
  // through.
  if (!(from > 0) || !(to > 0)) return nullptr;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_t s = soxr_create(from, to, 1, &error, &io, &quality, nullptr);
  if (s == nullptr || error != nullptr) {
    if (s != nullptr) soxr_delete(s);
    return nullptr;
  }
  std::unique_ptr<RateConverter> c(new RateConverter());
  c->soxr = s;
  c->ratio = to / from;
  return c;
}

RateConverter::~RateConverter() {
  if (soxr != nullptr) soxr_delete(static_cast<soxr_t>(soxr));
}

bool RateConverter::process(const float* in, std::size_t n, bool last, std::vector<float>& out) {
  auto* s = static_cast<soxr_t>(soxr);
  if (n == 0 && !last) return true;  // a null input would end the stream
  // The expected output plus slack: 480 samples from 44100 to 48000 Hz give floor(522.4) + 1024 =
  // 1546.
  const std::size_t room = static_cast<std::size_t>(std::floor(static_cast<double>(n) * ratio)) + 1024;
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + room);
    std::size_t idone = 0;
    std::size_t odone = 0;
    soxr_error_t error =
        soxr_process(s, consumed < n ? in + consumed : nullptr, n - consumed, &idone, out.data() + at, room, &odone);
    // Cut back to what was written, so that no padding stays between two blocks.
    out.resize(at + odone);
    if (error != nullptr) return false;
    consumed += idone;
    if (consumed < n) continue;
    if (!last) return true;
    // Flushing: input null until the converter gives nothing more.
    for (;;) {
      const std::size_t at2 = out.size();
      out.resize(at2 + 4096);
      std::size_t done = 0;
      error = soxr_process(s, nullptr, 0, nullptr, out.data() + at2, 4096, &done);
      out.resize(at2 + done);
      if (error != nullptr) return false;
      if (done == 0) return true;
    }
  }
}

}  // namespace cv
