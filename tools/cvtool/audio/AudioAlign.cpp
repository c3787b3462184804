// cvtool audio align A B: how recording B lines up with recording A (offset and speed).
#include <cstdio>

#include "AudioCommand.hpp"
#include "AudioCore/Aligner.hpp"
#include "AudioCore/Importer.hpp"
#include "AudioFiles.hpp"

namespace audio_align {
namespace {

// Any audio file as a take in the scratch folder (takes are what the aligner reads).
std::expected<std::filesystem::path, AudioCore::AudioError> as_take(const std::filesystem::path& file,
                                                                    const std::filesystem::path& folder,
                                                                    const char* name) {
  // The name keeps the two recordings apart in the shared folder: a.caf with a.peaks, b.caf with
  // b.peaks.
  const auto audio = folder / (std::string(name) + ".caf");
  auto importer = AudioCore::Importer::create(file, audio, folder / (std::string(name) + ".peaks"));
  if (!importer) return std::unexpected(importer.error());
  // The importer works in steps; the loop ends when a step reports no more to do, and any failed
  // step ends the import with its error.
  for (;;) {
    auto step = importer->step(1 << 20);
    if (!step) return std::unexpected(step.error());
    if (!step->more) break;
  }
  // The audio path is returned only after finish succeeds, so the caller never opens a take whose
  // import was not completed.
  if (auto done = importer->finish(true); !done) return std::unexpected(done.error());
  return audio;
}

// Exit status 0 means aligned, 1 a failure, 2 wrong usage and 3 that both files were read but do
// not line up.
int run(std::span<const std::string> args) {
  if (args.size() != 2) {
    std::fputs("usage: cvtool audio align A B\n", stderr);
    return 2;
  }
  // Declared before the sources and the aligner, so it is destroyed after them.
  cvtool_audio::ScratchFolder scratch;
  if (scratch.path.empty()) {
    std::fputs("cvtool: cannot make a temporary folder\n", stderr);
    return 1;
  }
  auto sources = std::make_shared<AudioCore::Sources>();
  const char* names[2] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    auto take = as_take(args[static_cast<std::size_t>(i)], scratch.path, names[i]);
    if (!take) {
      std::fprintf(stderr, "cvtool: %s: %s\n", args[static_cast<std::size_t>(i)].c_str(),
                   cvtool_audio::describe(take.error()));
      return 1;
    }
    // The slot number is also the argument index: A is 0 and B is 1, which the loop and the pair
    // call below rely on.
    if (auto ok = sources->open(static_cast<std::uint32_t>(i), *take); !ok) {
      std::fprintf(stderr, "cvtool: %s\n", cvtool_audio::describe(ok.error()));
      return 1;
    }
  }
  AudioCore::Aligner aligner(sources);
  for (std::uint32_t slot : {0u, 1u}) {
    if (auto ok = aligner.add(slot); !ok) {
      std::fprintf(stderr, "cvtool: %s: %s\n", args[slot].c_str(), cvtool_audio::describe(ok.error()));
      return 1;
    }
  }
  auto result = aligner.pair(0, 1);
  if (!result) {
    std::fprintf(stderr, "cvtool: %s\n", cvtool_audio::describe(result.error()));
    return 1;
  }
  // Two layers: the outer one holds an error, the inner one is empty when no clear alignment was
  // found.
  if (!result->has_value()) {
    std::puts("not aligned: the recordings do not line up clearly");
    return 3;
  }
  const auto& a = **result;
  // Seconds assume 48000 frames each: an offset of 24000 frames prints as 0.500000 s.
  std::printf("offset: %.2f frames (%.6f s)\nspeed: %.7f\nagreed: %lld\n", a.offset, a.offset / 48000.0, a.speed,
              static_cast<long long>(a.agreed));
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"align", "align A B", &run}};

}  // namespace
}  // namespace audio_align
