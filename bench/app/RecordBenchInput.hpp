#pragma once

// The record benchmarks' machine: this many microphones, each its own source, recorded by the
// studio recorder on the engine's fake capture; nothing is remembered.
#include "RecordInput.hpp"
#include "StudioRecorder.hpp"

#include <string>
#include <vector>

namespace RecordBench {

inline Corvane::RecordInput fakeSources(int sources) {
  using namespace Corvane;
  RecordInput input;
  std::vector<RecordSource> list;
  std::vector<AudioCore::AudioDevice> devices;
  for (int i = 0; i < sources; ++i) {
    const std::string uid = "mic" + std::to_string(i);
    list.push_back({QUuid::createUuid(), "Voice " + std::to_string(i), RecordSource::Device{uid, 0, false}, uid});
    AudioCore::AudioDevice device;
    device.uid = uid;
    device.name = uid;
    device.inputChannels = 1;
    devices.push_back(device);
  }
  input.sources = [list] { return list; };
  input.remember = [](const std::vector<RecordSource>&) {};
  input.devices = [devices] { return devices; };
  input.make = [](const VezuveVor::EpisodePackage& into, const std::vector<RecordSource>& chosen)
      -> std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError> {
    return std::make_unique<StudioRecorder>(StudioAudio::Recorder::fake(into, 480, std::int64_t(chosen.size())));
  };
  return input;
}

}  // namespace RecordBench
