// Studio sound: making the isolated and processed files of one voice (times real time, beside the
// engine's isolation alone over the same take), and the export of a three-voice episode with studio
// sound on against an ffmpeg pipeline that denoises each voice with afftdn, then mixes, normalises
// with loudnorm and writes the same three formats. Run it on one core (taskset -c 0). The episode
// is CORVANE_BENCH_MINUTES long (60 unless set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "AudioCore/Importer.hpp"
#include "AudioCore/Isolation.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/sound/SoundMaking.hpp"
#include "VezuveVor/document/Edit.hpp"

namespace fs = std::filesystem;
using namespace StudioAudio;
using namespace VezuveVor;

namespace {

// Gives 60 when the variable is unset, not a number or outside 1 to 600: "90" gives 90, "abc"
// parses as 0 and gives 60, and so does "601".
std::int64_t minutes() {
  const char* text = std::getenv("CORVANE_BENCH_MINUTES");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 60;
  return value > 0 && value <= 600 ? value : 60;
}

// A mono 16-bit WAV of phrases of a voiced tone with its harmonics over pink-ish room noise.
void writeNoisyVoice(const fs::path& file, std::int64_t frames, double pitch, unsigned seed) {
  std::ofstream out(file, std::ios::binary);
  // Writes the low bytes of v in memory order, which is the order WAV needs only on a
  // little-endian machine.
  auto le = [&](std::uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
  // The cap keeps both this value and the 36 + bytes below within 32 bits.
  const auto bytes = static_cast<std::uint32_t>(std::min<std::int64_t>(frames * 2, 0x7fffffff));
  out.write("RIFF", 4), le(36 + bytes, 4), out.write("WAVEfmt ", 8);
  // The byte rate and block size follow from the format: 48000 frames of one 2-byte sample are
  // 96000 bytes a second.
  le(16, 4), le(1, 2), le(1, 2), le(48000, 4), le(96000, 4), le(2, 2), le(16, 2);
  out.write("data", 4), le(bytes, 4);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 0.004);
  // Kept outside the block loop so that the noise runs on across block edges without a jump.
  double brown = 0;
  std::vector<std::int16_t> block(48000);
  for (std::int64_t at = 0; at < frames; at += 48000) {
    const std::int64_t n = std::min<std::int64_t>(48000, frames - at);
    for (std::int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(at + i) / 48000.0;
      // Each 4 s cycle has 2.6 s of pulses at 2.3 Hz, then 1.4 s of noise alone: t = 7 s gives
      // fmod 3.0, so the voice is silent there.
      const double phrase = std::fmod(t, 4.0) < 2.6 ? std::max(0.0, std::sin(2 * M_PI * 2.3 * t)) : 0.0;
      double v = 0;
      for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * pitch * h * t) / h;
      // A leaky sum of white noise, which weights it towards low frequencies; the 0.98 keeps it
      // from drifting away, and its level settles near 0.02 RMS.
      brown = 0.98 * brown + noise(random);
      // The five harmonics sum to less than 2.29, so the voice stays under 0.28 of full scale; the
      // clamp keeps a rare noise peak from overflowing 16 bits.
      block[static_cast<std::size_t>(i)] =
          static_cast<std::int16_t>(std::lround(32767 * std::clamp(0.12 * phrase * v + brown, -1.0, 1.0)));
    }
    out.write(reinterpret_cast<const char*>(block.data()), n * 2);
  }
}

// The three recordings and the episode built from them, shared by the benchmarks here. Everything,
// their outputs included, lies under one temporary directory that the destructor removes.
struct Fixture {
  fs::path dir;
  EpisodePackage package;
  Episode episode = Episode::makeNew("Bench", 0, 3);
  std::vector<fs::path> recordings;

  Fixture() {
    // A modifiable string, because mkdtemp writes the chosen name over the X's.
    std::string pattern = (fs::temp_directory_path() / "studio-sound-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    package = EpisodePackage{dir / "e.corvane"};
    fs::create_directories(package.media());
    fs::create_directories(package.peaks());
    const std::int64_t frames = minutes() * 60 * 48000;
    std::vector<Source> sources;
    std::vector<Take> takes;
    for (int i = 0; i < 3; ++i) {
      const fs::path wav = dir / ("voice" + std::to_string(i) + ".wav");
      // The voices get 120, 165 and 210 Hz and different seeds, so neither their tones nor their
      // noise are identical in the mix.
      writeNoisyVoice(wav, frames, 120.0 + 45.0 * i, static_cast<unsigned>(i + 1));
      recordings.push_back(wav);
      const std::string name = "s" + std::to_string(i);
      auto importer =
          AudioCore::Importer::create(wav, package.media() / (name + ".caf"), package.peaks() / (name + ".peaks"));
      if (!importer) std::abort();
      while (importer->step(1 << 20).value().more) {
      }
      // The frame count the importer returns, not the one requested, sets the length of both the
      // source and its take.
      const std::int64_t kept = importer->finish(true).value();
      sources.push_back(
          Source{EntityID::make('s'), Source::Kind::recording, "media/" + name + ".caf", 1, kept, name, std::nullopt});
      // Reads the id from sources.back(), so the source must be pushed first.
      takes.push_back(Take{EntityID::make('k'), sources.back().id, episode.tracks[static_cast<std::size_t>(i)].id, 0, 0,
                           kept, std::nullopt});
    }
    episode = episode.applying(Edit::insert(sources, takes, {})).value();
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  double seconds() const { return static_cast<double>(minutes() * 60); }
};

// Built on the first call. The benchmarks call it before their loops, so writing and importing the
// recordings is not timed.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Audio seconds per elapsed second: 3600 s of audio made in 30 s gives 120.
void realTime(benchmark::State& state, double audioSeconds, double elapsed) {
  state.counters["x_realtime"] = audioSeconds / elapsed;
  state.counters["minutes"] = static_cast<double>(minutes());
}

void EngineIsolationAlone(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Reads the same source as MakeStudioSoundOneVoice, so the two x_realtime figures compare
    // directly. Creating and finishing the job count as well as the steps.
    auto job = AudioCore::Isolation::create(f.package.url / f.episode.sources[0].file, f.dir / "isolated.caf").value();
    while (job.step(SoundMaking::stepFrames).value().more) {
    }
    (void)job.finish(true);
    realTime(state, f.seconds(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void MakeStudioSoundOneVoice(benchmark::State& state) {
  Fixture& f = fixture();
  const auto amounts = f.episode.studioSoundWork().at(0).second;
  for (auto _ : state) {
    // Clears files left by an earlier run before the clock starts, so x_realtime leaves the
    // removal out, though the benchmark's own time includes it.
    fs::remove_all(f.package.sound());
    const auto start = std::chrono::steady_clock::now();
    auto made = SoundMaking::make(f.episode.sources[0], amounts, f.package);
    if (!made) state.SkipWithError(made.error().description().c_str());
    realTime(state, f.seconds(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void ExportWithStudioSound(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path out = f.dir / "out";
  fs::create_directories(out);
  for (auto _ : state) {
    // MakeStudioSoundOneVoice may have left files for the first voice of this same package;
    // removing them makes the result independent of which benchmarks ran before.
    fs::remove_all(f.package.sound());
    auto reports = exportEpisode(
        f.episode, f.package, {},
        {{out / "e.wav", ExportFormat::wav}, {out / "e.m4a", ExportFormat::m4a}, {out / "e.mp3", ExportFormat::mp3}},
        {}, {});
    if (!reports) state.SkipWithError(reports.error().description().c_str());
  }
  state.counters["minutes"] = static_cast<double>(minutes());
}

void FfmpegAfftdnMixLoudnormAllFormats(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path out = f.dir / "ffmpeg";
  fs::create_directories(out);
  std::string command = "ffmpeg -nostdin -v error -y";
  // The input order fixes the graph's [0], [1] and [2].
  for (const auto& r : f.recordings) command += " -i '" + r.string() + "'";
  // Each voice is denoised before the mix, and normalize=0 keeps amix from scaling the voices
  // down. A labelled output can be used only once, hence asplit for the three files.
  command +=
      " -filter_complex \"[0]afftdn[d0];[1]afftdn[d1];[2]afftdn[d2];[d0][d1][d2]amix=inputs=3:normalize=0,"
      "loudnorm=I=-16:TP=-1.5,aresample=48000,aformat=channel_layouts=stereo,asplit=3[a][b][c]\""
      " -map '[a]' -c:a pcm_s24le '" +
      (out / "e.wav").string() + "'" + " -map '[b]' -c:a aac -b:a 192k '" + (out / "e.m4a").string() + "'" +
      " -map '[c]' -c:a libmp3lame -b:a 128k -ar 44100 '" + (out / "e.mp3").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  state.counters["minutes"] = static_cast<double>(minutes());
}

}  // namespace

BENCHMARK(EngineIsolationAlone)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(MakeStudioSoundOneVoice)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(ExportWithStudioSound)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// Wall time matters most here: ffmpeg works in a child process, whose processor time would not
// show in this one's.
BENCHMARK(FfmpegAfftdnMixLoudnormAllFormats)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
