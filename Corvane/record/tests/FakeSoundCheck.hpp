#pragma once

// A sound check's model for the views' tests: its microphones, choice, phase and capture level
// are set by the test; `choose` and `listen` are counted and act as the real model would on the
// view's side (ignored while listening; choosing another microphone returns to ready).
#include "SoundCheckModel.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Corvane {

class FakeSoundCheck : public SoundCheckModel {
 public:
  using SoundCheckModel::SoundCheckModel;

  void choose(const AudioCore::AudioDevice& device) override {
    chosen.push_back(device.uid);
    if (listening() || (mic() && *mic() == device.uid)) return;
    setMic(device.uid);
    setPhase(Phase::ready);
  }
  void listen() override { ++listened; }
  std::optional<AudioCore::CaptureState> captureState() const override { return capture; }

  void set(std::vector<AudioCore::AudioDevice> mics, std::optional<std::string> mic) {
    setMics(std::move(mics));
    setMic(std::move(mic));
  }
  void enter(Phase phase, std::optional<VezuveVor::SoundCheck> result = std::nullopt) {
    setPhase(phase, std::move(result));
  }

  std::vector<std::string> chosen;  // every device asked for, in order
  int listened = 0;
  std::optional<AudioCore::CaptureState> capture;
};

inline AudioCore::AudioDevice microphone(std::string uid, std::string name, AudioCore::AudioDevice::Connection connection,
                                         double rate, bool bluetooth = false) {
  AudioCore::AudioDevice device;
  device.uid = std::move(uid);
  device.name = std::move(name);
  device.inputChannels = 1;
  device.connection = connection;
  device.rate = rate;
  device.isBluetooth = bluetooth;
  device.isBuiltIn = connection == AudioCore::AudioDevice::Connection::builtIn;
  return device;
}

}  // namespace Corvane
