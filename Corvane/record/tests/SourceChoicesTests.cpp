// What can be recorded now: microphones and lines from a device list, the programs with sound,
// and the texts of how devices are attached.
#include "RecordTexts.hpp"
#include "SourceChoices.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Connection = AudioCore::AudioDevice::Connection;
using Device = RecordSource::Device;

namespace {

// The two flags are worked out from the connection, so a device made here can't say one thing in
// `connection` and another in `isBuiltIn` or `isBluetooth`. The name comes from the uid:
// "interface" is called "interface name", which the label check below relies on.
AudioCore::AudioDevice connectedDevice(std::string uid, int inputs, Connection connection) {
  AudioCore::AudioDevice made;
  made.uid = uid;
  made.name = uid + " name";
  made.inputChannels = inputs;
  made.connection = connection;
  made.isBuiltIn = connection == Connection::builtIn;
  made.isBluetooth = connection == Connection::bluetooth;
  return made;
}

// Turns choices into their key strings, so one comparison checks which choices came back and in
// what order.
std::vector<std::string> keys(const std::vector<SourceChoices::Choice>& choices) {
  std::vector<std::string> out;
  for (const auto& choice : choices) out.push_back(RecordSource::key(choice.origin));
  return out;
}

}  // namespace

// Covers how inputs are split. The one-input USB device, the built-in one and the Bluetooth one
// each give a single microphone at channel 0, even with 3 or 2 inputs. The four-input USB device
// and the virtual one give a line for each channel, and speakers with 0 inputs give nothing.
TEST(SourceChoices, DevicesGiveMicrophonesAndLinesLessWhatIsInUse) {
  const std::vector<AudioCore::AudioDevice> devices = {
      connectedDevice("usbmic", 1, Connection::usb),      connectedDevice("interface", 4, Connection::usb),
      connectedDevice("laptop", 3, Connection::builtIn),  connectedDevice("headset", 2, Connection::bluetooth),
      connectedDevice("speakers", 0, Connection::usb),    connectedDevice("null", 2, Connection::virtual_),
  };
  const std::vector<SourceChoices::Choice> apps = {
      {RecordSource::App{{"vlc"}}, "VLC", SourceChoices::Detail::playing},
      {RecordSource::App{{"mpv"}}, "mpv", SourceChoices::Detail::open},
  };
  // Only channel 2 of the interface is taken, so its channels 0, 1 and 3 must stay on offer. The
  // app in use has two ids and the offered one just "vlc": a shared id is enough to hide it, the
  // lists needn't be equal.
  const std::vector<RecordSource> using_ = {
      {QUuid::createUuid(), std::nullopt, Device{"interface", 2, true}, "interface name"},
      {QUuid::createUuid(), std::nullopt, RecordSource::App{{"vlc", "vlc.helper"}}, "VLC"},
  };
  const auto choices = SourceChoices::now(devices, apps, using_);
  EXPECT_EQ(keys(choices.microphones),
            (std::vector<std::string>{"device usbmic 0", "device laptop 0", "device headset 0"}));
  EXPECT_EQ(keys(choices.lines), (std::vector<std::string>{"device interface 0", "device interface 1",
                                                           "device interface 3", "device null 0", "device null 1"}));
  EXPECT_EQ(keys(choices.apps), std::vector<std::string>{"app mpv"});
  // Index 2 holds channel 3 because channel 2 is in use and leaves no gap. The last field of the
  // origin is true for a line and false for a microphone.
  EXPECT_EQ(choices.lines[2].origin, (RecordSource::Origin{Device{"interface", 3, true}}));
  EXPECT_EQ(choices.lines[2].label, "interface name");
  EXPECT_EQ(choices.microphones[1].origin, (RecordSource::Origin{Device{"laptop", 0, false}}));
  EXPECT_EQ(choices.microphones[2].connection, Connection::bluetooth);
}

TEST(SourceChoices, ProgramsWithSoundPlayingFirstThenByNameAndNeverThisOne) {
  // Helpers are folded into their program: "browser" is silent but "browser.gpu" plays, so the one
  // Browser entry counts as playing and carries both ids. The studio must be dropped under process
  // ids 4 and 0 too, so matching id 99 alone would not pass.
  const std::vector<AudioCore::AudioProcess> processes = {
      {"player9", false, "Player 9", 20},     {"player10", false, "Player 10", 21},
      {"studio", true, "Corvane", 99},        {"zoom", true, "zoom", 22},
      {"zoom.helper", true, "Zoom helper", 23}, {"Alpha", true, "alpha", 24},
      {"browser", false, "Browser", 25},      {"browser.gpu", true, "Browser", 26},
      // This studio's playback as the server sees it from another process id (a sandbox's).
      {"corvane", true, "Corvane", 4},        {"corvane-helper", true, "Corvane", 0},
  };
  const auto apps = SourceChoices::runningApps(processes, {99, {"corvane", "Corvane"}});
  std::vector<std::string> labels;
  for (const auto& app : apps) labels.push_back(app.label);
  // Plain byte order would put "Browser" before "alpha" and "Player 10" before "Player 9", so this
  // fails if the sort heeds case or compares digits as characters.
  EXPECT_EQ(labels, (std::vector<std::string>{"alpha", "Browser", "zoom", "Player 9", "Player 10"}))
      << "playing ones first (a helper's sound counts for its program), by name with numbers by value";
  EXPECT_EQ(apps[1].detail, SourceChoices::Detail::playing);
  EXPECT_EQ(apps[1].origin, (RecordSource::Origin{RecordSource::App{{"browser", "browser.gpu"}}}));
  EXPECT_EQ(apps[2].origin, (RecordSource::Origin{RecordSource::App{{"zoom", "zoom.helper"}}}));
  EXPECT_EQ(apps[3].detail, SourceChoices::Detail::open);
}

TEST(SourceChoices, ConnectionTexts) {
  const std::pair<Connection, QString> cases[] = {
      {Connection::builtIn, u"Built-in"_s}, {Connection::usb, u"USB"_s},
      {Connection::bluetooth, u"Bluetooth"_s}, {Connection::thunderbolt, u"Thunderbolt"_s},
      {Connection::virtual_, u"Virtual"_s}, {Connection::other, QString()},
  };
  // `other` has no text; QString's == treats null and empty as equal, so either passes.
  for (const auto& [connection, text] : cases) EXPECT_EQ(SourceChoices::text(connection), text);
}
