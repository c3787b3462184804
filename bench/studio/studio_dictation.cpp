// Dictation of a finished file: times real time and the peak memory of the process, for a minute
// of speech by festival's HTS voice (which the recogniser hears) and for CORVANE_BENCH_MINUTES of
// it (60 unless set) as a take the studio keeps, heard in pieces cut at the pauses of its measured
// voice activity, as "Transcribe on this computer" hears a source. The reference is pocketsphinx
// alone in the same process, fed the same minute already at 16 kHz and cut at its own pauses, as
// its continuous listener does: the ratio is the cost of reading, resampling, cutting into pieces
// and timing the words around the recogniser. realtime_x above 1 is faster than real time.
#include <benchmark/benchmark.h>

#include <pocketsphinx.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "AudioCore/Importer.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/PocketSphinxSpeech.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"

namespace fs = std::filesystem;

namespace {

std::int64_t minutes() {
  const char* text = std::getenv("CORVANE_BENCH_MINUTES");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 60;
  return value > 0 && value <= 600 ? value : 60;
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

constexpr const char* paragraph =
    "Welcome back to the show. Today we talk about the small studio at home, the microphone you "
    "already own, and the room that changes how your voice sounds. Keep the door closed, speak a "
    "hand away from the microphone, and leave a short pause before every new thought. After the "
    "recording we cut the long pauses and the false starts. Thank you for listening.";

fs::path privateFolder() {
  std::string name = (fs::temp_directory_path() / "corvane-bench-dictation-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return name;
}

struct Files {
  fs::path dir = privateFolder();
  fs::path speech = dir / "speech.wav";
  fs::path minute = dir / "minute.wav";
  fs::path minute16 = dir / "minute.s16";
  fs::path longWav = dir / "long.wav";
  fs::path long_ = dir / "long.caf";
  Files() {
    auto run = [](const std::string& command) {
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    };
    const fs::path text = dir / "paragraph.txt";
    std::ofstream(text) << paragraph << '\n';
    run("text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o '" + speech.string() + "' '" + text.string() +
        "' >/dev/null 2>&1");
    auto loop = [&](const fs::path& to, std::int64_t seconds, const char* format) {
      run("ffmpeg -nostdin -v error -y -stream_loop -1 -i '" + speech.string() + "' -t " + std::to_string(seconds) +
          " -ac 1 " + format + " '" + to.string() + "'");
    };
    loop(minute, 60, "-ar 48000 -c:a pcm_s16le");
    loop(minute16, 60, "-ar 16000 -f s16le");
    loop(longWav, minutes() * 60, "-ar 48000 -c:a pcm_f32le");
    // The studio's take of it (CAF), whose voice activity the engine measures.
    auto importer = AudioCore::Importer::create(longWav, long_, dir / "long.peaks");
    bool more = importer.has_value();
    while (more) {
      auto step = importer->step(65536);
      more = step && step->more;
    }
    if (!importer || !importer->finish(true)) std::fprintf(stderr, "failed: the take of %s\n", longWav.c_str());
    fs::remove(longWav);
  }
  ~Files() { fs::remove_all(dir); }
};

Files& files() {
  static Files made;
  return made;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Times real time by the thread's own processor time (the machine may be shared) and by the clock.
void dictate(benchmark::State& state, const fs::path& file, double seconds, const StudioAudio::Speech& speech) {
  std::size_t words = 0;
  double cpu = 0;
  for (auto _ : state) {
    double before = threadSeconds();
    auto got = StudioAudio::Dictation::words(file, "en", speech);
    cpu += threadSeconds() - before;
    if (!got) state.SkipWithError("dictation failed");
    words = got ? got->size() : 0;
  }
  state.counters["realtime_x"] = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_realtime_x"] = seconds * double(state.iterations()) / cpu;
  state.counters["words"] = double(words);
  state.counters["peak_MB"] = peakMegabytes();
}

void BM_DictationMinute(benchmark::State& state) { dictate(state, files().minute, 60, StudioAudio::Speech::system()); }

void BM_DictationLong(benchmark::State& state) {
  dictate(state, files().long_, double(minutes()) * 60, StudioAudio::Speech::system());
}

// The same path with a recogniser that hears nothing: reading, mixing and resampling alone, whose
// memory must not grow with the file either.
void BM_ReadingLong(benchmark::State& state) {
  StudioAudio::ScriptedSpeech silent;
  silent.rate = 16000;
  silent.fed = nullptr;
  dictate(state, files().long_, double(minutes()) * 60, silent);
}

// pocketsphinx on its own: 16 kHz samples, utterances cut where its voice detector hears a pause.
void BM_PocketSphinxMinute(benchmark::State& state) {
  std::ifstream in(files().minute16, std::ios::binary);
  std::vector<short> samples((std::istreambuf_iterator<char>(in)), {});
  samples.resize(fs::file_size(files().minute16) / 2);
  {
    std::ifstream again(files().minute16, std::ios::binary);
    again.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
  }
  std::string model = StudioAudio::PocketSphinxSpeech::installedModel;
  for (auto _ : state) {
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (model + "/en-us").c_str(), "-lm",
                                   (model + "/en-us.lm.bin").c_str(), "-dict", (model + "/cmudict-en-us.dict").c_str(),
                                   "-logfn", "/dev/null", nullptr);
    ps_decoder_t* ps = ps_init(config);
    ps_start_utt(ps);
    bool speaking = false;
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
      std::size_t n = std::min<std::size_t>(1600, samples.size() - at);
      ps_process_raw(ps, samples.data() + at, n, FALSE, FALSE);
      bool now = ps_get_in_speech(ps) != 0;
      if (speaking && !now) {
        ps_end_utt(ps);
        benchmark::DoNotOptimize(ps_get_hyp(ps, nullptr));
        ps_start_utt(ps);
      }
      speaking = now;
    }
    ps_end_utt(ps);
    benchmark::DoNotOptimize(ps_get_hyp(ps, nullptr));
    ps_free(ps);
    cmd_ln_free_r(config);
  }
  state.counters["realtime_x"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peakMegabytes();
}

}  // namespace

BENCHMARK(BM_PocketSphinxMinute)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DictationMinute)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadingLong)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DictationLong)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
