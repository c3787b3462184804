// cvtool audio render PLAN OUT.caf: the plan's stereo mix as a take.
#include <cstdio>
#include <vector>

#include "AudioCommand.hpp"
#include "AudioCore/Renderer.hpp"
#include "AudioPlan.hpp"
#include "cv_caf.h"

namespace audio_render {
namespace {

int run(std::span<const std::string> args) {
  if (args.size() != 2) {
    std::fputs("usage: cvtool audio render PLAN OUT.caf\n", stderr);
    return 2;
  }
  auto plan = loadAudioPlan(args[0]);
  if (!plan) {
    std::fprintf(stderr, "cvtool: %s\n", plan.error().c_str());
    return 1;
  }
  cv_status status = CV_OK;
  // Opened before any rendering, so a destination that cannot be created costs no work.
  cv_take_writer* out = cv_take_writer_open(args[1].c_str(), nullptr, 2, &status);
  if (out == nullptr) {
    std::fprintf(stderr, "cvtool: cannot create %s (it must not exist yet)\n", args[1].c_str());
    return 1;
  }
  AudioCore::Renderer renderer(plan->sources, plan->arrangement);
  // One second of stereo: 48000 frames of two floats.
  std::vector<float> buffer(2 * 48'000);
  std::int64_t errors = 0;
  bool ok = true;
  // Goes in blocks of a second with a shorter last one: 120000 frames become 48000, 48000 and
  // 24000. A length of 0 renders nothing, and the take is still closed. A failed append ends the
  // loop.
  for (std::int64_t at = 0; at < plan->arrangement.length && ok; at += 48'000) {
    const std::int64_t n = std::min<std::int64_t>(48'000, plan->arrangement.length - at);
    errors = renderer.render(at, n, buffer.data());
    ok = cv_take_writer_append(out, buffer.data(), static_cast<uint32_t>(n)) == CV_OK;
  }
  // The close stands first so that it runs even after a failed append; with ok in front, && would
  // skip it.
  ok = cv_take_writer_close(out) == CV_OK && ok;
  if (!ok) {
    std::fprintf(stderr, "cvtool: writing %s failed\n", args[1].c_str());
    return 1;
  }
  std::printf("rendered %lld frames (%.3f s), %lld read errors\n", static_cast<long long>(plan->arrangement.length),
              static_cast<double>(plan->arrangement.length) / 48000.0, static_cast<long long>(errors));
  // Read errors give status 1 although the take has been written and stays in place.
  return errors == 0 ? 0 : 1;
}

AudioSubcommandRegistration reg{AudioSubcommand{"render", "render PLAN OUT.caf", &run}};

}  // namespace
}  // namespace audio_render
