// Export of a three-track episode to WAV, M4A and MP3 at -16 LUFS with measuring, against an
// ffmpeg command line that mixes the same recordings, normalises them with loudnorm and encodes
// the same three formats. The episode is CORVANE_BENCH_MINUTES long (60 unless set).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include "AudioCore/Importer.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/mix/Plan.hpp"

namespace fs = std::filesystem;
using namespace StudioAudio;
using namespace VezuveVor;

namespace {

std::int64_t minutes() {
  const char* text = std::getenv("CORVANE_BENCH_MINUTES");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 60;
  return value > 0 && value <= 600 ? value : 60;
}

// A mono 32-bit float WAV of a voice-like signal, written in blocks.
void writeVoice(const fs::path& file, std::int64_t frames, double pitch, double pace) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * 4;
  out.write("RIFF", 4);
  u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(36 + bytes, 0xffffffffu)));
  out.write("WAVEfmt ", 8);
  u32(16), u16(3), u16(1), u32(48000), u32(192000), u16(4), u16(32);
  out.write("data", 4);
  u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xffffffffu)));
  std::vector<float> block(48000);
  for (std::int64_t at = 0; at < frames; at += 48000) {
    const std::int64_t n = std::min<std::int64_t>(48000, frames - at);
    for (std::int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(at + i) / 48000.0;
      const double talk = std::max(0.0, std::sin(2 * M_PI * pace * t));
      block[i] = static_cast<float>(0.2 * talk *
                                    (std::sin(2 * M_PI * pitch * t) + 0.3 * std::sin(2 * M_PI * 3.1 * pitch * t)));
    }
    out.write(reinterpret_cast<const char*>(block.data()), n * 4);
  }
}

struct Fixture {
  fs::path dir;
  EpisodePackage package;
  Episode episode = Episode::makeNew("Bench", 0, 3);
  std::vector<fs::path> recordings;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "studio-export-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    package = EpisodePackage{dir / "e.corvane"};
    fs::create_directories(package.media());
    fs::create_directories(package.peaks());
    episode.sound.reset();
    const std::int64_t frames = minutes() * 60 * 48000;
    std::vector<Source> sources;
    std::vector<Take> takes;
    const double pitches[] = {130, 210, 170};
    for (int i = 0; i < 3; ++i) {
      const fs::path wav = dir / ("voice" + std::to_string(i) + ".wav");
      writeVoice(wav, frames, pitches[i], 0.21 + 0.07 * i);
      recordings.push_back(wav);
      const std::string name = "s" + std::to_string(i);
      auto importer =
          AudioCore::Importer::create(wav, package.media() / (name + ".caf"), package.peaks() / (name + ".peaks"));
      if (!importer) std::abort();
      while (importer->step(1 << 20).value().more) {
      }
      const std::int64_t kept = importer->finish(true).value();
      Source source{EntityID::make('s'), Source::Kind::recording, "media/" + name + ".caf", 1, kept, name,
                    std::nullopt};
      takes.push_back(Take{EntityID::make('k'), source.id, episode.tracks[i].id, 0, 0, kept, std::nullopt});
      sources.push_back(source);
    }
    episode = episode.applying(Edit::insert(sources, takes, {})).value();
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Processor seconds of this process so far.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// This process's peak resident memory (MiB) since the last reset.
double peakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// Starts the peak over from the memory in use now, so that the fixture's own peak is not counted.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void StudioExportAllFormats(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path out = f.dir / "out";
  fs::create_directories(out);
  resetPeak();
  const double before = processSeconds();
  for (auto _ : state) {
    auto reports = exportEpisode(
        f.episode, f.package, {},
        {{out / "e.wav", ExportFormat::wav}, {out / "e.m4a", ExportFormat::m4a}, {out / "e.mp3", ExportFormat::mp3}});
    if (!reports) {
      state.SkipWithError(reports.error().description().c_str());
      break;
    }
    for (const auto& r : *reports) {
      const std::string name(fileExtension(r.format));
      state.counters[name + "_passes"] = r.passes;
      state.counters[name + "_lufs"] = r.loudness.integrated;
      state.counters[name + "_dbtp"] = r.loudness.truePeak;
    }
  }
  state.counters["cpu_s"] = processSeconds() - before;
  state.counters["peak_mib"] = peakMiB();
  state.counters["minutes"] = static_cast<double>(minutes());
}

// The reference: one ffmpeg command that reads the same three recordings, mixes them at unity
// (amix without normalising), normalises with loudnorm to -16 LUFS and -1.5 dBTP, returns to
// 48 kHz (loudnorm works at 192 kHz) and writes the same three files as the export: 24-bit WAV,
// AAC at 192 kb/s and MP3 at 128 kb/s and 44.1 kHz, all stereo like ours (the mix of mono
// recordings is mono, so it is widened after loudnorm, which leaves the normalising at mono cost).
// ffmpeg runs its filters and encoders on one thread. Each reports its processor seconds
// (cpu_s) and peak resident memory (peak_mib): ours of the export alone, the fixture's made before. The mono variant is
// kept for comparison: it writes mono files, which is half the encoding work and not what the export delivers.
void runFfmpeg(benchmark::State& state, bool stereo) {
  Fixture& f = fixture();
  const fs::path out = f.dir / "ffmpeg";
  fs::create_directories(out);
  std::string command = "ffmpeg -nostdin -v error -y";
  for (const auto& r : f.recordings) command += " -i '" + r.string() + "'";
  command += " -filter_complex \"[0][1][2]amix=inputs=3:normalize=0,loudnorm=I=-16:TP=-1.5,aresample=48000";
  if (stereo) command += ",aformat=channel_layouts=stereo";
  command +=
      ",asplit=3[a][b][c]\""
      " -map '[a]' -c:a pcm_s24le '" +
      (out / "e.wav").string() + "'" + " -map '[b]' -c:a aac -b:a 192k '" + (out / "e.m4a").string() + "'" +
      " -map '[c]' -c:a libmp3lame -b:a 128k -ar 44100 '" + (out / "e.mp3").string() + "'";
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  state.counters["cpu_s"] =
      seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
  // The largest child so far: ffmpeg, the only child that holds audio.
  state.counters["peak_mib"] = static_cast<double>(after.ru_maxrss) / 1024.0;
  state.counters["minutes"] = static_cast<double>(minutes());
}

void FfmpegMixLoudnormAllFormats(benchmark::State& state) { runFfmpeg(state, true); }
void FfmpegMixLoudnormAllFormatsMono(benchmark::State& state) { runFfmpeg(state, false); }

}  // namespace

BENCHMARK(StudioExportAllFormats)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(FfmpegMixLoudnormAllFormats)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(FfmpegMixLoudnormAllFormatsMono)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
