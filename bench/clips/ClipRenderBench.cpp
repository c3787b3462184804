// The clip render's speed, three ways (see clip_render_vs_ffmpeg.sh):
//   bench-clip-render render WAV DIR   renders a vertical clip with word captions over the cover of
//                                      the WAV's length into DIR; prints its wall time
//   bench-clip-render frames WAV       writes the same clip's drawn frames as raw BGRA to stdout
//   bench-clip-render draw WAV         the drawing time per frame (column included) on this thread
//   bench-clip-render decode CAM.mp4   reads every frame of a recorded video as a clip does
#include "ClipFrames.hpp"
#include "ClipMovie.hpp"
#include "ClipRender.hpp"

#include <AudioCore/Importer.hpp>
#include <VezuveVor/document/Edit.hpp>
#include <VezuveVor/document/SceneVideo.hpp>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A package holding the WAV as one take, and the clip of all of it with a word every 0.4 s.
struct Bench {
  QTemporaryDir dir;
  VezuveVor::EpisodePackage package{fs::path(dir.path().toStdString()) / "e.corvane"};
  VezuveVor::Episode episode = VezuveVor::Episode::makeNew("Talk", 0, 1);
  ClipRender::Clip clip;
  ClipRender::Look look;
  std::int64_t frames = 0;

  explicit Bench(const fs::path& wav) {
    using namespace VezuveVor;
    episode.sound.reset();
    fs::create_directories(package.media());
    auto importer = AudioCore::Importer::create(wav, package.media() / "v.caf", package.media() / "v.peaks");
    while (importer) {
      auto step = importer->step(1 << 16);
      if (!step) break;
      frames = step->done;
      if (!step->more) break;
    }
    if (importer) (void)importer->finish(true);
    Source source{EntityID::make('s'), Source::Kind::imported, "media/v.caf", 1, frames, "v", std::nullopt};
    Take take{EntityID::make('k'), source.id, episode.tracks[0].id, 0, 0, frames, std::nullopt};
    if (auto placed = episode.applying(Edit::insert({source}, {take}, {}))) episode = *placed;
    std::vector<TimedWord> heard;
    const char* texts[] = {"Every", "clip", "starts", "with", "a", "hook", "that", "keeps", "people", "watching."};
    for (std::int64_t at = 0, i = 0; at + 19200 < frames; at += 19200, ++i)
      heard.push_back({texts[i % 10], at, at + 16000});
    clip.words = MomentWords(heard, frames);
    clip.moment = {EntityID::make('v'), 0, frames, "Bench", 90, true, Moment::Behind::cover, Moment::Captions::word,
                   {Moment::Size::vertical}};
    clip.name = "Bench";
    look.title = "Why we start";
    look.show = "Night Shift";
    look.number = "Episode 12";
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString mode = argv[1];
  if (mode == "decode") {
    QTemporaryDir dir;
    const VezuveVor::EpisodePackage package{fs::path(dir.path().toStdString())};
    fs::create_directories(package.media());
    fs::copy_file(argv[2], package.media() / "cam.mp4");
    const double seconds = argc > 3 ? std::atof(argv[3]) : 30;
    const auto length = static_cast<std::int64_t>(seconds * 48000);
    ClipMovie movie({{0, length, "media/cam.mp4", {"media/cam.mp4", VezuveVor::Source::Video::asIs}, 0}}, package);
    const auto began = Clock::now();
    for (std::int64_t t = 0; t < length; t += 1600)
      if (!movie.image(t)) return 1;
    std::printf("%.3f\n", since(began));
    return 0;
  }
  Bench bench(argv[2]);
  if (mode == "render" && argc == 4) {
    const ClipRender::Played played{bench.episode, bench.package, {}};
    const auto began = Clock::now();
    auto movies = ClipRender::render(bench.clip, played, bench.look, argv[3], {});
    if (!movies) return 1;
    std::printf("%.3f\n", since(began));
    return 0;
  }
  // The frames as the writer draws them, without encoding.
  const auto began = Clock::now();
  const bool drawn = ClipFrames::draw(bench.clip, bench.look, bench.package, bench.frames, [&](const QImage& frame) {
    return mode != "frames" || ::write(1, frame.constBits(), std::size_t(frame.sizeInBytes())) >= 0;
  });
  if (!drawn) return 1;
  const std::int64_t count = ClipFrames::count(bench.frames);
  if (mode == "draw") std::printf("%.3f ms a frame over %lld frames\n", since(began) * 1000 / double(count), (long long)count);
  return 0;
}
