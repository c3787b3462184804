/*
 * Builds test audio in memory as interleaved floats and can store it as a WAV file. The generators
 * return a Signal by value, which callers join with append or shape with faded before use. A
 * Signal carries no sample rate: durations become frames at 48 kHz except in sine, which accepts
 * another rate, and the same rate must then be given to the writer. Noise comes from a seeded
 * generator, so equal arguments repeat the same samples within one build.
 */
#pragma once
// Generated test signals (sines, pink noise, impulses) and a float WAV writer for peer tools.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace cvsig {

// Interleaved samples of `channels` channels.
struct Signal {
  // Must not be zero, since frames() divides by it.
  std::uint32_t channels = 1;
  std::vector<float> samples;
  std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / channels); }
  // Both signals need the same channel count, because the samples are joined without being
  // rearranged.
  void append(const Signal& other) { samples.insert(samples.end(), other.samples.begin(), other.samples.end()); }
};

// Amplitude ratio, hence the 20: -20 dB gives 0.1 and 0 dB gives 1.
inline double from_db(double db) { return std::pow(10.0, db / 20.0); }

// A sine of peak amplitude `amplitude` in the listed channels (others silent).
inline Signal sine(double seconds, double frequency, double amplitude, std::uint32_t channels = 1,
                   std::uint32_t mask = 0xFFFFFFFF, double phase = 0.0, double rate = 48000.0) {
  Signal s{channels, {}};
  const auto frames = static_cast<std::int64_t>(std::llround(seconds * rate));
  s.samples.resize(static_cast<std::size_t>(frames) * channels);
  for (std::int64_t n = 0; n < frames; ++n) {
    float v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / rate + phase));
    // Bit c of the mask switches channel c on: with two channels, mask 2 leaves the first silent
    // and puts the tone in the second. The shift needs channel numbers below 32.
    for (std::uint32_t c = 0; c < channels; ++c)
      s.samples[static_cast<std::size_t>(n) * channels + c] = (mask >> c & 1) ? v : 0.0f;
  }
  return s;
}

// Raised-cosine fades at both ends, so that a steady tone starts and stops without a click.
inline Signal faded(Signal s, double seconds = 0.02) {
  // The default 0.02 s is 960 frames; the gain is 0 at frame 0 and 0.5 at frame 480. In a signal
  // shorter than two fades, the frames where they overlap are scaled by both.
  const auto n = static_cast<std::int64_t>(seconds * 48000.0);
  const std::int64_t frames = s.frames();
  for (std::int64_t i = 0; i < n && i < frames; ++i) {
    float g =
        static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    for (std::uint32_t c = 0; c < s.channels; ++c) {
      s.samples[static_cast<std::size_t>(i) * s.channels + c] *= g;
      s.samples[static_cast<std::size_t>(frames - 1 - i) * s.channels + c] *= g;
    }
  }
  return s;
}

inline Signal silence(double seconds, std::uint32_t channels = 1) {
  Signal s{channels, {}};
  s.samples.assign(static_cast<std::size_t>(std::llround(seconds * 48000.0)) * channels, 0.0f);
  return s;
}

// Pink noise (Paul Kellet's filter over seeded white noise), scaled to an RMS of `rms_db` dBFS.
inline Signal pink(double seconds, double rms_db, std::uint32_t channels = 1, unsigned seed = 7) {
  Signal s{channels, {}};
  const auto frames = static_cast<std::size_t>(std::llround(seconds * 48000.0));
  s.samples.resize(frames * channels);
  std::mt19937 rng(seed);
  std::normal_distribution<double> white(0.0, 1.0);
  double b[7] = {};
  std::vector<double> raw(frames);
  double sum = 0;
  for (std::size_t n = 0; n < frames; ++n) {
    double w = white(rng);
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    raw[n] = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    // Set after the sum, so this term enters the output one sample late.
    b[6] = w * 0.115926;
    sum += raw[n] * raw[n];
  }
  // The scale uses the RMS measured over the whole signal, so the requested level holds for the
  // full length, not for every short stretch of it.
  const double scale = from_db(rms_db) / std::sqrt(sum / static_cast<double>(frames));
  for (std::size_t n = 0; n < frames; ++n)
    for (std::uint32_t c = 0; c < channels; ++c) s.samples[n * channels + c] = static_cast<float>(raw[n] * scale);
  return s;
}

// A 32-bit float WAV file (WAVE_FORMAT_IEEE_FLOAT) that ffmpeg and sox read.
inline bool write_float_wav(const std::string& path, const Signal& s, std::uint32_t rate = 48000) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const auto bytes = static_cast<std::uint32_t>(s.samples.size() * 4);
  std::fwrite("RIFF", 1, 4, f);
  // The 36 bytes are "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8). 100 mono
  // frames make 400 data bytes and a RIFF size of 436.
  u32(bytes + 36);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(3);
  u16(static_cast<std::uint16_t>(s.channels));
  u32(rate);
  u32(rate * s.channels * 4);
  u16(static_cast<std::uint16_t>(s.channels * 4));
  u16(32);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  if (!s.samples.empty()) std::fwrite(s.samples.data(), 4, s.samples.size(), f);
  // Closing flushes buffered bytes, so a failure at that point is reported as false.
  return std::fclose(f) == 0;
}

}  // namespace cvsig
