#pragma once
// Measures of a voice isolator: speech mixed with pink noise at a chosen SNR, the SNR
// gain by shadow filtering (the gains computed on the mix applied to the voice and the
// noise alone), and the log-spectral distance of a result to the clean voice.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fftw3.h>

#include "SignalSupport.hpp"
#include "TestSupport.hpp"
#include "voice/SpectralSuppressor.hpp"

namespace cviso {

struct Mix {
  std::vector<float> voice, noise, mixed;
};

inline Mix mix_at(const std::vector<float>& voice, double snrDb, unsigned seed) {
  Mix m;
  m.voice = voice;
  double ev = 0;
  for (float v : voice) ev += double(v) * v;
  const auto noise = cvsig::pink(static_cast<double>(voice.size()) / 48000.0, -20, 1, seed).samples;
  double en = 0;
  for (std::size_t i = 0; i < voice.size(); ++i) en += double(noise[i]) * noise[i];
  const double scale = std::sqrt(ev / en / std::pow(10.0, snrDb / 10.0));
  m.noise.resize(voice.size());
  m.mixed.resize(voice.size());
  for (std::size_t i = 0; i < voice.size(); ++i) {
    m.noise[i] = static_cast<float>(noise[i] * scale);
    m.mixed[i] = voice[i] + m.noise[i];
  }
  return m;
}

// Mean log-spectral distance (dB) between two signals over 1024-point frames where the
// reference has energy.
inline double spectral_distance(const std::vector<float>& reference, const std::vector<float>& test) {
  const int n = 1024;
  std::vector<float> a(n), b(n);
  std::vector<fftwf_complex> fa(n / 2 + 1), fb(n / 2 + 1);
  fftwf_plan pa = fftwf_plan_dft_r2c_1d(n, a.data(), fa.data(), FFTW_ESTIMATE);
  fftwf_plan pb = fftwf_plan_dft_r2c_1d(n, b.data(), fb.data(), FFTW_ESTIMATE);
  double total = 0;
  int frames = 0;
  for (std::size_t at = 0; at + n <= std::min(reference.size(), test.size()); at += n / 2) {
    double energy = 0;
    for (int i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
      a[i] = static_cast<float>(reference[at + i] * w);
      b[i] = static_cast<float>(test[at + i] * w);
      energy += double(a[i]) * a[i];
    }
    if (energy / n < 1e-6) continue;  // frames of the voice only
    fftwf_execute(pa);
    fftwf_execute(pb);
    // The voice's band, 100 Hz to 8 kHz, with a floor 60 dB under the frame's strongest bin.
    const int low = 100 * n / 48000 + 1, high = 8000 * n / 48000;
    double top = 0;
    for (int k = low; k <= high; ++k) top = std::max(top, double(fa[k][0]) * fa[k][0] + double(fa[k][1]) * fa[k][1]);
    const double floor = top * 1e-6 + 1e-20;
    double sum = 0;
    for (int k = low; k <= high; ++k) {
      const double pr = fa[k][0] * fa[k][0] + fa[k][1] * fa[k][1] + floor;
      const double pt = fb[k][0] * fb[k][0] + fb[k][1] * fb[k][1] + floor;
      const double d = 10 * std::log10(pr / pt);
      sum += d * d;
    }
    total += std::sqrt(sum / (high - low + 1));
    ++frames;
  }
  fftwf_destroy_plan(pa);
  fftwf_destroy_plan(pb);
  return frames ? total / frames : 0;
}

struct Result {
  double snrGain, voiceChange, distanceBefore, distanceAfter;
};

inline double energy(const std::vector<float>& s, std::size_t from = 0) {
  double e = 0;
  for (std::size_t i = from; i < s.size(); ++i) e += double(s[i]) * s[i];
  return e;
}

inline Result measure_suppressor(const Mix& m) {
  const std::size_t n = m.mixed.size();
  const auto latency = static_cast<std::size_t>(cv::SpectralSuppressor::kLatency);
  // Feed the material and then the latency's worth of silence; drop the latency.
  std::vector<float> x = m.mixed, s = m.voice, v = m.noise;
  x.resize(n + latency);
  s.resize(n + latency);
  v.resize(n + latency);
  std::vector<float> ox(x.size()), os(x.size()), ov(x.size());
  cv::SpectralSuppressor sup(3);
  const float* in[3] = {x.data(), s.data(), v.data()};
  float* out[3] = {ox.data(), os.data(), ov.data()};
  sup.process(in, out, x.size());
  auto aligned = [&](const std::vector<float>& o) { return std::vector<float>(o.begin() + latency, o.end()); };
  const auto y = aligned(ox), ys = aligned(os), yn = aligned(ov);
  Result r{};
  const double before = 10 * std::log10(energy(m.voice) / energy(m.noise));
  const double after = 10 * std::log10(energy(ys) / energy(yn));
  r.snrGain = after - before;
  r.voiceChange = 10 * std::log10(energy(ys) / energy(m.voice));
  r.distanceBefore = spectral_distance(m.voice, m.mixed);
  r.distanceAfter = spectral_distance(m.voice, y);
  return r;
}

// The spectral distance of ffmpeg's afftdn result on the same mix.
inline double afftdn_distance(const Mix& m) {
  cvtest::TempDir dir;
  cvsig::write_float_wav(dir / "in.wav", cvsig::Signal{1, m.mixed});
  cvtest::run("ffmpeg -nostdin -v error -y -i '" + (dir / "in.wav") + "' -af afftdn=nr=25:nf=-40:tn=1 -c:a pcm_f32le '" +
              (dir / "out.wav") + "'");
  const auto bytes = cvtest::bytes(dir / "out.wav");
  if (bytes.size() < 1000) return 0;
  // ffmpeg's WAV header may carry extra chunks: find "data".
  std::size_t at = 12;
  while (at + 8 < bytes.size() && std::string(bytes.begin() + at, bytes.begin() + at + 4) != "data")
    at += 8 + (bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | std::size_t(bytes[at + 7]) << 24);
  at += 8;
  std::vector<float> y((bytes.size() - at) / 4);
  std::memcpy(y.data(), bytes.data() + at, y.size() * 4);
  return spectral_distance(m.voice, y);
}

}  // namespace cviso
