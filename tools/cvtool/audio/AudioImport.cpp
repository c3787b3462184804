// cvtool audio import IN PACKAGE: an outside audio file into the package as a 48 kHz
// float take ("media/ID.caf") with its peaks file ("peaks/ID.peaks").
#include <csignal>
#include <cstdio>
#include <random>

#include "AudioCommand.hpp"
#include "AudioCore/Importer.hpp"
#include "AudioFiles.hpp"

namespace {

volatile std::sig_atomic_t cancelled = 0;
void on_interrupt(int) { cancelled = 1; }

std::string new_id() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id = "s";
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[hex(rd)];
  return id;
}

int run(std::span<const std::string> args) {
  namespace fs = std::filesystem;
  if (args.size() != 2) {
    std::fputs("usage: cvtool audio import IN PACKAGE\n", stderr);
    return 2;
  }
  const fs::path in = args[0], package = args[1];
  std::error_code ec;
  if (!fs::is_directory(package, ec)) {
    std::fprintf(stderr, "cvtool: %s is not a package folder\n", package.c_str());
    return 1;
  }
  fs::create_directories(package / "media", ec);
  fs::create_directories(package / "peaks", ec);
  const std::string id = new_id();
  const fs::path audio = package / "media" / (id + ".caf"), peaks = package / "peaks" / (id + ".peaks");
  const fs::path audioPart = cvtool_audio::part_beside(audio), peaksPart = cvtool_audio::part_beside(peaks);

  auto importer = AudioCore::Importer::create(in, audioPart, peaksPart);
  if (!importer) {
    std::fprintf(stderr, "cvtool: %s: %s\n", in.c_str(), cvtool_audio::describe(importer.error()));
    return 1;
  }
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  AudioCore::Importer::Step step{true, 0};
  const std::int64_t estimate = importer->estimatedFrames;
  while (step.more && !cancelled) {
    auto s = importer->step(65536);
    if (!s) {
      importer->finish(false);
      std::fprintf(stderr, "\ncvtool: %s: %s\n", in.c_str(), cvtool_audio::describe(s.error()));
      return 1;
    }
    step = *s;
    if (estimate > 0)
      std::fprintf(stderr, "\rimporting %3d%%", static_cast<int>(std::min<std::int64_t>(step.done * 100 / estimate, 100)));
  }
  if (estimate > 0) std::fputc('\n', stderr);
  if (cancelled) {
    importer->finish(false);
    std::fputs("cvtool: import cancelled; nothing was kept\n", stderr);
    return 130;
  }
  auto frames = importer->finish(true);
  if (!frames) {
    fs::remove(audioPart, ec);
    fs::remove(peaksPart, ec);
    std::fprintf(stderr, "cvtool: %s\n", cvtool_audio::describe(frames.error()));
    return 1;
  }
  fs::rename(peaksPart, peaks, ec);
  if (!ec) fs::rename(audioPart, audio, ec);
  if (ec) {
    fs::remove(audioPart, ec);
    fs::remove(peaksPart, ec);
    fs::remove(peaks, ec);
    std::fprintf(stderr, "cvtool: cannot move the import into %s\n", package.c_str());
    return 1;
  }
  std::printf("id: %s\nfile: media/%s.caf\npeaks: peaks/%s.peaks\nchannels: %d\nframes: %lld\nseconds: %.3f\n",
              id.c_str(), id.c_str(), id.c_str(), importer->channels, static_cast<long long>(*frames),
              static_cast<double>(*frames) / 48000.0);
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"import", "import IN PACKAGE", &run}};

}  // namespace
