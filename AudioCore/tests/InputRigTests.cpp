/*
 * Checks how a list of device and application inputs becomes one device to record from, with a
 * channel number for each input. make is tried on lists it can settle or refuse without an audio
 * server, and once with the server out of reach. The numbering itself is run from a table of
 * hand-written channel counts, so it needs no devices.
 */
#include <gtest/gtest.h>

#include "AudioCore/InputRig.hpp"

namespace {

using AudioCore::AudioError;
using AudioCore::InputRig;
using Input = InputRig::Input;

TEST(InputRig, OneDeviceNeedsNoRig) {
  auto rig = InputRig::make({Input::device("X", 0), Input::device("X", 1)});
  ASSERT_TRUE(rig.has_value());
  EXPECT_EQ(rig->deviceUID, "X");
  EXPECT_EQ(rig->channels, (std::vector<std::int64_t>{0, 1}));
  // Both inputs are on X, so X is used directly: its channel numbers pass through unchanged and no
  // aggregate is made.
  EXPECT_EQ(rig->aggregate(), nullptr);
  EXPECT_EQ(rig->taps, 0);
}

TEST(InputRig, ArgumentsAreCheckedBeforeAnythingIsMade) {
  EXPECT_EQ(InputRig::make({}).error(), AudioError::argument);
  // Nine inputs are too many even when they all name the same device.
  std::vector<Input> nine(9, Input::device("X", 0));
  EXPECT_EQ(InputRig::make(nine).error(), AudioError::argument);
  EXPECT_EQ(InputRig::make({Input::device("X", 0), Input::app({})}).error(), AudioError::argument);
}

TEST(InputRig, ChannelsAreNumberedMembersFirstThenApplications) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::string> members;
    std::vector<int> counts;
    std::int64_t actual;
    std::vector<std::int64_t> channels;  // empty: fails with device
  };
  // In the first case A has channels 0 and 1, B has 2 and the application comes last at 3. The
  // answers keep the order of the inputs: A's channel 1, the application's 3, B's 2. The actual
  // count must equal the members' channels plus one for each application, here 2 + 1 + 1 = 4; in
  // the last case 2 + 0 is not 3, so it fails.
  const Case cases[] = {
      {"the documented example",
       {Input::device("A", 1), Input::app({"x"}), Input::device("B", 0)},
       {"A", "B"},
       {2, 1},
       4,
       {1, 3, 2}},
      {"only an application", {Input::app({"x"})}, {}, {}, 1, {0}},
      {"two applications", {Input::app({"x"}), Input::app({"y", "z"})}, {}, {}, 2, {0, 1}},
      {"two devices", {Input::device("A", 0), Input::device("B", 1)}, {"A", "B"}, {2, 2}, 4, {0, 3}},
      {"channel beyond the device is not checked",
       {Input::device("A", 5), Input::device("B", 0)},
       {"A", "B"},
       {2, 1},
       3,
       {5, 2}},
      {"a member missing from the list counts 0, and the check fails",
       {Input::device("A", 0), Input::device("B", 0)},
       {"A", "B"},
       {2, 0},
       3,
       {}},
  };
  for (const auto& c : cases) {
    const auto got = InputRig::number(c.inputs, c.members, c.counts, c.actual);
    if (c.channels.empty()) {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error(), AudioError::device) << c.name;
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(*got, c.channels) << c.name;
    }
  }
}

TEST(InputRig, NoAudioServerFailsWithDevice) {
  ::setenv("PIPEWIRE_REMOTE", "corvane-test-no-such-server", 1);
  // Two different devices cannot take the single-device path, so make has to reach the server.
  auto rig = InputRig::make({Input::device("A", 0), Input::device("B", 0)});
  ::unsetenv("PIPEWIRE_REMOTE");
  ASSERT_FALSE(rig.has_value());
  EXPECT_EQ(rig.error(), AudioError::device);
}

}  // namespace
