#pragma once
// Measures of a voice isolator against the clean voice: spoken material (espeak-ng, several
// voices and texts), pink, brown and babble noise mixed in at a chosen SNR, the isolation
// job and ffmpeg's afftdn run on the mix, and the scores of a result: SNR against the clean
// voice after the best single gain (a level change is not counted), segmental SNR after
// that same gain, and log-spectral distance of the result as it is.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fftw3.h>

#include "SignalSupport.hpp"
#include "TakeSupport.hpp"
#include "TestSupport.hpp"
#include "cv_caf.h"
#include "cv_isolate.h"

namespace cviso {

inline constexpr const char* kVoices[] = {"en-us",    "en-gb+f3",  "en-gb-scotland+m3",
                                          "en-us+f4", "en-029+m2", "en-gb-x-rp+f2"};
inline constexpr int kPitches[] = {50, 62, 38, 70, 45, 58};
inline constexpr int kRates[] = {160, 150, 170, 155, 165, 145};

inline constexpr const char* kTexts[] = {
    "Welcome back to the show. Today we are talking about how a small team records a podcast at home, what "
    "they learned about microphones, and why the room matters more than the gear. Our guest has been making "
    "radio for twenty years and still edits every episode by hand.",
    "Before we start, a quick note about last week. Several of you wrote in to ask about the noise in the "
    "second half. That was a fan in the next room, and we have since moved the whole setup into the closet, "
    "which sounds strange but works remarkably well.",
    "So tell me how you got into this. Well, it started with a borrowed recorder and a very patient sister. "
    "We would sit in the car, because the car was the quietest place we had, and read stories to each other "
    "until the battery ran out.",
    "The numbers surprised us. Forty seven percent of listeners finish an episode, and almost all of them "
    "listen on their phones, often while walking or driving. That means clear speech wins over any amount of "
    "music or sound design.",
    "Let us take a short break. When we come back, we will answer your questions about editing, including "
    "the most common one: how do you remove the breaths, the clicks and the long pauses without making the "
    "conversation sound like a robot.",
    "Thank you all for listening. If you enjoyed this episode, tell a friend about it, and send us your "
    "stories about recording in strange places. Next week we travel to the coast to record the sea, the "
    "gulls and one very loud lighthouse keeper."};

// One utterance: a voice reading a text, at 48 kHz.
inline std::vector<float> utterance(int voice, int text) {
  cvtest::TempDir dir;
  const std::string wav = dir / "speech.wav";
  int status = -1;
  cvtest::run("espeak-ng -v " + std::string(kVoices[voice]) + " -p " + std::to_string(kPitches[voice]) + " -s " +
                  std::to_string(kRates[voice]) + " -w '" + wav + "' '" + kTexts[text] + "' 2>/dev/null",
              &status);
  const auto bytes = cvtest::bytes(wav);
  if (status != 0 || bytes.size() <= 44) return {};
  std::vector<float> raw((bytes.size() - 44) / 2);
  for (std::size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<float>(static_cast<std::int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8)) / 32768.0f;
  return cvtake::resample(raw, 22050.0, 48000.0);
}

// `seconds` of speech: utterances of the voices and texts in turn (starting at `first`),
// with half a second between them. Empty when espeak-ng is missing.
inline std::vector<float> spoken(double seconds, int first = 0) {
  const auto length = static_cast<std::size_t>(std::llround(seconds * 48000.0));
  std::vector<float> out;
  constexpr int voices = std::size(kVoices), texts = std::size(kTexts);
  for (int i = first; out.size() < length; ++i) {
    const auto u = utterance(i % voices, (i + i / voices) % texts);
    if (u.empty()) return {};
    out.insert(out.end(), u.begin(), u.end());
    out.resize(out.size() + 24000, 0.0f);
  }
  out.resize(length);
  return out;
}

enum class Noise { pink, brown, babble };

inline const char* noise_name(Noise n) { return n == Noise::pink ? "pink" : n == Noise::brown ? "brown" : "babble"; }

// Noise of `n` samples (any level; mixing scales it).
inline std::vector<float> noise(Noise kind, std::size_t n, unsigned seed) {
  if (kind == Noise::pink) return cvsig::pink(static_cast<double>(n) / 48000.0, -20, 1, seed).samples;
  std::vector<float> out(n);
  if (kind == Noise::brown) {
    // Integrated white noise, with a slight leak so it stays bounded.
    std::mt19937 rng(seed);
    std::normal_distribution<double> white(0.0, 1.0);
    double b = 0;
    for (auto& v : out) v = static_cast<float>(b = 0.9995 * b + 0.02 * white(rng));
    return out;
  }
  // Babble: six other talkers at once, each a circular shift of a crowd of utterances.
  const auto crowd = spoken(static_cast<double>(n) / 48000.0, 3);
  if (crowd.empty()) return {};
  for (std::size_t t = 0; t < 6; ++t) {
    const std::size_t shift = (t * n) / 6 + t * 7919 + seed;
    for (std::size_t i = 0; i < n; ++i) out[i] += crowd[(i + shift) % n];
  }
  return out;
}

struct Mix {
  std::vector<float> voice, noise, mixed;
  double snrDb = INFINITY;
};

// The voice with the noise scaled to `snrDb` over the whole voice (no noise when infinite).
inline Mix mix_at(const std::vector<float>& voice, const std::vector<float>& noise, double snrDb) {
  Mix m;
  m.voice = voice;
  m.snrDb = snrDb;
  m.noise.assign(voice.size(), 0.0f);
  if (std::isfinite(snrDb)) {
    double ev = 0, en = 0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
      ev += double(voice[i]) * voice[i];
      en += double(noise[i]) * noise[i];
    }
    const double scale = std::sqrt(ev / en / std::pow(10.0, snrDb / 10.0));
    for (std::size_t i = 0; i < voice.size(); ++i) m.noise[i] = static_cast<float>(noise[i] * scale);
  }
  m.mixed.resize(voice.size());
  for (std::size_t i = 0; i < voice.size(); ++i) m.mixed[i] = voice[i] + m.noise[i];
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

struct Scores {
  double snr = 0;        // dB, against the clean voice after the best single gain
  double segmental = 0;  // dB, mean over 20 ms frames of the voice, each within −10 … 35 dB
  double distance = 0;   // dB, log-spectral distance of the result as it is
  double level = 0;      // dB, the result's level against the voice (that gain's inverse)
  long lag = 0;          // samples by which the result best lines up with the voice
};

// The lag within ±range at which `test` correlates best with `reference` (test[i + lag]
// ~ reference[i]), judged on ten seconds from the middle: first on sums of 8 samples,
// then sample by sample around the best of those.
inline long best_lag(const std::vector<float>& reference, const std::vector<float>& test, long range) {
  const auto n = static_cast<long>(std::min(reference.size(), test.size()));
  const long from = std::max(n / 2 - 240000, range + 8), to = std::min(n / 2 + 240000, n - range - 8);
  if (to - from < 8) return 0;
  auto sums = [](const std::vector<float>& x, long first, long count) {
    std::vector<double> out(static_cast<std::size_t>(count));
    for (long j = 0; j < count; ++j)
      for (long i = 0; i < 8; ++i) out[static_cast<std::size_t>(j)] += x[static_cast<std::size_t>(first + 8 * j + i)];
    return out;
  };
  const long blocks = (to - from) / 8;
  const auto r8 = sums(reference, from, blocks);
  const auto t8 = sums(test, from - range, blocks + (2 * range) / 8 + 1);
  long best = -range;
  double top = -INFINITY;
  for (long shift = 0; shift <= (2 * range) / 8; ++shift) {
    double c = 0;
    for (long j = 0; j < blocks; ++j) c += r8[static_cast<std::size_t>(j)] * t8[static_cast<std::size_t>(j + shift)];
    if (c > top) {
      top = c;
      best = -range + 8 * shift;
    }
  }
  const long coarse = best;
  top = -INFINITY;
  for (long lag = std::max(coarse - 8, -range); lag <= std::min(coarse + 8, range); ++lag) {
    double c = 0;
    for (long i = from; i < to; ++i)
      c += double(reference[static_cast<std::size_t>(i)]) * test[static_cast<std::size_t>(i + lag)];
    if (c > top) {
      top = c;
      best = lag;
    }
  }
  return best;
}

inline Scores score(const std::vector<float>& voice, const std::vector<float>& result, long lag = 0) {
  Scores s;
  s.lag = lag;
  const std::size_t n = voice.size();
  std::vector<float> y(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const long j = static_cast<long>(i) + lag;
    if (j >= 0 && j < static_cast<long>(result.size())) y[i] = result[static_cast<std::size_t>(j)];
  }
  double sy = 0, yy = 0, ss = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sy += double(voice[i]) * y[i];
    yy += double(y[i]) * y[i];
    ss += double(voice[i]) * voice[i];
  }
  const double gain = yy > 0 ? sy / yy : 1.0;
  s.distance = spectral_distance(voice, y);
  for (auto& v : y) v = static_cast<float>(v * gain);
  s.level = -20 * std::log10(std::fabs(gain));
  double error = 0;
  for (std::size_t i = 0; i < n; ++i) error += (double(voice[i]) - y[i]) * (double(voice[i]) - y[i]);
  s.snr = 10 * std::log10(ss / std::max(error, 1e-30));
  // Segmental SNR over the frames that hold the voice: within 40 dB of the mean frame.
  const std::size_t frame = 960;
  const double mean = ss / static_cast<double>(std::max<std::size_t>(n / frame, 1));
  double total = 0;
  int frames = 0;
  for (std::size_t at = 0; at + frame <= n; at += frame) {
    double e = 0, d = 0;
    for (std::size_t i = at; i < at + frame; ++i) {
      e += double(voice[i]) * voice[i];
      d += (double(voice[i]) - y[i]) * (double(voice[i]) - y[i]);
    }
    if (e < mean * 1e-4) continue;
    total += std::clamp(10 * std::log10(e / std::max(d, 1e-30)), -10.0, 35.0);
    ++frames;
  }
  s.segmental = frames ? total / frames : 0;
  return s;
}

// The samples of a take (its channels interleaved); empty when it cannot be read.
inline std::vector<float> read_take(const std::string& path) {
  std::uint32_t channels = 0;
  std::int64_t frames = 0;
  int known = 0;
  if (cv_take_info(path.c_str(), &channels, &frames, &known) != CV_OK) return {};
  const auto bytes = cvtest::bytes(path);
  std::vector<float> out(static_cast<std::size_t>(frames) * channels);
  if (!out.empty()) std::memcpy(out.data(), bytes.data() + bytes.size() - out.size() * 4, out.size() * 4);
  return out;
}

// The whole isolation job on `take`: its isolated take, empty on failure.
inline std::vector<float> isolate(const std::vector<float>& take) {
  cvtest::TempDir dir;
  if (!cvtake::write_take(dir / "take.caf", cvsig::Signal{1, take})) return {};
  cv_status status = 0;
  cv_isolate* job = cv_isolate_begin((dir / "take.caf").c_str(), (dir / "clean.caf").c_str(), nullptr, &status);
  if (job == nullptr) return {};
  std::int64_t done = 0;
  cv_status st = CV_MORE;
  while ((st = cv_isolate_step(job, 1 << 20, &done)) == CV_MORE) {
  }
  if (cv_isolate_end(job, st == CV_OK) != CV_OK) return {};
  return read_take(dir / "clean.caf");
}

inline constexpr const char* kAfftdn = "afftdn=nr=25:nf=-40:tn=1";

// ffmpeg's `filter` (afftdn) on `take`; empty on failure.
inline std::vector<float> ffmpeg_filter(const std::vector<float>& take, const std::string& filter = kAfftdn) {
  cvtest::TempDir dir;
  cvsig::write_float_wav(dir / "in.wav", cvsig::Signal{1, take});
  int status = -1;
  cvtest::run("ffmpeg -nostdin -v error -y -i '" + (dir / "in.wav") + "' -af " + filter + " -f f32le '" +
                  (dir / "out.raw") + "'",
              &status);
  const auto bytes = cvtest::bytes(dir / "out.raw");
  if (status != 0) return {};
  std::vector<float> y(bytes.size() / 4);
  std::memcpy(y.data(), bytes.data(), y.size() * 4);
  return y;
}

}  // namespace cviso
