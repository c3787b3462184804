// cvtool audio loudness FILE: integrated loudness, loudness range and true peak.
#include <cmath>
#include <cstdio>
#include <vector>

#include "AudioCommand.hpp"
#include "AudioCore/Decoder.hpp"
#include "AudioCore/Meter.hpp"
#include "AudioFiles.hpp"

namespace audio_loudness {
namespace {

// A value that is not finite is printed as -inf, as for the level of silence, whose logarithm has
// no finite value.
void print(const char* name, double value, const char* unit) {
  if (std::isfinite(value))
    std::printf("%s: %.2f %s\n", name, value, unit);
  else
    std::printf("%s: -inf %s\n", name, unit);
}

int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool audio loudness FILE\n", stderr);
    return 2;
  }
  auto decoder = AudioCore::Decoder::open(args[0]);
  if (!decoder) {
    std::fprintf(stderr, "cvtool: %s: %s\n", args[0].c_str(), cvtool_audio::describe(decoder.error()));
    return 1;
  }
  const int channels = decoder->channels;
  AudioCore::Meter meter(channels);
  // Room for 65536 frames of all channels: 131072 floats for stereo. The read below asks for
  // frames, not floats, so the two sizes must change together.
  std::vector<float> buffer(65536 * static_cast<std::size_t>(channels));
  for (;;) {
    auto got = decoder->read(buffer.data(), 65536);
    if (!got) {
      std::fprintf(stderr, "cvtool: %s: %s\n", args[0].c_str(), cvtool_audio::describe(got.error()));
      return 1;
    }
    // Zero frames marks the end of the file. A read error returns before anything is printed, so
    // figures for half a file are not shown.
    if (*got == 0) break;
    meter.add(buffer.data(), *got);
  }
  // Taken only after the last block, since the figures describe the whole file.
  const auto r = meter.result();
  print("integrated", r.integrated, "LUFS");
  print("range", r.range, "LU");
  print("true peak", r.truePeak, "dBTP");
  print("sample peak", r.samplePeak, "dBFS");
  std::printf("seconds: %.3f\n", static_cast<double>(r.frames) / 48000.0);
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"loudness", "loudness FILE", &run}};

}  // namespace
}  // namespace audio_loudness
