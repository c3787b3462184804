/*
 * Turns a list of wanted inputs into one device UID plus a channel number per input. make uses a
 * single device as it is; otherwise it has the library build a rig from the distinct devices and
 * the application groups, and number works out where each input lands. A finished rig is later
 * destroyed through the LetGo queue. AudioProcess::all separately lists the processes that have an
 * application id.
 */
#include "AudioCore/InputRig.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/LetGo.hpp"

namespace AudioCore {

namespace {

std::string newUUID() {
  std::random_device device;
  // The distribution uses int because the standard does not allow it over unsigned char.
  std::uniform_int_distribution<int> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(byte(device));
  // Sets the version 4 and variant bits of a random UUID: 0xAB becomes 0x4B here, and 0xFF becomes
  // 0xBF on the next line.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace

// Rig channels run member by member, then one per application input. With members of 2 and 1
// channels, one application and actual 4, the offsets are 0 and 2, so channel 0 of the second
// member is numbered 2 and the application 3.
std::expected<std::vector<std::int64_t>, AudioError> InputRig::number(const std::vector<Input>& inputs,
                                                                      const std::vector<std::string>& members,
                                                                      const std::vector<int>& memberChannels,
                                                                      std::int64_t actual) {
  std::vector<std::int64_t> offsets;
  std::int64_t total = 0;
  for (std::size_t m = 0; m < members.size(); ++m) {
    offsets.push_back(total);
    total += m < memberChannels.size() ? memberChannels[m] : 0;
  }
  const auto apps =
      std::count_if(inputs.begin(), inputs.end(), [](const Input& i) { return i.kind == Input::Kind::app; });
  // A sum that differs from the real channel count means the assumed layout does not hold, and
  // numbering from it would pick wrong channels.
  if (total + apps != actual) return std::unexpected(AudioError::device);
  std::vector<std::int64_t> out;
  std::int64_t k = 0;
  for (const auto& input : inputs) {
    if (input.kind == Input::Kind::app) {
      out.push_back(total + k++);
      continue;
    }
    const auto at = std::find(members.begin(), members.end(), input.uid);
    if (at == members.end()) return std::unexpected(AudioError::device);
    out.push_back(offsets[static_cast<std::size_t>(at - members.begin())] + input.channel);
  }
  return out;
}

std::expected<InputRig, AudioError> InputRig::make(const std::vector<Input>& inputs) {
  if (inputs.empty() || inputs.size() > CV_CAPTURE_MAX_SOURCES) return std::unexpected(AudioError::argument);
  std::vector<std::string> members;
  std::vector<std::vector<std::string>> apps;
  for (const auto& input : inputs) {
    if (input.kind == Input::Kind::app) {
      if (input.apps.empty()) return std::unexpected(AudioError::argument);
      apps.push_back(input.apps);
    } else if (std::find(members.begin(), members.end(), input.uid) == members.end()) {
      // A device used by several inputs is listed once. Application inputs are not merged, since
      // number counts one channel for each of them.
      members.push_back(input.uid);
    }
  }
  InputRig rig;
  // One device without applications needs no rig, so the requested channels are used unchanged.
  if (apps.empty() && members.size() == 1) {
    rig.deviceUID = members[0];
    for (const auto& input : inputs) rig.channels.push_back(input.channel);
    return rig;
  }
  // Only applications: the default output is the one member, as the clock of the rig.
  // On PipeWire a virtual source is its own clock, so no member is needed.
  rig.deviceUID = uidPrefix + newUUID();
  std::vector<const char*> memberNames;
  for (const auto& m : members) memberNames.push_back(m.c_str());
  std::vector<std::vector<const char*>> appNames(apps.size());
  std::vector<const char* const*> appLists;
  std::vector<std::uint32_t> appCounts;
  for (std::size_t k = 0; k < apps.size(); ++k) {
    // Each inner list is complete before its data() is taken, because a later push_back could move
    // the elements.
    for (const auto& n : apps[k]) appNames[k].push_back(n.c_str());
    appLists.push_back(appNames[k].data());
    appCounts.push_back(static_cast<std::uint32_t>(appNames[k].size()));
  }
  cv_status status = CV_OK;
  cv_rig* made =
      cv_rig_create(rig.deviceUID.c_str(), memberNames.data(), static_cast<std::uint32_t>(memberNames.size()),
                    appLists.data(), appCounts.data(), static_cast<std::uint32_t>(appLists.size()), &status);
  if (made == nullptr) return std::unexpected(createError(status));
  rig.taps = static_cast<int>(apps.size());
  const auto devices = AudioDevice::all();
  std::vector<int> counts;
  for (const auto& m : members) {
    const auto d = std::find_if(devices.begin(), devices.end(), [&](const AudioDevice& x) { return x.uid == m; });
    // A member missing from the device list counts as 0 channels, leaving number to compare the
    // sum with the real total.
    counts.push_back(d != devices.end() ? d->inputChannels : 0);
  }
  auto numbered = number(inputs, members, counts, cv_rig_channels(made));
  if (!numbered) {
    // A failed build takes down what it made at once, on this thread.
    cv_rig_destroy(made);
    return std::unexpected(numbered.error());
  }
  // Ownership moves into the rig only after numbering has succeeded; from here on destruction goes
  // through letGo.
  rig.aggregate_ = Handle<cv_rig, &InputRig::letGo>(made);
  rig.channels = *numbered;
  return rig;
}

void InputRig::letGo(cv_rig* handle) {
  LetGo::post([handle] { cv_rig_destroy(handle); });
}

std::vector<AudioProcess> AudioProcess::all() {
  std::vector<cv_process> records(64);
  const std::uint32_t n = cv_processes_list(records.data(), 64);
  std::vector<AudioProcess> out;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto& r = records[i];
    const std::string id(r.app_id, strnlen(r.app_id, sizeof r.app_id));
    if (id.empty()) continue;
    out.push_back({id, r.playing != 0, std::string(r.name, strnlen(r.name, sizeof r.name)), r.pid});
  }
  return out;
}

}  // namespace AudioCore
