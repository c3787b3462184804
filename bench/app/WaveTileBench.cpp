// Rendering one waveform tile at levels 8, 256 and 4,096 frames per point from a one-hour peaks
// file, on one core (goal: under 2 ms a tile, so a screen of new tiles arrives within a few
// frames), beside reading the same stretch of peaks alone, which shows what drawing costs.
#include "TileReaders.hpp"
#include "WaveTiles.hpp"

#include "AudioCore/Peaks.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One hour at 48 kHz in 256-frame blocks of a voice-like envelope.
const fs::path& hourOfPeaks() {
  static const fs::path file = [] {
    const fs::path made = fs::temp_directory_path() / "bench-wave-tiles.peaks";
    std::ofstream out(made, std::ios::binary);
    const char head[16] = {'C', 'V', 'P', 'K'};
    out.write(head, sizeof head);
    const std::int64_t blocks = std::int64_t(48000) * 3600 / 256;
    for (std::int64_t i = 0; i < blocks; ++i) {
      const double envelope = 0.5 + 0.45 * std::sin(double(i) * 0.013) * std::sin(double(i) * 0.0007);
      const auto value = std::int16_t(envelope * 32767 * ((i % 7) / 7.0 + 0.3) / 1.3);
      const std::int16_t pair[2] = {std::int16_t(-value), value};
      out.write(reinterpret_cast<const char*>(pair), sizeof pair);
    }
    return made;
  }();
  return file;
}

Corvane::WaveTiles::Key key(std::int64_t level, std::int64_t index) {
  return {hourOfPeaks(), level, index, 44, qRgba(230, 180, 90, 255), std::nullopt};
}

void BM_RenderTile(benchmark::State& state) {
  const std::int64_t level = state.range(0);
  Corvane::TileReaders readers;
  const auto g = Corvane::WaveTiles::Geometry::of(level, 44);
  const std::int64_t tiles = std::int64_t(48000) * 3600 / g->tile;
  std::int64_t index = 0;
  for (auto _ : state) {
    auto image = readers.render(key(level, index));
    benchmark::DoNotOptimize(image);
    index = (index + 1) % std::max<std::int64_t>(tiles, 1);
  }
}
BENCHMARK(BM_RenderTile)->Arg(8)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_ReadTilePeaks(benchmark::State& state) {
  const std::int64_t level = state.range(0);
  const auto peaks = AudioCore::Peaks::open(hourOfPeaks());
  const auto g = Corvane::WaveTiles::Geometry::of(level, 44);
  const std::int64_t per = g->bar / 256;
  const std::int64_t bars = g->tile / g->bar;
  const std::int64_t tiles = std::int64_t(48000) * 3600 / g->tile;
  std::vector<float> pairs(std::size_t(bars) * 2);
  std::int64_t index = 0;
  for (auto _ : state) {
    peaks->read(index * bars * per, per, bars, pairs.data());
    benchmark::DoNotOptimize(pairs.data());
    index = (index + 1) % std::max<std::int64_t>(tiles, 1);
  }
}
BENCHMARK(BM_ReadTilePeaks)->Arg(8)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
