// The word guard's splice of a rebuilt voice (CORVANE_BENCH_MINUTES long, 60 unless set) with 50
// guarded spots of one second, against ffmpeg cutting the same stretches out of the two files
// with atrim, crossfading each edge with afade (15 ms) and joining them with concat, both writing
// a WAV. The two voices are tones that sox makes (440 Hz the original, 880 Hz the rebuilt one).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "StudioAudio/dictation/WordGuard.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int spotCount = 50;

std::int64_t minutes() {
  const char* text = std::getenv("CORVANE_BENCH_MINUTES");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 60;
  return value > 0 && value <= 600 ? value : 60;
}

struct Files {
  fs::path dir, original, rebuilt;
  std::vector<StudioAudio::WordGuard::Spot> spots;

  Files() {
    char pattern[] = "/tmp/corvane-splice-XXXXXX";
    dir = mkdtemp(pattern);
    original = dir / "original.wav";
    rebuilt = dir / "rebuilt.wav";
    const std::string seconds = std::to_string(minutes() * 60);
    for (const auto& [file, hertz] : {std::pair{original, "440"}, std::pair{rebuilt, "880"}}) {
      const std::string command = "sox -n -r 48000 -c 1 -e floating-point -b 32 '" + file.string() + "' synth " +
                                  seconds + " sine " + hertz + " vol 0.3";
      if (std::system(command.c_str()) != 0) std::abort();
    }
    const std::int64_t frames = minutes() * 60 * 48000;
    for (int i = 0; i < spotCount; ++i) {
      const std::int64_t start = frames / spotCount * i + frames / spotCount / 2;
      spots.push_back({VezuveVor::EntityID("s_bench"), start, start + 48000, "four", "seven"});
    }
  }
  ~Files() { fs::remove_all(dir); }

  // The same cut as one ffmpeg filter graph: the rebuilt stretches between the spots, the original
  // inside them, each edge faded over 15 ms, all joined in order.
  std::string ffmpeg() const {
    const double whole = double(minutes() * 60);
    std::string originals = "[0:a]asplit=" + std::to_string(spotCount);
    for (int i = 0; i < spotCount; ++i) originals += "[o" + std::to_string(i) + "]";
    std::string rebuilts = "[1:a]asplit=" + std::to_string(spotCount + 1);
    for (int i = 0; i <= spotCount; ++i) rebuilts += "[r" + std::to_string(i) + "]";
    std::string graph = originals + ";" + rebuilts + ";";
    std::string joined;
    double at = 0;
    auto piece = [&](const std::string& in, double from, double to, const std::string& out) {
      const double length = to - from;
      graph += in + "atrim=start=" + std::to_string(from) + ":end=" + std::to_string(to) +
               ",asetpts=PTS-STARTPTS,afade=t=in:d=0.015,afade=t=out:st=" + std::to_string(length - 0.015) +
               ":d=0.015" + out + ";";
      joined += out;
    };
    for (int i = 0; i < spotCount; ++i) {
      const double start = double(spots[std::size_t(i)].start) / 48000.0;
      const double end = double(spots[std::size_t(i)].end) / 48000.0;
      piece("[r" + std::to_string(i) + "]", at, start, "[a" + std::to_string(i) + "]");
      piece("[o" + std::to_string(i) + "]", start, end, "[b" + std::to_string(i) + "]");
      at = end;
    }
    piece("[r" + std::to_string(spotCount) + "]", at, whole, "[c]");
    graph += joined + "concat=n=" + std::to_string(2 * spotCount + 1) + ":v=0:a=1[out]";
    return "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + original.string() + "' -i '" + rebuilt.string() +
           "' -filter_complex '" + graph + "' -map '[out]' -c:a pcm_f32le '" + (dir / "ffmpeg.wav").string() + "'";
  }
};

Files& files() {
  static Files made;
  return made;
}

void BM_WordGuardSplice(benchmark::State& state) {
  Files& f = files();
  for (auto _ : state) {
    auto done = StudioAudio::WordGuard::splice(f.original, f.rebuilt, f.spots, f.dir / "ours.wav", 720);
    if (!done) state.SkipWithError("the splice failed");
  }
  state.counters["minutes"] = double(minutes());
  state.counters["spots"] = spotCount;
}
BENCHMARK(BM_WordGuardSplice)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_FfmpegTrimFadeConcat(benchmark::State& state) {
  Files& f = files();
  const std::string command = f.ffmpeg();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
}
BENCHMARK(BM_FfmpegTrimFadeConcat)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
