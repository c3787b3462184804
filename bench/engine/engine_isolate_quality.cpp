// Voice isolation quality against the clean voice: espeak-ng speech (several voices and
// texts) with pink, brown and babble noise at 0, 5 and 10 dB SNR, and without noise, through
// the whole isolation job and through ffmpeg's afftdn. Counters per case: input SNR, and for
// ours and afftdn the SNR against the clean voice after the best single gain, segmental SNR,
// log-spectral distance and the result's level against the voice. The speech lasts
// CORVANE_ISOLATE_SECONDS (default 300); CORVANE_AFFTDN may give other afftdn options.
// bench/engine/engine_isolate_quality.sh prints the table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

#include "../../native-engine/tests/IsolationMeasures.hpp"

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
}

}  // namespace

BENCHMARK(Quality)
    ->ArgsProduct({{0, 1, 2}, {0, 5, 10}})
    ->Args({3, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
