// The offline renderer on a one-hour arrangement of 30 segments on three tracks, as a
// multiple of real time, against `sox -m` mixing the same three source files.
// Sources: three 20-minute mono takes; each track plays its source three times in
// ten segments with fades and a level curve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "takes/CafWriter.hpp"
#include "cv_render.h"

namespace {

constexpr std::int64_t kRate = 48'000;
constexpr std::int64_t kSourceFrames = 20 * 60 * kRate;
constexpr std::int64_t kHour = 60 * 60 * kRate;

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "corvane-render-bench";
    std::filesystem::create_directories(d);
    for (int k = 0; k < 3; ++k) {
      const auto path = d / ("track" + std::to_string(k) + ".caf");
      if (std::filesystem::exists(path)) continue;
      cv::CafWriter w;
      w.open(path.c_str(), nullptr, 1);
      std::vector<float> buf(1 << 16);
      for (std::int64_t at = 0; at < kSourceFrames; at += static_cast<std::int64_t>(buf.size())) {
        for (std::size_t i = 0; i < buf.size(); ++i)
          buf[i] = 0.2f * static_cast<float>(
                              std::sin(0.001 * static_cast<double>(at + static_cast<std::int64_t>(i)) * (k + 1)));
        w.append(buf.data(), static_cast<std::uint32_t>(buf.size()));
      }
      w.finish(false);
    }
    return d;
  }();
  return dir;
}

double sox_seconds() {
  const auto& d = folder();
  const std::string cmd = "sox -m '" + (d / "track0.caf").string() + "' '" + (d / "track1.caf").string() + "' '" +
                          (d / "track2.caf").string() + "' -t f32 /dev/null 2>/dev/null";
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

static void engine_render(benchmark::State& state) {
  const auto& d = folder();
  cv_sources* sources = cv_sources_create();
  for (std::uint32_t k = 0; k < 3; ++k)
    cv_sources_open(sources, k, (d / ("track" + std::to_string(k) + ".caf")).c_str());
  std::vector<cv_segment> segments;
  std::vector<cv_point> points{{0, 1.0f}, {kHour / 10, 0.7f}};
  const std::int64_t length = kHour / 10;
  for (std::uint32_t track = 0; track < 3; ++track) {
    for (int i = 0; i < 10; ++i) {
      cv_segment s{};
      s.source = track;
      s.track = track;
      s.start = i * length;
      s.length = length;
      s.source_start = (i * length) % (kSourceFrames - length);
      s.fade_in = 4800;
      s.fade_out = 4800;
      s.fade_out_curve = 1;
      s.gain = 0.8f;
      s.level_first = 0;
      s.level_count = 2;
      segments.push_back(s);
    }
  }
  const cv_arrangement a{segments.data(), static_cast<std::uint32_t>(segments.size()), points.data(), 2, kHour};
  std::vector<float> out(2 * 48'000);
  double ours = 0;
  for (auto _ : state) {
    cv_renderer* r = cv_renderer_create(sources, &a);
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t at = 0; at < kHour; at += 48'000) cv_renderer_render(r, at, 48'000, out.data());
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(out.data());
    cv_renderer_destroy(r);
  }
  cv_sources_destroy(sources);
  const double sox = sox_seconds();
  state.counters["x_realtime"] = 3600.0 / ours;
  state.counters["sox_x_realtime"] = sox > 0 ? 1200.0 / sox : 0;  // sox mixes the three 20-minute sources
  state.counters["speed_vs_sox"] = sox > 0 ? (3600.0 / ours) / (1200.0 / sox) : 0;
}
BENCHMARK(engine_render)->Iterations(1)->Unit(benchmark::kSecond);
