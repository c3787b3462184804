#pragma once

#include "RecordSource.hpp"

#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/InputRig.hpp"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane {

// What can be recorded now: the microphones, each input of the interfaces, and the programs
// that have sound. A snapshot, made when asked for.
struct SourceChoices {
  enum class Detail { connection, playing, open };
  struct Choice {
    RecordSource::Origin origin;
    std::string label;
    Detail detail = Detail::connection;
    AudioCore::AudioDevice::Connection connection = AudioCore::AudioDevice::Connection::other;  // connection only
    bool operator==(const Choice&) const = default;
  };

  std::vector<Choice> microphones;
  std::vector<Choice> lines;
  std::vector<Choice> apps;
  bool operator==(const SourceChoices&) const = default;

  // A device with one input, or built in, or Bluetooth, is one microphone on channel 0; any
  // other device with inputs gives one line per channel. Choices that an excluded source
  // records already (by key) are left out; the order of the devices and programs stays.
  static SourceChoices now(const std::vector<AudioCore::AudioDevice>& devices, const std::vector<Choice>& apps,
                           const std::vector<RecordSource>& excluding);
  // The programs with sound streams, one choice per family, this studio never among them (its
  // own output fed back into a take): playing ones first, then by name (case-insensitive,
  // numbers by value, in the user's locale).
  static std::vector<Choice> runningApps();
  // This studio: its process id, and the names its streams go by (the program's file name,
  // the application's name), which also tell its streams where the server sees another id.
  struct Own {
    std::int64_t pid = 0;
    std::vector<std::string> names;
  };
  static std::vector<Choice> runningApps(const std::vector<AudioCore::AudioProcess>& processes, const Own& own);
  // The family of an identifier: itself, then every running identifier equal to it or
  // beginning with it and ".", in the processes' order, none twice.
  static std::vector<std::string> bundleIDs(const std::string& id, const std::vector<AudioCore::AudioProcess>& among);

  // "Built-in", "USB", "Bluetooth", "Thunderbolt", "Virtual", or empty.
  static QString text(AudioCore::AudioDevice::Connection connection);
};

}  // namespace Corvane
