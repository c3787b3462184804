// cvtool audio record --seconds N [--folder DIR] [--fake] DEVICE...
// DEVICE is UID:CHANNEL (a device's node name and a zero-based channel; "default" for
// the default input) or app:NAME (another application's output stream, mixed to one
// channel). Each DEVICE becomes one streamed mono take with peaks in the folder.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "AudioCommand.hpp"
#include "AudioCore/Capture.hpp"
#include "AudioCore/InputRig.hpp"

namespace audio_record {
namespace {

constexpr const char* kUsage =
    "usage: cvtool audio record --seconds N [--folder DIR] [--fake] DEVICE...\n"
    "  DEVICE: UID:CHANNEL (\"default:0\" for the default input) or app:NAME\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The whole text must be a number: "12" passes, while "12s", an empty text and a value beyond 64
// bits fail.
bool number(const std::string& text, std::int64_t& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

int run(std::span<const std::string> args) {
  // -1 stands for "not given"; accepted values start at 1, so the two cannot be confused.
  std::int64_t seconds = -1;
  std::filesystem::path folder = ".";
  bool fake = false;
  std::vector<AudioCore::InputRig::Input> inputs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& a = args[i];
    // An option that comes last without its value fails this test and falls through to the DEVICE
    // branch, where the missing colon brings up the usage.
    if (a == "--seconds" && i + 1 < args.size()) {
      if (!number(args[++i], seconds) || seconds < 1 || seconds > 24 * 3600) return usage();
    } else if (a == "--folder" && i + 1 < args.size()) {
      folder = args[++i];
    } else if (a == "--fake") {
      fake = true;
    } else if (a.rfind("app:", 0) == 0 && a.size() > 4) {
      inputs.push_back(AudioCore::InputRig::Input::app({a.substr(4)}));
    } else {
      // Split at the last colon, since a device name may contain colons itself: "a:b:1" is device
      // "a:b", channel 1. A colon in first place would leave the name empty and is refused.
      const auto colon = a.rfind(':');
      std::int64_t channel = 0;
      if (colon == std::string::npos || colon == 0 || !number(a.substr(colon + 1), channel) || channel < 0 ||
          channel > 1023)
        return usage();
      inputs.push_back(AudioCore::InputRig::Input::device(a.substr(0, colon), channel));
    }
  }
  // A fake capture needs no DEVICE; a real one needs at least one.
  if (seconds < 0 || (inputs.empty() && !fake)) return usage();
  if (inputs.size() > 8) {
    std::fputs("cvtool: at most 8 inputs\n", stderr);
    return 2;
  }
  std::error_code ec;
  // A folder that already exists is no error here, and with ec given a failure does not throw.
  std::filesystem::create_directories(folder, ec);

  // Declared before capture so that on an early return capture, destroyed in reverse order, goes
  // first and the rig after it.
  std::optional<AudioCore::InputRig> rig;
  std::optional<AudioCore::Capture> capture;
  if (fake) {
    // One source for each DEVICE given, and one where none was: no inputs give 1, three give 3.
    capture = AudioCore::Capture::fake(512, std::max<std::int64_t>(1, static_cast<std::int64_t>(inputs.size())));
  } else {
    auto built = AudioCore::InputRig::make(inputs);
    if (!built) {
      std::fputs("cvtool: the inputs cannot be set up (is PipeWire running, and do the devices exist?)\n", stderr);
      return 1;
    }
    rig = std::move(*built);
    std::optional<std::string> uid;
    // "default" leaves uid empty, so no particular device is named to the capture.
    if (rig->deviceUID != "default") uid = rig->deviceUID;
    auto opened = AudioCore::Capture::open(uid, rig->channels);
    if (!opened) {
      std::fputs("cvtool: the input device cannot be opened\n", stderr);
      return 1;
    }
    capture = std::move(*opened);
  }
  std::vector<std::filesystem::path> audio, peaks;
  // Both lists get one path for each source, in the same order and numbered from 1: source 0
  // becomes take-1.caf and take-1.peaks.
  for (int i = 0; i < capture->sources; ++i) {
    audio.push_back(folder / ("take-" + std::to_string(i + 1) + ".caf"));
    peaks.push_back(folder / ("take-" + std::to_string(i + 1) + ".peaks"));
  }
  if (auto started = capture->start(audio, peaks); !started) {
    std::fputs("cvtool: the take cannot start (do the take files exist already?)\n", stderr);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const auto state = capture->state();
  // The outcome is kept for the exit status; the paths and counts are printed even when stopping
  // failed.
  const auto stopped = capture->stop();
  for (const auto& p : audio) std::printf("%s\n", p.c_str());
  std::printf("%lld frames, %lld dropped cycles, %lld write errors\n", static_cast<long long>(state.framesWritten),
              static_cast<long long>(state.dropped), static_cast<long long>(state.writeErrors));
  for (const auto at : state.changedAt)
    std::printf("another program changed the input's stream at frame %lld; the take went on\n", static_cast<long long>(at));
  // The same order as on the early returns, capture before rig, made explicit because lettingGo is
  // called after both are gone.
  capture.reset();
  rig.reset();
  AudioCore::Capture::lettingGo();
  return stopped ? 0 : 1;
}

AudioSubcommandRegistration reg{
    AudioSubcommand{"record", "record --seconds N [--folder DIR] [--fake] DEVICE...", &run}};

}  // namespace
}  // namespace audio_record
