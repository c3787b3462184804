// The whole-episode video of a made episode, timed as the release folder makes it.
//   bench-episode-video prepare DIR MINUTES   the episode's WAV (a voice-like tremolo tone) and the
//                                             background still as PNG, for the reference
//   bench-episode-video make DIR MINUTES LOOK the video and thumbnail from DIR/episode.wav and
//                                             DIR/episode.m4a into DIR/out, through EpisodeVideo::make;
//                                             prints its wall seconds, the side-panel draws the
//                                             frame loop makes and the peak resident memory in KiB
//   bench-episode-video draws DIR MINUTES LOOK  only the side-panel draws of that episode
#include "EpisodeVideo.hpp"
#include "EpisodeVideoBase.hpp"
#include "EpisodeVideoWriter.hpp"

#include <QGuiApplication>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace Corvane;
using Look = VezuveVor::Release::Look;

namespace {

constexpr std::int64_t rate = 48000;

ClipRender::Look coverLook() {
  ClipRender::Look look;
  look.title = "The Harbour at Night";
  look.show = "Night Shift";
  look.number = "EP 12";
  return look;
}

// A word every 0.3 s, seven to a page, over the whole episode.
VezuveVor::MomentWords wordsOf(std::int64_t length) {
  std::vector<VezuveVor::TimedWord> heard;
  for (std::int64_t at = rate / 10; at + rate / 4 < length; at += rate * 3 / 10)
    heard.push_back({"word", at, at + rate / 4});
  return VezuveVor::MomentWords(heard, length);
}

int prepare(const std::string& dir, int minutes) {
  const std::int64_t frames = rate * 60 * minutes;
  std::ofstream out(dir + "/episode.wav", std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(std::uint32_t(36 + frames * 2));
  out.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out.write("data", 4);
  u32(std::uint32_t(frames * 2));
  std::vector<std::int16_t> second(rate);
  for (std::int64_t s = 0; s < frames / rate; ++s) {
    for (std::int64_t i = 0; i < rate; ++i) {
      const double t = double(s * rate + i) / rate;
      const double syllables = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t);
      second[std::size_t(i)] = std::int16_t(8000 * syllables * std::sin(2 * std::numbers::pi * 180 * t));
    }
    out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size() * 2));
  }
  const ClipRender::Look look = coverLook();
  return EpisodeVideoBase{look}.render().save(QString::fromStdString(dir + "/still.png")) ? 0 : 1;
}

int make(const std::string& dir, int minutes, Look look, bool drawOnly) {
  EpisodeVideo::Source source{VezuveVor::Episode::makeNew("The Harbour at Night", 0, 1), rate * 60 * minutes, coverLook(),
                              12, std::nullopt};
  source.episode.release.look = look;
  source.episode.packaging.chapters = {{0, "Cold open"}, {source.length / 3, "The harbour"}, {2 * source.length / 3, "Home"}};
  if (look == Look::captions) source.words = wordsOf(source.length);

  // The panel draws the frame loop makes: one for every change of what the panel shows.
  EpisodeVideoWriter::Drawing drawing;
  drawing.look = look;
  drawing.length = source.length;
  drawing.words = source.words;
  for (const auto& chapter : source.episode.chapters()) drawing.chapters.push_back(chapter.at);
  std::int64_t draws = 0;
  std::optional<EpisodeVideoWriter::Side> last;
  for (std::int64_t n = 0; n < EpisodeVideoWriter::frames(source.length); ++n) {
    const auto side = EpisodeVideoWriter::side(drawing, n * 1600);
    if (!last || *last != side) ++draws;
    last = side;
  }

  std::filesystem::create_directories(dir + "/out");
  if (drawOnly) {
    std::printf("%lld\n", static_cast<long long>(draws));
    return 0;
  }
  const auto began = std::chrono::steady_clock::now();
  const auto made = EpisodeVideo::make(source, dir + "/episode.wav", dir + "/episode.m4a", dir + "/out", "Bench");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (!made) {
    std::fprintf(stderr, "failed: %d %s\n", int(made.error().kind), qPrintable(made.error().detail));
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %lld %ld\n", seconds, static_cast<long long>(draws), usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == "prepare") return prepare(args[2].toStdString(), args[3].toInt());
  if (args.size() == 5 && (args[1] == "make" || args[1] == "draws")) {
    const auto look = VezuveVor::releaseLook(args[4].toStdString());
    if (!look) return 2;
    return make(args[2].toStdString(), args[3].toInt(), *look, args[1] == "draws");
  }
  std::fprintf(stderr, "usage: bench-episode-video prepare DIR MINUTES | make|draws DIR MINUTES LOOK\n");
  return 2;
}
