// cvtool audio devices: the input devices and other applications' output streams.
#include <cstdio>

#include "AudioCommand.hpp"
#include "AudioCore/AudioDevice.hpp"

namespace audio_devices {
namespace {

const char* connectionName(AudioCore::AudioDevice::Connection c) {
  using C = AudioCore::AudioDevice::Connection;
  switch (c) {
    case C::builtIn:
      return "built-in";
    case C::usb:
      return "USB";
    case C::bluetooth:
      return "Bluetooth";
    case C::thunderbolt:
      return "Thunderbolt";
    case C::virtual_:
      return "virtual";
    case C::other:
      return "other";
  }
  // Reached only by a value outside the named cases; it keeps the result a valid string for
  // printf.
  return "other";
}

int run(std::span<const std::string> args) {
  if (!args.empty()) {
    std::fputs("usage: cvtool audio devices\n", stderr);
    return 2;
  }
  const auto devices = AudioCore::AudioDevice::all();
  // An empty list is reported on standard output with status 0, as a result and not an error.
  if (devices.empty()) {
    std::fputs("no audio devices (is PipeWire running?)\n", stdout);
    return 0;
  }
  for (const auto& d : devices) {
    // Inferred from the device's shape: inputs but no outputs, connection "other" and not built
    // in. A USB microphone with 1 in and 0 out fails on its connection, so it is not marked.
    const bool app = d.outputChannels == 0 && d.connection == AudioCore::AudioDevice::Connection::other &&
                     d.inputChannels > 0 && !d.isBuiltIn;
    // Tab-separated fields; the default input starts with an asterisk, the others with spaces of
    // the same width.
    std::printf("%s%s\t%s\t%d in, %d out\t%s%s\n", d.isDefaultInput ? "* " : "  ", d.uid.c_str(), d.name.c_str(),
                d.inputChannels, d.outputChannels, connectionName(d.connection), app ? " (application or stream)" : "");
  }
  return 0;
}

AudioSubcommandRegistration reg{AudioSubcommand{"devices", "devices", &run}};

}  // namespace
}  // namespace audio_devices
