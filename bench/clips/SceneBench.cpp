// The scene video's speed (see scene_render_vs_ffmpeg.sh), over a package made here whose scene
// has a voice of the WAV's length with a dictated word every 0.4 s, opened as the studio opens it:
//   bench-scene render WAV DIR   makes the scene video into DIR through the scene model, as
//                                "Make the video" does; prints the wall time from the press to saved
//   bench-scene frames WAV       writes the same video's drawn frames as raw BGRA to stdout
//   bench-scene follow WAV       plays the voice as the phone preview does (the model's 33 ms
//                                follower over the engine's fake output, fed at real speed) and
//                                times what the phone reads at each step: the caption (`shown`)
//                                and the bars (`bars`), beside building the voice's caption pages
//                                once and beside the 33 ms step
#include "../app/FakeOutputEpisode.hpp"
#include "Change.hpp"
#include "ClipFrames.hpp"
#include "Measure.hpp"
#include "Player.hpp"
#include "SceneData.hpp"

#include <AudioCore/Importer.hpp>
#include <VezuveVor/document/Edit.hpp>
#include <VezuveVor/package/EpisodePackage.hpp>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

ClipRender::Look benchLook() {
  ClipRender::Look look;
  look.title = "Why we start";
  look.show = "Night Shift";
  look.number = "Episode 12";
  return look;
}

// The package, its scene with the WAV as the recorded voice, and the episode opened over it.
struct Bench {
  QTemporaryDir dir;
  fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  std::shared_ptr<OpenEpisode> open;
  VezuveVor::SceneVideo scene;

  explicit Bench(const fs::path& wav) {
    using namespace VezuveVor;
    Episode episode = Episode::makeNew("Talk", 0, 1);
    episode.sound.reset();
    episode.language = "en";
    auto package = EpisodePackage::create(url, episode);
    if (!package) return;
    const EntityID id = EntityID::make('s');
    fs::create_directories(package->takes());
    fs::create_directories(package->peaks());
    auto importer = AudioCore::Importer::create(wav, package->takes() / (id.value + ".caf"),
                                                package->peaks() / (id.value + ".peaks"));
    std::int64_t frames = 0;
    while (importer) {
      auto step = importer->step(1 << 16);
      if (!step) break;
      frames = step->done;
      if (!step->more) break;
    }
    if (importer) (void)importer->finish(true);
    std::vector<TimedWord> heard;
    const char* texts[] = {"Every", "clip", "starts", "with", "a", "hook", "that", "keeps", "people", "watching."};
    for (std::int64_t at = 0, i = 0; at + 19200 < frames; at += 19200, ++i) heard.push_back({texts[i % 10], at, at + 16000});
    std::vector<SceneVideo::Line> lines;
    const char* said[] = {"Every clip starts with a hook", "that keeps people watching", "then pays it off",
                          "and names the show"};
    const char* beats[] = {"Hook", "Beat 2", "Beat 3", "Closing"};
    for (int i = 0; i < 4; ++i) lines.push_back({EntityID::make('l'), beats[i], said[i]});
    scene = SceneVideo{std::move(lines),
                       SceneVideo::Voice{{id, Source::Kind::recording, "takes/" + id.value + ".caf", 1, frames,
                                          "Scene video", std::nullopt},
                                         std::move(heard)},
                       Moment::Behind::cover, Moment::Captions::word, std::nullopt, std::nullopt, std::nullopt};
    open = FrameRun::openEpisode(url);
    if (open && !open->apply(Edit::setScene(scene), Change::scene)) open.reset();
  }
};

int render(Bench& bench, const fs::path& into) {
  SceneData data(bench.open, nullptr, SceneData::Input{});
  const auto began = Clock::now();
  data.make(benchLook(), into);
  if (data.making().kind != SceneData::Making::Kind::working) return 1;
  // Waits as the studio's event loop waits, asleep until the render's end is posted: a loop that
  // only polls would take a core from the render it times.
  while (data.making().kind == SceneData::Making::Kind::working)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  const double took = since(began);
  if (data.making().kind != SceneData::Making::Kind::saved) return 1;
  std::printf("%.3f\n", took);
  return 0;
}

int frames(Bench& bench) {
  const auto& voice = *bench.scene.voice;
  ClipRender::Clip clip;
  clip.moment = {VezuveVor::EntityID{"v_scene"}, 0, voice.source.frames, "Scene video", std::nullopt, true,
                 VezuveVor::Moment::Behind::cover, VezuveVor::Moment::Captions::word, {VezuveVor::Moment::Size::vertical}};
  clip.words = VezuveVor::MomentWords(voice.words, voice.source.frames);
  clip.name = "Scene video";
  const VezuveVor::EpisodePackage package{bench.url};
  return ClipFrames::draw(clip, benchLook(), package, voice.source.frames,
                          [](const QImage& frame) {
                            return ::write(1, frame.constBits(), std::size_t(frame.sizeInBytes())) >= 0;
                          })
             ? 0
             : 1;
}

int follow(Bench& bench) {
  SceneData data(bench.open, nullptr, SceneData::Input{});
  QCoro::waitFor(data.readSound());
  if (!data.sound()) return 1;
  const auto& voice = *bench.scene.voice;

  // What building the caption pages costs, the work a follower step would repeat were they built
  // per step.
  std::vector<double> builds;
  for (int i = 0; i < 50; ++i) {
    const auto began = Clock::now();
    const VezuveVor::MomentWords pages(voice.words, voice.source.frames);
    builds.push_back(since(began) * 1e6);
    if (pages.pages.empty()) return 1;
  }
  std::sort(builds.begin(), builds.end());

  // The engine's fake output fed as a device would, and every step of the follower read as the
  // phone reads it.
  auto* engine = bench.open->player()->engine();
  if (!engine) return 1;
  std::vector<double> reads, captions;
  std::int64_t steps = 0, litChanges = 0;
  std::optional<SceneData::Shown> last;
  const void* pagesAt = nullptr;
  bool samePages = true;
  QObject::connect(&data, &SceneData::frameChanged, [&] {
    if (!data.playing()) return;
    const auto began = Clock::now();
    const auto shown = data.shown();
    const double captioned = since(began) * 1e6;
    const auto bars = data.bars();
    reads.push_back(since(began) * 1e6);
    captions.push_back(captioned);
    if (bars.empty()) return;
    ++steps;
    if (shown != last) ++litChanges;
    last = shown;
    const void* at = data.voiceWords() ? &data.voiceWords()->pages : nullptr;
    if (pagesAt && at != pagesAt) samePages = false;
    pagesAt = at;
  });
  data.togglePreview();
  if (!data.playing()) return 1;
  std::vector<float> out(2 * 480);
  QElapsedTimer clock;
  clock.start();
  std::int64_t fed = 0;
  QTimer feed;
  feed.callOnTimeout([&] {
    const std::int64_t due = clock.nsecsElapsed() * 48 / 1000000;
    for (; fed + 480 <= due; fed += 480) engine->cycle(out.data(), 480, AudioCore::HostTime::now());
  });
  feed.start(5);
  while (data.playing() && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  feed.stop();
  if (reads.empty()) return 1;
  std::sort(reads.begin(), reads.end());
  std::sort(captions.begin(), captions.end());
  const double build = builds[builds.size() / 2];
  const double p50 = reads[reads.size() / 2], p99 = Measure::p99(reads), most = reads.back();
  std::printf("a %.1f s voice of %zu words played in %.1f s: %lld follower steps, the caption changed at %lld\n",
              double(voice.source.frames) / 48000, voice.words.size(), double(clock.elapsed()) / 1000,
              static_cast<long long>(steps), static_cast<long long>(litChanges));
  std::printf("  reading shown and bars a step: p50 %.1f us, p99 %.1f us, max %.1f us; the caption pages %s\n", p50,
              p99, most, samePages ? "kept from the first step to the last" : "made again during the play");
  std::printf("  of which the caption alone: p50 %.1f us, max %.1f us\n", captions[captions.size() / 2], captions.back());
  std::printf("  building the caption pages once: %.1f us; a step's reading against one build: p50 %.3f, max %.3f\n",
              build, p50 / build, most / build);
  std::printf("  a step's reading against the 33 ms step: max %.5f\n", most / (SceneData::previewTick * 1000.0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString mode = argv[1];
  Bench bench(argv[2]);
  if (!bench.open) {
    std::puts("the scene's package could not be made or opened");
    return 1;
  }
  if (mode == "render" && argc == 4) return render(bench, argv[3]);
  if (mode == "frames") return frames(bench);
  if (mode == "follow") return follow(bench);
  return 2;
}
