// Measuring the mix of a three-voice episode (CORVANE_BENCH_MINUTES long, 60 unless set) as the
// mix stage does it, off the main thread behind its settle, against ffmpeg's ebur128 filter over
// the same mix rendered to a file. While it measures, a 60 Hz clock hands frames to `Measure`,
// and the longest gap between its ticks shows how long the main thread was kept from them.
// Prints one line each and the ratio; the settle (0.3 s) is not counted.
//   bench-mix-measure [BUILD-independent; needs ffmpeg on the PATH]
#include "MixData.hpp"
#include "Measure.hpp"
#include "OpenEpisode.hpp"

#include "AudioCore/FileWriter.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace VezuveVor;
namespace fs = std::filesystem;

std::int64_t minutes() {
  const char* text = std::getenv("CORVANE_BENCH_MINUTES");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 60;
  return value > 0 && value <= 600 ? value : 60;
}

// A voice-like mono recording: a pitched tone that speaks and pauses at its own pace.
void writeVoice(const fs::path& file, std::int64_t frames, double pitch, double pace) {
  auto writer = AudioCore::FileWriter::open(file, AudioCore::FileWriter::Kind::Wav(), 1);
  if (!writer) std::abort();
  std::vector<float> block(48000);
  for (std::int64_t at = 0; at < frames; at += 48000) {
    const std::int64_t n = std::min<std::int64_t>(48000, frames - at);
    for (std::int64_t i = 0; i < n; ++i) {
      const double t = double(at + i) / 48000.0;
      const double talk = std::max(0.0, std::sin(2 * M_PI * pace * t));
      block[std::size_t(i)] =
          float(0.2 * talk * (std::sin(2 * M_PI * pitch * t) + 0.3 * std::sin(2 * M_PI * 3.1 * pitch * t)));
    }
    if (!writer->write(block.data(), n)) std::abort();
  }
  if (!writer->close()) std::abort();
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) * 1e-9; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Corvane::OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  });
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const EpisodePackage package{root / "mix.corvane"};
  Episode episode = Episode::makeNew("Bench", 0, 3);
  episode.sound.reset();
  if (!EpisodePackage::create(package.url, episode)) std::abort();
  const std::int64_t frames = minutes() * 60 * 48000;
  const double pitches[] = {130, 210, 170};
  for (std::size_t i = 0; i < 3; ++i) {
    const fs::path wav = root / ("voice" + std::to_string(i) + ".wav");
    writeVoice(wav, frames, pitches[i], 0.21 + 0.07 * double(i));
    auto source = StudioAudio::importAudio(wav, package, Source::Kind::recording, "voice", 1.0, false);
    if (!source) std::abort();
    fs::remove(wav);
    const Take take{EntityID::make('k'), source->id, episode.tracks[i].id, 0, 0, source->frames, std::nullopt};
    episode = episode.applying(Edit::insert({*source}, {take}, {})).value();
  }
  if (!package.write(episode)) std::abort();
  auto open = std::make_shared<Corvane::OpenEpisode>(package, episode, Corvane::OpenEpisode::Transcripts{}, nullptr);

  // The stage's measuring, as the screen runs it, with the main loop watched at display rate.
  Corvane::MixData mix(open);
  Corvane::Measure measure;
  QElapsedTimer clock;
  QTimer frames60;
  frames60.setInterval(16);
  double lastTick = 0;
  double longestGap = 0;
  QObject::connect(&frames60, &QTimer::timeout, [&] {
    const double now = seconds(clock);
    if (lastTick > 0) longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
    measure.frame({now, now + 1.0 / 60.0});
  });
  clock.start();
  measure.start();
  frames60.start();
  mix.appear();
  while (mix.reading().kind == Corvane::MixData::Reading::Kind::measuring)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double ours = seconds(clock) - 0.3;
  frames60.stop();
  const Corvane::MeasureReport report = measure.stop();
  mix.disappear();
  if (mix.reading().kind != Corvane::MixData::Reading::Kind::measured) {
    std::fprintf(stderr, "the mix was not measured\n");
    return 1;
  }

  // The same mix rendered to a file, then measured by ffmpeg alone.
  auto unfinished = episode;
  unfinished.sound = StudioSound::standard();
  unfinished.sound->on = false;
  unfinished.sound->loudness = false;
  const fs::path rendered = root / "mix.wav";
  if (!StudioAudio::exportEpisode(unfinished, package, open->activity(), rendered, StudioAudio::ExportFormat::wav))
    std::abort();
  QElapsedTimer reference;
  reference.start();
  const std::string command =
      "ffmpeg -nostdin -nostats -hide_banner -i '" + rendered.string() + "' -af ebur128=peak=true -f null - 2>/dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
  const double ffmpeg = seconds(reference);

  const auto& reading = *mix.reading().measured;
  std::printf("minutes=%lld voices=3\n", static_cast<long long>(minutes()));
  std::printf("measureMix s=%.2f before=%.2f after=%.2f LUFS (before, finished, 3 voices alone)\n", ours,
              reading.before.integrated, reading.after.integrated);
  std::printf("ffmpeg ebur128 s=%.2f\n", ffmpeg);
  std::printf("ratio measureMix/ffmpeg=%.2f\n", ours / ffmpeg);
  std::printf("main thread: ticks=%lld longest_gap_between_16ms_ticks_ms=%.1f stalls_over_100ms=%lld\n",
              static_cast<long long>(report.frames), longestGap * 1000, static_cast<long long>(report.stalls));
  std::printf("main thread awake per frame (Measure): p99=%.2f ms max=%.2f ms longest_busy=%.2f ms (goal: no stall over 50 ms)\n",
              report.workP99, report.workMax, report.longestBusy);
  return 0;
}
