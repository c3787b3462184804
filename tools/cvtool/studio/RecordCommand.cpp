// cvtool record: one take of the fake capture or of devices into an episode package, on chosen
// tracks at a chosen raw frame. While it records, the package holds one recording note per input
// and a line "frames PRODUCED WRITTEN" is printed every 50 ms; at the end the take's insert edit.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "StudioAudio/recording/Recorder.hpp"
#include "StudioAudio/recording/Recovery.hpp"
#include "VezuveVor/base/JsonWriter.hpp"

namespace record_command {

using namespace VezuveVor;
using StudioAudio::Recorder;
using StudioAudio::Recovery;

namespace {

constexpr std::string_view usageText =
    "usage: cvtool record PACKAGE --track ID... [--at FRAME] [--part ID] [--seconds S] [--keep]\n"
    "                     (--fake | DEVICE:CHANNEL...)\n"
    "  One input per --track, in order: the fake capture's sources, or the devices' channels.\n"
    "  --keep applies the take to the episode, saves it and removes the recording notes.\n";

int usage() {
  std::fputs(usageText.data(), stderr);
  return 2;
}

template <class T>
std::optional<T> number(const std::string& text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

nlohmann::json editJson(const Edit& edit) {
  const auto& insert = std::get<Edit::Insert>(edit.value);
  nlohmann::json sources = nlohmann::json::array(), takes = nlohmann::json::array();
  for (const auto& s : insert.sources) sources.push_back(s.toJson());
  for (const auto& t : insert.takes) takes.push_back(t.toJson());
  return {{"insert", {{"sources", sources}, {"takes", takes}}}};
}

int run(std::span<const std::string> args) {
  if (args.empty()) return usage();
  const EpisodePackage package{args[0]};
  std::vector<EntityID> tracks;
  std::vector<AudioCore::InputRig::Input> inputs;
  std::int64_t at = 0;
  std::optional<EntityID> part;
  double seconds = 5;
  bool fake = false, keep = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = i + 1 < args.size();
    if (a == "--track" && valued) {
      tracks.push_back(EntityID{args[++i]});
    } else if (a == "--at" && valued) {
      auto v = number<std::int64_t>(args[++i]);
      if (!v) return usage();
      at = *v;
    } else if (a == "--part" && valued) {
      part = EntityID{args[++i]};
    } else if (a == "--seconds" && valued) {
      auto v = number<double>(args[++i]);
      if (!v || !(*v >= 0) || *v > 86400) return usage();
      seconds = *v;
    } else if (a == "--fake") {
      fake = true;
    } else if (a == "--keep") {
      keep = true;
    } else if (const auto colon = a.rfind(':'); colon != std::string::npos && colon > 0) {
      auto channel = number<std::int64_t>(a.substr(colon + 1));
      if (!channel) return usage();
      inputs.push_back(AudioCore::InputRig::Input::device(a.substr(0, colon), *channel));
    } else {
      return usage();
    }
  }
  if (tracks.empty() || tracks.size() > 8 || (fake == !inputs.empty()) || (!fake && inputs.size() != tracks.size()))
    return usage();

  std::optional<Recorder> recorder;
  if (fake) {
    recorder = Recorder::fake(package, 512, static_cast<std::int64_t>(tracks.size()));
  } else {
    auto rig = AudioCore::InputRig::make(inputs);
    if (!rig) {
      std::fputs("cvtool: the inputs cannot be set up (is PipeWire running, and do the devices exist?)\n", stderr);
      return 1;
    }
    auto made = Recorder::make(package, std::move(*rig));
    if (!made) {
      std::fputs("cvtool: the input device cannot be opened\n", stderr);
      return 1;
    }
    recorder = std::move(*made);
  }
  auto notes = recorder->start(tracks, at, part);
  if (!notes) {
    std::fprintf(stderr, "cvtool: the take cannot start: %s\n", notes.error().description().c_str());
    return 1;
  }
  for (const auto& n : *notes) std::printf("note %s\n", package.recordingNote(n.source.id)->c_str());
  std::fflush(stdout);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("frames %lld %lld\n", static_cast<long long>(recorder->fakeProduced()),
                static_cast<long long>(recorder->state().framesWritten));
    std::fflush(stdout);
  }
  auto stopped = recorder->stop();
  if (!stopped) return 1;
  if (stopped->edit) {
    auto text = JsonWriter::write(editJson(*stopped->edit), JsonWriter::Layout::pretty);
    std::printf("%s\n", text ? text->c_str() : "{}");
  } else {
    std::printf("no audio\n");
  }
  if (stopped->lost) std::printf("audio may be missing from the take\n");
  if (stopped->rateChanged) std::printf("the device's rate changed during the take\n");
  if (keep && stopped->edit) {
    auto episode = package.read();
    if (!episode) {
      std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
      return 1;
    }
    auto placed = episode->applying(*stopped->edit);
    if (!placed) {
      std::fputs("cvtool: the episode refused the take; its notes stay for recovery\n", stderr);
      return 1;
    }
    if (auto saved = package.write(*placed); !saved) {
      std::fprintf(stderr, "cvtool: %s\n", saved.error().description().c_str());
      return 1;
    }
    for (const auto& id : stopped->sources) Recovery::finish(id, package);
  }
  return 0;
}

CommandRegistration reg{Command{"record",
                                "record PACKAGE --track ID... [--at FRAME] [--part ID] [--seconds S] [--keep] "
                                "(--fake | DEVICE:CHANNEL...)",
                                &run}};

}  // namespace
}  // namespace record_command
