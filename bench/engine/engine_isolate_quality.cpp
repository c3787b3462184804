// Voice isolation quality against the clean voice: espeak-ng speech (several voices and
// texts) with pink, brown and babble noise at 0, 5 and 10 dB SNR, and without noise, through
// the whole isolation job and through ffmpeg's afftdn. Counters per case: input SNR, and for
// ours and afftdn the SNR against the clean voice after the best single gain, segmental SNR,
// log-spectral distance and the result's level against the voice; beside them the ceiling of
// any gain per bin on the suppressor's own frames: the Wiener gain of the true voice and noise
// powers of each bin (which no isolator can know), scored the same way. The speech lasts
// CORVANE_ISOLATE_SECONDS (default 300); CORVANE_AFFTDN may give other afftdn options.
// bench/engine/engine_isolate_quality.sh prints the table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

#include <fftw3.h>

#include "../../native-engine/tests/IsolationMeasures.hpp"
#include "voice/SpectralSuppressor.hpp"

namespace {

double seconds() {
  const char* s = std::getenv("CORVANE_ISOLATE_SECONDS");
  const double v = s != nullptr ? std::atof(s) : 300.0;
  return v > 1.0 ? v : 300.0;
}

// CORVANE_AFFTDN replaces the afftdn filter and its options.
std::string afftdn() {
  const char* s = std::getenv("CORVANE_AFFTDN");
  return s != nullptr && *s != 0 ? s : cviso::kAfftdn;
}

const std::vector<float>& voice() {
  static const std::vector<float> v = cviso::spoken(seconds());
  return v;
}

const std::vector<float>& noise(cviso::Noise kind) {
  static std::map<cviso::Noise, std::vector<float>> made;
  auto& n = made[kind];
  if (n.empty()) n = cviso::noise(kind, voice().size(), 29);
  return n;
}

// The mix through the Wiener gain of the true powers, |S|² / (|S|² + |N|²) per bin, on the
// suppressor's frames (square-root Hann windows of kSize at a hop of kHop), overlap-added.
std::vector<float> oracle(const cviso::Mix& mix) {
  constexpr int size = cv::SpectralSuppressor::kSize, hop = cv::SpectralSuppressor::kHop, bins = size / 2 + 1;
  std::vector<double> window(size);
  for (int i = 0; i < size; ++i) window[i] = std::sqrt(0.5 - 0.5 * std::cos(2 * M_PI * i / size));
  std::vector<float> time(size);
  std::vector<fftwf_complex> voice(bins), noise(bins), mixed(bins);
  const fftwf_plan forward = fftwf_plan_dft_r2c_1d(size, time.data(), voice.data(), FFTW_ESTIMATE);
  const fftwf_plan inverse = fftwf_plan_dft_c2r_1d(size, mixed.data(), time.data(), FFTW_ESTIMATE);
  const auto n = static_cast<long>(mix.mixed.size());
  std::vector<double> out(static_cast<std::size_t>(n + 2 * size), 0.0);
  const auto transform = [&](const std::vector<float>& x, long at, fftwf_complex* to) {
    for (int i = 0; i < size; ++i) {
      const long j = at + i;
      time[i] = j >= 0 && j < n ? static_cast<float>(x[static_cast<std::size_t>(j)] * window[i]) : 0.0f;
    }
    fftwf_execute_dft_r2c(forward, time.data(), to);
  };
  for (long at = -size; at < n; at += hop) {
    transform(mix.voice, at, voice.data());
    transform(mix.noise, at, noise.data());
    transform(mix.mixed, at, mixed.data());
    for (int k = 0; k < bins; ++k) {
      const double s = double(voice[k][0]) * voice[k][0] + double(voice[k][1]) * voice[k][1];
      const double d = double(noise[k][0]) * noise[k][0] + double(noise[k][1]) * noise[k][1];
      const float g = s + d > 0 ? static_cast<float>(s / (s + d)) : 1.0f;
      mixed[k][0] *= g;
      mixed[k][1] *= g;
    }
    fftwf_execute_dft_c2r(inverse, mixed.data(), time.data());
    // The windows' products overlap-add to 2 at a quarter-frame hop; FFTW does not normalise.
    for (int i = 0; i < size; ++i) out[static_cast<std::size_t>(at + size + i)] += time[i] * window[i] / (2.0 * size);
  }
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  std::vector<float> result(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i)
    result[static_cast<std::size_t>(i)] = static_cast<float>(out[static_cast<std::size_t>(i + size)]);
  return result;
}

void report(benchmark::State& state, const char* who, const cviso::Scores& s, double input) {
  const std::string w = who;
  state.counters[w + "_snr"] = s.snr;
  state.counters[w + "_gain"] = s.snr - input;
  state.counters[w + "_seg"] = s.segmental;
  state.counters[w + "_lsd"] = s.distance;
  state.counters[w + "_level"] = s.level;
  state.counters[w + "_lag"] = static_cast<double>(s.lag);
}

// range(0): noise kind (3: none); range(1): input SNR in dB.
void Quality(benchmark::State& state) {
  if (voice().empty()) {
    state.SkipWithError("espeak-ng is not installed");
    return;
  }
  const bool quiet = state.range(0) == 3;
  const auto kind = static_cast<cviso::Noise>(quiet ? 0 : state.range(0));
  const double snr = quiet ? INFINITY : static_cast<double>(state.range(1));
  const auto mix = cviso::mix_at(voice(), quiet ? std::vector<float>{} : noise(kind), snr);
  std::vector<float> ours, theirs;
  for (auto _ : state) {
    ours = cviso::isolate(mix.mixed);
    theirs = cviso::ffmpeg_filter(mix.mixed, afftdn());
  }
  if (ours.size() != mix.voice.size() || theirs.empty()) {
    state.SkipWithError("isolation or ffmpeg failed");
    return;
  }
  state.SetLabel(quiet ? std::string("clean")
                       : std::string(cviso::noise_name(kind)) + " " + std::to_string(state.range(1)) + " dB");
  const double input = quiet ? 0.0 : snr;
  state.counters["in_snr"] = input;
  report(state, "ours", cviso::score(mix.voice, ours, cviso::best_lag(mix.voice, ours, 64)), input);
  report(state, "afftdn", cviso::score(mix.voice, theirs, cviso::best_lag(mix.voice, theirs, 4096)), input);
  if (!quiet) report(state, "oracle", cviso::score(mix.voice, oracle(mix)), input);
}

}  // namespace

BENCHMARK(Quality)
    ->ArgsProduct({{0, 1, 2}, {0, 5, 10}})
    ->Args({3, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
