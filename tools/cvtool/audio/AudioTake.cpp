// cvtool audio take FILE: a take's header facts.
#include <cstdio>

#include "AudioCommand.hpp"
#include "cv_caf.h"

namespace audio_take {
namespace {

int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool audio take FILE\n", stderr);
    return 2;
  }
  uint32_t channels = 0;
  int64_t frames = 0;
  int known = 0;
  const cv_status status = cv_take_info(args[0].c_str(), &channels, &frames, &known);
  // Told apart from the other failures so that a file that cannot be opened is not described as
  // one of the wrong format.
  if (status == CV_ERR_IO) {
    std::fprintf(stderr, "cvtool: cannot open %s\n", args[0].c_str());
    return 1;
  }
  if (status != CV_OK) {
    std::fprintf(stderr, "cvtool: %s is not a take (CAF, 32-bit float, 48 kHz, 1 or 2 channels)\n", args[0].c_str());
    return 1;
  }
  // A take of unknown size is still a success with status 0; only the last line differs. The
  // seconds rest on the fixed 48 kHz rate: 96000 frames print as 2.000.
  std::printf("format: CAF, 32-bit float, 48000 Hz\nchannels: %u\nframes: %lld\nseconds: %.3f\nsize: %s\n", channels,
              static_cast<long long>(frames), static_cast<double>(frames) / 48000.0,
              known != 0 ? "finished" : "growing (unknown until finished or repaired)");
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"take", "take FILE", &run}};

}  // namespace
}  // namespace audio_take
