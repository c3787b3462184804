#pragma once
// Turns the user's list of inputs (channels of one or more devices, other applications'
// sound) into one device UID and one channel per input for a Capture. Several devices or
// any application make a private virtual source "Corvane sources" on PipeWire whose
// channels are the members' channels in member order, then one channel per application.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_capture.h"

namespace AudioCore {

class InputRig {
 public:
  struct Input {
    enum class Kind { device, app };
    Kind kind = Kind::device;
    std::string uid;                // device: its UID (PipeWire node name)
    std::int64_t channel = 0;       // device: zero-based input channel
    std::vector<std::string> apps;  // app: node, application or binary names of one application
    static Input device(std::string uid, std::int64_t channel) { return {Kind::device, std::move(uid), channel, {}}; }
    static Input app(std::vector<std::string> names) { return {Kind::app, {}, 0, std::move(names)}; }
    bool operator==(const Input&) const = default;
  };

  static inline const std::string uidPrefix = "app.corvane.sources.";

  // What the rig made is torn down on the let-go queue, after captures released before it.
  static std::expected<InputRig, AudioError> make(const std::vector<Input>& inputs);

  std::string deviceUID;
  std::vector<std::int64_t> channels;
  // Null when the inputs name one device and no application.
  cv_rig* aggregate() const { return aggregate_.get(); }
  int taps = 0;  // application channels of the aggregate

  // The numbering: each member's offset is the running total of the members' input
  // channels; an app input k gets the device total + k. `inputChannelsOf` gives a
  // member's channel count (0 when unknown). Fails with `device` when the rig's actual
  // channel count differs from the expected one.
  static std::expected<std::vector<std::int64_t>, AudioError> number(const std::vector<Input>& inputs,
                                                                     const std::vector<std::string>& members,
                                                                     const std::vector<int>& memberChannels,
                                                                     std::int64_t actualChannels);

 private:
  static void letGo(cv_rig* raw);
  InputRig() = default;
  Handle<cv_rig, &InputRig::letGo> aggregate_;
};

// Other applications' output streams, from which the record screen offers sources.
struct AudioProcess {
  std::string bundleID;  // the stream's application id, else its process binary
  bool playing = false;  // the stream is running
  std::string name;      // the application's name as the stream gives it
  std::int64_t pid = 0;  // 0 when the stream does not say
  bool operator==(const AudioProcess&) const = default;
  static std::vector<AudioProcess> all();
};

}  // namespace AudioCore
