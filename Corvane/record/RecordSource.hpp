#pragma once

#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/InputRig.hpp"

#include <QUuid>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Corvane {

// One thing the record stage records onto a track of its own: a microphone, one input of a
// multi-channel interface, or another program's sound. The list of them is remembered in the
// application's settings between runs, as JSON bytes under "recordSources".
struct RecordSource {
  struct Device {
    std::string uid;           // AudioDevice::uid (the PipeWire node name)
    std::int64_t channel = 0;  // counted from 0; a microphone is always on 0
    bool line = false;         // one input of an interface rather than a microphone
    bool operator==(const Device&) const = default;
  };
  struct App {
    // The program's own identifier first, then its helpers' when it was chosen.
    std::vector<std::string> bundleIDs;
    bool operator==(const App&) const = default;
  };
  using Origin = std::variant<Device, App>;

  QUuid id;
  std::optional<std::string> name;  // the user's own name, none when none was typed
  Origin origin;
  std::string label;  // the device's or program's name when it was chosen

  bool operator==(const RecordSource&) const = default;

  // The name shown: the user's, else the label.
  const std::string& displayName() const { return name ? *name : label; }
  bool isDevice() const { return std::holds_alternative<Device>(origin); }

  // What an origin records: "device <uid> <channel>" (the line flag is not part of it) or
  // "app <first identifier>". Two origins with one key are the same input.
  static std::string key(const Origin& origin);
  // The capture input of the source; a program's input lists its stored identifiers and every
  // member of its family running now (AudioProcess::all()).
  AudioCore::InputRig::Input input() const;
  AudioCore::InputRig::Input input(const std::vector<AudioCore::AudioProcess>& running) const;

  // The JSON form of a list: compact, ids in upper case, "name" only when named.
  static std::string json(const std::vector<RecordSource>& sources);
  // The list read back; unknown keys are ignored, anything else amiss fails the whole list.
  static std::expected<std::vector<RecordSource>, std::string> fromJson(std::string_view bytes);

  // The remembered list; empty when there is none or it cannot be read.
  static std::vector<RecordSource> remembered();
  static void remember(const std::vector<RecordSource>& sources);

  // The list with the device as its first source, the microphone: the first source moves to
  // it when it is a microphone, else a new source goes first; other microphone sources of the
  // same device are left out.
  static std::vector<RecordSource> choosing(std::vector<RecordSource> sources, const AudioCore::AudioDevice& microphone);
};

}  // namespace Corvane
