/*
 * Turns a WAV file into interleaved float samples and measures them by level and pitch. The reader
 * walks the chunks until it meets the data, and the other functions work on plain sample vectors,
 * such as one channel taken out of the file.
 */
#pragma once
// Reading a WAV file that pw-record wrote, and the measures the device tests check.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "TestSupport.hpp"

namespace cvtest {

struct Wave {
  std::uint32_t channels = 0;
  std::uint32_t rate = 0;
  std::size_t frames = 0;
  std::vector<float> samples;  // interleaved
  std::vector<float> channel(std::uint32_t c) const {
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) out[i] = samples[i * channels + c];
    return out;
  }
};

// 32-bit float or 16-bit integer PCM; the data chunk may carry a placeholder size.
inline Wave read_wave(const std::string& path) {
  Wave w;
  const auto b = bytes(path);
  // A file that is too short or not RIFF gives an empty result with zero frames, not a failure.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return w;
  std::size_t at = 12;
  std::uint16_t format = 0, bits = 0;
  auto u32 = [&](std::size_t p) {
    std::uint32_t v;
    std::memcpy(&v, &b[p], 4);
    return v;
  };
  auto u16 = [&](std::size_t p) {
    std::uint16_t v;
    std::memcpy(&v, &b[p], 2);
    return v;
  };
  while (at + 8 <= b.size()) {
    const std::uint32_t size = u32(at + 4);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 24 <= b.size()) {
      format = u16(at + 8);
      w.channels = u16(at + 10);
      w.rate = u32(at + 12);
      bits = u16(at + 22);
      // The extensible format keeps the real code in the first two bytes of its subformat, 24
      // bytes into the chunk body.
      if (format == 0xFFFE && at + 34 <= b.size()) format = u16(at + 32);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      const std::size_t start = at + 8;
      std::size_t len = b.size() - start;
      // Sizes of 0 and 0xFFFFFFFF are placeholders, and a size past the end is ignored too; the
      // samples then run to the end of the file.
      if (size != 0 && size != 0xFFFFFFFF && size < len) len = size;
      // The samples cannot be split without a format chunk before them.
      if (w.channels == 0) return w;
      if (format == 3 && bits == 32) {
        w.samples.resize(len / 4);
        std::memcpy(w.samples.data(), &b[start], w.samples.size() * 4);
      } else if (format == 1 && bits == 16) {
        w.samples.resize(len / 2);
        for (std::size_t i = 0; i < w.samples.size(); ++i)
          w.samples[i] = static_cast<float>(static_cast<std::int16_t>(u16(start + 2 * i))) / 32768.0f;
      }
      w.frames = w.samples.size() / w.channels;
      return w;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return w;
}

inline double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The stretch of `length` samples with the largest RMS (stepping by a tenth).
inline std::vector<float> loudest(const std::vector<float>& s, std::size_t length) {
  if (s.size() <= length) return s;
  std::size_t best = 0;
  double bestRms = -1;
  for (std::size_t at = 0; at + length <= s.size(); at += length / 10) {
    const double r = rms(std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(at),
                                            s.begin() + static_cast<std::ptrdiff_t>(at + length)));
    if (r > bestRms) {
      bestRms = r;
      best = at;
    }
  }
  return {s.begin() + static_cast<std::ptrdiff_t>(best), s.begin() + static_cast<std::ptrdiff_t>(best + length)};
}

// Frequency with the most energy between 50 Hz and 5 kHz, by Goertzel in 5 Hz steps.
inline double dominant_frequency(const std::vector<float>& s, double rate) {
  // Starting below zero lets the first step win even on silence, which therefore gives 50 Hz.
  double bestF = 0, bestP = -1;
  for (double f = 50; f <= 5000; f += 5) {
    const double k = 2 * std::cos(2 * std::numbers::pi * f / rate);
    double a = 0, b = 0;
    for (float v : s) {
      const double c = v + k * a - b;
      b = a;
      a = c;
    }
    // The last two filter states give the squared magnitude at this frequency without its phase,
    // which is enough to compare steps over the same samples.
    const double p = a * a + b * b - k * a * b;
    if (p > bestP) {
      bestP = p;
      bestF = f;
    }
  }
  return bestF;
}

}  // namespace cvtest
