// cvtool audio play PLAN: plays the plan through the default output until its end.
#include <chrono>
#include <cstdio>
#include <thread>

#include "AudioCommand.hpp"
#include "AudioCore/Engine.hpp"
#include "AudioPlan.hpp"

namespace audio_play {
namespace {

int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool audio play PLAN\n", stderr);
    return 2;
  }
  auto plan = loadAudioPlan(args[0]);
  if (!plan) {
    std::fprintf(stderr, "cvtool: %s\n", plan.error().c_str());
    return 1;
  }
  // The engine is given the shared pointer to the sources, while the plan keeps its own reference.
  auto engine = AudioCore::Engine::open(plan->sources);
  if (!engine) {
    std::fputs("cvtool: the default output cannot be opened (is PipeWire running?)\n", stderr);
    return 1;
  }
  auto& e = *engine;
  e.submit(plan->arrangement);
  // Wait for the arrangement to take effect before starting.
  for (int i = 0; i < 200 && e.state().takeovers == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after about two seconds, 200 times 10 ms, and playing is then asked
  // for all the same.
  e.play();
  auto s = e.state();
  // The engine may not report playing at once. Without this wait of up to about a second, the loop
  // below could take an engine that has not started for one that has finished.
  for (int i = 0; i < 100 && !s.playing; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s = e.state();
  }
  // s keeps the last state read, and the summary prints its position and counters.
  while (s.playing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s = e.state();
  }
  std::printf("played to frame %lld (%.3f s) at an output rate of %.0f Hz, %llu underruns, %llu read errors\n",
              static_cast<long long>(s.position), static_cast<double>(s.position) / 48000.0, s.outputRate,
              static_cast<unsigned long long>(s.underruns), static_cast<unsigned long long>(s.readErrors));
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"play", "play PLAN", &run}};

}  // namespace
}  // namespace audio_play
