// Record sources: their JSON form both ways, the remembered list in the settings, their keys,
// the microphone choice and the family of a program's streams.
#include "RecordSource.hpp"
#include "RecordTesting.hpp"
#include "SourceChoices.hpp"
#include "StudioSettings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Corvane;
using Device = RecordSource::Device;
using App = RecordSource::App;

namespace {

// Fixed ids let the expected JSON be spelled out. They are lower-case here, whereas the JSON form
// writes them in upper case.
const QUuid first = QUuid::fromString(QStringLiteral("6f1c3a52-1b2d-4e8f-9a0b-1c2d3e4f5a6b"));
const QUuid second = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));

// A device with one input and the other fields left at their defaults.
AudioCore::AudioDevice inputDevice(std::string uid, std::string name) {
  AudioCore::AudioDevice device;
  device.uid = std::move(uid);
  device.name = std::move(name);
  device.inputChannels = 1;
  return device;
}

}  // namespace

TEST(RecordSources, TheJsonFormBothWays) {
  // Between them the two sources cover both kinds of origin, and a name that is set as well as one
  // that is not.
  const std::vector<RecordSource> sources = {
      {first, "Ana", Device{"alsa_input.usb-Rode", 0, false}, "Rode NT-USB"},
      {second, std::nullopt, App{{"firefox", "firefox.helper"}}, "Firefox"},
  };
  const std::string bytes = RecordSource::json(sources);
  const auto json = nlohmann::json::parse(bytes);
  EXPECT_EQ(json[0]["id"], "6F1C3A52-1B2D-4E8F-9A0B-1C2D3E4F5A6B");
  EXPECT_EQ(json[0]["name"], "Ana");
  EXPECT_FALSE(json[1].contains("name")) << "an unnamed source has no name key";
  EXPECT_EQ(json[0]["origin"]["device"], (nlohmann::json{{"uid", "alsa_input.usb-Rode"}, {"channel", 0}, {"line", false}}));
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << "compact";
  // The reader returns an optional, so this comparison also fails when nothing could be read.
  EXPECT_EQ(RecordSource::fromJson(bytes), sources);

  // A name that is not UTF-8 is written with a replacement character rather than failing.
  const std::vector<RecordSource> broken = {{first, std::nullopt, Device{"mic", 0, false}, "Mic \xff"}};
  const auto read = RecordSource::fromJson(RecordSource::json(broken));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->front().label, "Mic \xef\xbf\xbd");
}

// An origin must hold exactly one of "device" and "app", whatever unknown keys stand beside it,
// and a device needs a whole-number channel. One entry that breaks this makes the read give no
// value.
TEST(RecordSources, ReadingIgnoresUnknownKeysAndWantsOneOriginKey) {
  const std::string id = R"("id": "6F1C3A52-1B2D-4E8F-9A0B-1C2D3E4F5A6B", "label": "Mic")";
  const std::string device = R"("device": {"uid": "mic", "channel": 2, "line": true, "bus": "usb"})";
  const std::string app = R"("app": {"bundleIDs": ["vlc"]})";
  struct Case {
    std::string origin;
    bool reads;
  };
  const Case cases[] = {
      {"{" + device + "}", true},
      {"{" + device + R"(, "colour": 3})", true},
      {"{" + app + "}", true},
      {"{" + device + ", " + app + "}", false},
      {"{}", false},
      {R"({"colour": 3})", false},
      {R"({"device": {"uid": "mic", "channel": 1.5, "line": true}})", false},
      {R"({"device": {"uid": "mic", "line": true}})", false},
  };
  for (const auto& c : cases) {
    // The unknown "extra" key is in every case, so the cases that read also show that unknown keys
    // of a source are passed over.
    const std::string bytes = "[{" + id + R"(, "extra": [1], "origin": )" + c.origin + "}]";
    const auto read = RecordSource::fromJson(bytes);
    EXPECT_EQ(read.has_value(), c.reads) << c.origin;
  }
  const auto read = RecordSource::fromJson("[{" + id + R"(, "origin": {)" + device + "}}]");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->front().origin, (RecordSource::Origin{Device{"mic", 2, true}}));
  EXPECT_EQ(read->front().id, first) << "upper-case ids read";
  // A malformed id fails the read even though the origin is good.
  EXPECT_FALSE(RecordSource::fromJson(R"([{"id": "not-a-uuid", "label": "x", "origin": {)" + app + "}}]"));
}

TEST(RecordSources, TheListIsRememberedAsBytesAndReadBackByASecondModel) {
  RecordTesting::OwnSettings settings;
  EXPECT_TRUE(RecordSource::remembered().empty()) << "nothing stored yet";
  const std::vector<RecordSource> sources = {{first, std::nullopt, Device{"mic", 0, false}, "Mic"}};
  RecordSource::remember(sources);
  const QVariant stored = StudioSettings().value(QStringLiteral("recordSources"));
  EXPECT_EQ(stored.typeId(), QMetaType::QByteArray);
  EXPECT_EQ(RecordInput::studio().sources(), sources) << "what the next model starts with";

  // A broken list reads as none and stays as it is until the next remember.
  StudioSettings().setValue(QStringLiteral("recordSources"), QByteArray("[{\"id\": 1}]"));
  EXPECT_TRUE(RecordSource::remembered().empty());
  // Compared byte for byte: a read that wrote its empty result back would destroy the stored list.
  EXPECT_EQ(StudioSettings().value(QStringLiteral("recordSources")).toByteArray(), QByteArray("[{\"id\": 1}]"));
}

TEST(RecordSources, KeysNameWhatAnOriginRecords) {
  EXPECT_EQ(RecordSource::key(Device{"mic", 2, false}), "device mic 2");
  EXPECT_EQ(RecordSource::key(Device{"mic", 2, true}), "device mic 2") << "the line flag is not part of the key";
  // Only the first id of a program goes into the key, so a helper that comes or goes does not
  // change it.
  EXPECT_EQ(RecordSource::key(App{{"firefox", "firefox.helper"}}), "app firefox");
  EXPECT_EQ(RecordSource::key(App{}), "app ");
}

// Choosing a microphone points the first source at it when that source is a device, and otherwise
// puts a new source in front.
TEST(RecordSources, ChoosingAMicrophonePutsItFirst) {
  const auto chosen = inputDevice("alsa_input.usb-Yeti", "Yeti");
  const Device yeti{"alsa_input.usb-Yeti", 0, false};
  const RecordSource oldMic{first, "Ana", Device{"old", 0, false}, "Old"};
  const RecordSource app{second, std::nullopt, App{{"vlc"}}, "VLC"};
  const RecordSource yetiLine{QUuid::createUuid(), std::nullopt, Device{"alsa_input.usb-Yeti", 0, true}, "Yeti"};
  const RecordSource yetiAgain{QUuid::createUuid(), std::nullopt, yeti, "Yeti"};

  const auto fromNothing = RecordSource::choosing({}, chosen);
  ASSERT_EQ(fromNothing.size(), 1);
  EXPECT_EQ(fromNothing[0].origin, RecordSource::Origin{yeti});
  EXPECT_EQ(fromNothing[0].name, std::nullopt);

  // Three sources become two: the old microphone takes over the Yeti and its label but keeps its
  // id and name, and the later source with that same origin is dropped. The line source differs in
  // its flag alone, and that is enough to keep it.
  const auto moved = RecordSource::choosing({oldMic, yetiLine, yetiAgain}, chosen);
  ASSERT_EQ(moved.size(), 2) << "the other microphone source of the device goes, its line stays";
  EXPECT_EQ(moved[0].id, first);
  EXPECT_EQ(moved[0].name, "Ana");
  EXPECT_EQ(moved[0].label, "Yeti");
  EXPECT_EQ(moved[1], yetiLine);

  // The first source is a program, so there is no microphone to move and the new source is
  // inserted before it.
  const auto before = RecordSource::choosing({app}, chosen);
  ASSERT_EQ(before.size(), 2);
  EXPECT_EQ(before[0].origin, RecordSource::Origin{yeti});
  EXPECT_EQ(before[1], app) << "a program's source becomes the second";
}

TEST(RecordSources, AProgramsFamilyAndItsInput) {
  const std::vector<AudioCore::AudioProcess> running = {
      {"firefox", true, "Firefox", 10},       {"org.gnome.Music", false, "Music", 11},
      {"firefox.helper", true, "Firefox", 12}, {"firefoxy", true, "Firefoxy", 13},
      {"firefox", true, "Firefox", 14},
  };
  // A program's family is its own id and the ids that continue it after a dot, so "firefox.helper"
  // belongs and "firefoxy" does not. The second "firefox" stream adds no duplicate.
  EXPECT_EQ(SourceChoices::bundleIDs("firefox", running), (std::vector<std::string>{"firefox", "firefox.helper"}));
  // A program that is not running still gives its own id.
  EXPECT_EQ(SourceChoices::bundleIDs("mpv", running), std::vector<std::string>{"mpv"});

  const RecordSource stored{first, std::nullopt, App{{"firefox", "firefox.old"}}, "Firefox"};
  // "firefox.old" is not running and is kept all the same; "firefox" is both stored and running,
  // and appears once.
  EXPECT_EQ(stored.input(running), AudioCore::InputRig::Input::app({"firefox", "firefox.old", "firefox.helper"}))
      << "stored ones first, then helpers running now";
  const RecordSource empty{first, std::nullopt, App{}, "?"};
  EXPECT_EQ(empty.input(running), AudioCore::InputRig::Input::app({""}));
  const RecordSource mic{first, std::nullopt, Device{"mic", 3, true}, "Mic"};
  // The channel reaches the input, while the line flag is dropped.
  EXPECT_EQ(mic.input(running), AudioCore::InputRig::Input::device("mic", 3));
}
