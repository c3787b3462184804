// The record model's sources: editing the list, fitting it to the devices, the inputs opened
// for the meters, the room and a silent microphone, and the voice track of every source.
#include "RecordTesting.hpp"
#include "RecordTexts.hpp"

#include "Change.hpp"

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using Device = RecordSource::Device;
using State = RecordData::State;

namespace {

// The device's name is its uid with " name" after it, as in source() and choice(), so labels and
// warnings can be compared with a text known beforehand.
AudioCore::AudioDevice device(std::string uid, int inputs, bool builtIn = false, bool bluetooth = false,
                              bool isDefault = false) {
  AudioCore::AudioDevice made;
  made.uid = uid;
  made.name = uid + " name";
  made.inputChannels = inputs;
  made.isBuiltIn = builtIn;
  made.isBluetooth = bluetooth;
  made.isDefaultInput = isDefault;
  return made;
}

// Channel 0 is recorded as a microphone and a higher channel as a line, so source("interface",
// std::nullopt, 1) is the second input as a line.
RecordSource source(std::string uid, std::optional<std::string> name = std::nullopt, std::int64_t channel = 0) {
  return {QUuid::createUuid(), std::move(name), Device{uid, channel, channel > 0}, uid + " name"};
}

// Marked as a line on channel 0 too, unlike source(), so the two give different origins for the
// same input.
SourceChoices::Choice choice(std::string uid, std::int64_t channel) {
  return {Device{uid, channel, true}, uid + " name", SourceChoices::Detail::connection};
}

// Adds nothing to Studio; it gives these tests a suite name of their own.
struct Sources : Studio {};

}  // namespace

TEST_F(Sources, AddingMovingAndRemovingWithTheirRefusals) {
  machine->devices = {device("interface", 8)};
  machine->remembered = {source("interface")};
  open(withPlan({}));
  auto record = model();
  record->setNewName(u"  "_s);
  // Eight adds on top of the one remembered source: channels 1 to 7 bring the list to 8, and
  // channel 8 is refused.
  for (int channel = 1; channel < 9; ++channel) record->add(choice("interface", channel));
  ASSERT_EQ(record->sources().size(), 8) << "at most 8";
  EXPECT_EQ(record->sources()[1].name, std::nullopt) << "a name of blanks is none";
  EXPECT_EQ(record->sources()[1].displayName(), "interface name");
  EXPECT_EQ(machine->remembered, record->sources()) << "remembered at once";
  // Seven adds were accepted, and each opened the inputs once; neither the refused add nor
  // building the model opened them.
  EXPECT_EQ(machine->rig->made, 7) << "the inputs opened again for each new list";

  const auto moved = record->sources()[2].id;
  // Source 0 records this same channel already: a move does not refuse an input that another
  // source has. It changes the origin and keeps the id, by which the source is found again.
  record->move(moved, choice("interface", 0));
  EXPECT_EQ(std::get<Device>(record->sources()[2].origin).channel, 0);
  EXPECT_EQ(record->sources()[2].id, moved);
  // The braces copy both ids before the first removal, so the loop does not refer into the list
  // that it shortens. The second id is new and matches no source.
  for (const auto& id : {record->sources()[0].id, QUuid::createUuid()}) record->remove(id);
  EXPECT_EQ(record->sources().size(), 7) << "an id of no source is nothing";

  auto recording = model(State::recording());
  // A copy, so it can be compared with the model's list after the four refused calls.
  const auto held = recording->sources();
  recording->add(choice("interface", 3));
  recording->remove(held[0].id);
  recording->move(held[0].id, choice("interface", 7));
  recording->toggleAdding();
  EXPECT_EQ(recording->sources(), held) << "nothing changes while a take runs";
  EXPECT_FALSE(recording->adding());

  machine->remembered = {source("interface")};
  auto one = model();
  one->remove(one->sources()[0].id);
  EXPECT_EQ(one->sources().size(), 1) << "the last source stays";
}

TEST_F(Sources, TheAddPanelOffersWhatIsNotInUse) {
  machine->devices = {device("interface", 2), device("laptop", 2, true)};
  machine->remembered = {source("interface", std::nullopt, 1)};
  machine->apps = {{RecordSource::App{{"vlc"}}, "VLC", SourceChoices::Detail::playing}};
  open(withPlan({}));
  auto record = model();
  record->toggleAdding();
  EXPECT_TRUE(record->adding());
  EXPECT_EQ(record->choices().lines.size(), 1) << "channel 1 is in use";
  EXPECT_EQ(record->choices().microphones.size(), 1);
  EXPECT_EQ(record->choices().apps.size(), 1);
  // Three are the source's own channel, which its menu lists too, the interface's free line and
  // the laptop's microphone.
  EXPECT_EQ(record->moves(record->sources()[0].id).size(), 3) << "microphones and lines, never programs";
  // Adding closes the panel by itself, without another toggleAdding().
  record->add(record->choices().apps[0]);
  EXPECT_FALSE(record->adding());
  EXPECT_EQ(record->sources().back().origin, (RecordSource::Origin{RecordSource::App{{"vlc"}}}));
}

// Neither USB microphone is present. The first source is moved to the home device with its id and
// name, the second is dropped and named in the warning, and the program's source stays because it
// needs no device.
TEST_F(Sources, SourcesAreFittedToTheDevicesPresent) {
  const auto first = source("usb-a", "Ana");
  const auto second = source("usb-b");
  const auto app = RecordSource{QUuid::createUuid(), std::nullopt, RecordSource::App{{"vlc"}}, "VLC"};
  machine->remembered = {first, second, app};
  machine->devices = {device("headset", 1, false, true, true), device("laptop", 2, true)};
  open(withPlan({}));
  auto record = model();
  record->refreshDevices();
  ASSERT_EQ(record->sources().size(), 2);
  EXPECT_EQ(record->sources()[0].id, first.id) << "the first moves to the home device";
  EXPECT_EQ(record->sources()[0].name, "Ana");
  EXPECT_EQ(record->sources()[0].origin, (RecordSource::Origin{Device{"laptop", 0, false}}))
      << "a Bluetooth default is not home while a built-in device exists";
  EXPECT_EQ(record->sources()[1], app);
  EXPECT_EQ(record->warning(), RecordTexts::notConnected.arg(u"usb-b name"_s));
  // Fitting changes the model's list and not the stored one, so a device that is plugged in again
  // later is still known.
  EXPECT_EQ(machine->remembered.size(), 3) << "the remembered list stays";

  machine->devices.clear();
  machine->remembered = {second};
  // With no device at all there is no home to move to, so even the last source goes, which
  // remove() would not allow.
  auto nothing = model();
  nothing->refreshDevices();
  EXPECT_TRUE(nothing->sources().empty());
}

// A show of two: each person on a source of their own, named after them, where the computer has
// two inputs or one interface of two channels; with one input of one channel they share it, and
// the stage says so.
TEST_F(Sources, AShowOfTwoRecordsEachPersonApartOrSaysTheyShare) {
  struct Case {
    std::vector<AudioCore::AudioDevice> devices;
    StudioSetup::People people;
    std::vector<std::pair<std::optional<std::string>, Device>> sources;
    QString shared;
  };
  const std::vector<Case> cases = {
      {{device("laptop", 1, true), device("usb", 1)},
       StudioSetup::People::cohost,
       {{"You", Device{"laptop", 0, false}}, {"Co-host", Device{"usb", 0, false}}},
       {}},
      {{device("duo", 2, false, false, true)},
       StudioSetup::People::guests,
       {{"You", Device{"duo", 0, true}}, {"Guest", Device{"duo", 1, true}}},
       {}},
      {{device("laptop", 1, true)}, StudioSetup::People::cohost, {{std::nullopt, Device{"laptop", 0, false}}},
       RecordTexts::sharedWithCohost},
      {{device("laptop", 1, true), device("usb", 1)}, StudioSetup::People::solo,
       {{std::nullopt, Device{"laptop", 0, false}}}, {}},
  };
  for (const Case& c : cases) {
    // With nothing remembered, the sources have to come from the devices and the number of people
    // alone.
    machine->remembered.clear();
    machine->devices = c.devices;
    open(withPlan({}));
    auto record = model();
    record->setPeople(c.people);
    // The people are set before the refresh, which seats them on the devices it finds.
    record->refreshDevices();
    ASSERT_EQ(record->sources().size(), c.sources.size()) << c.devices.size();
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
      EXPECT_EQ(record->sources()[i].name, c.sources[i].first) << i;
      EXPECT_EQ(record->sources()[i].origin, RecordSource::Origin{c.sources[i].second}) << i;
    }
    EXPECT_EQ(record->sharedInput(), c.shared);
  }
  // A microphone remembered from before is the one source: still said, while nothing else is here.
  machine->devices = {device("laptop", 1, true)};
  machine->remembered = {source("laptop", "Ana")};
  open(withPlan({}));
  auto remembered = model();
  remembered->setPeople(StudioSetup::People::cohost);
  remembered->refreshDevices();
  EXPECT_EQ(remembered->sharedInput(), RecordTexts::sharedWithCohost);
  // The same model sees the device arrive: the refresh ends the sharing and seats the co-host,
  // while the remembered source keeps its place and name.
  machine->devices.push_back(device("usb", 1));
  remembered->refreshDevices();
  EXPECT_EQ(remembered->sharedInput(), QString());
  ASSERT_EQ(remembered->sources().size(), 2) << "a second microphone plugged in is the co-host's";
  EXPECT_EQ(remembered->sources()[0].name, "Ana");
  EXPECT_EQ(remembered->sources()[1].name, "Co-host");
  EXPECT_EQ(remembered->sources()[1].origin, (RecordSource::Origin{Device{"usb", 0, false}}));
  remembered->remove(remembered->sources()[1].id);
  // The USB microphone is still plugged in here, so the refresh has to know that its source was
  // removed and not merely missing.
  remembered->refreshDevices();
  EXPECT_EQ(remembered->sources().size(), 1) << "taken away by hand, it stays away";
  // Each person's track is named after them: the episode's two unnamed voices are theirs.
  machine->remembered.clear();
  machine->devices = {device("laptop", 1, true), device("usb", 1)};
  auto document = withPlan({});
  const auto voice = std::find_if(document.tracks.begin(), document.tracks.end(),
                                  [](const auto& t) { return t.kind == VezuveVor::Track::Kind::voice; });
  // Placed right after the first voice track, so the two voices are neighbours. Inserting may move
  // the tracks in memory, so the iterator must not be used after this.
  document.tracks.insert(voice + 1, VezuveVor::Track{EntityID{"t_second"}, VezuveVor::Track::Kind::voice, "", 1, 0,
                                                     false, false});
  open(document);
  auto record = model();
  record->setPeople(StudioSetup::People::cohost);
  record->refreshDevices();
  // Called for its effect on the episode: it names the tracks that the sources take, and the names
  // are read back from the episode below.
  ASSERT_TRUE(record->tracksForSources().has_value());
  std::vector<std::string> voices;
  for (const auto& track : record->episode()->episode().tracks)
    if (track.kind == VezuveVor::Track::Kind::voice) voices.push_back(track.name);
  EXPECT_EQ(voices, (std::vector<std::string>{"You", "Co-host"})) << "no third track beside an unused second";
}

// A show of two whose remembered list holds the one microphone the sound check chose: the
// second microphone here is the co-host's, or one added by hand is, and the episode's two
// voice tracks are named for the two, with none left empty.
TEST_F(Sources, AShowOfTwoSeatsBothBesideTheRememberedMicrophone) {
  auto document = withPlan({});
  const auto voice = std::find_if(document.tracks.begin(), document.tracks.end(),
                                  [](const auto& t) { return t.kind == VezuveVor::Track::Kind::voice; });
  document.tracks.insert(voice + 1, VezuveVor::Track{EntityID{"t_second"}, VezuveVor::Track::Kind::voice, "", 1, 0,
                                                     false, false});
  // Reads the fixture's episode at the time of the call, so it shows the one opened in the current
  // round, with the voices in track order.
  const auto voices = [this] {
    std::vector<std::string> names;
    for (const auto& track : episode->episode().tracks)
      if (track.kind == VezuveVor::Track::Kind::voice) names.push_back(track.name);
    return names;
  };
  // The second microphone is either there at the first refresh or added by hand after it. Both
  // ways must end with the same two names on the sources and on the tracks.
  for (const bool plugged : {true, false}) {
    SCOPED_TRACE(plugged ? "plugged in" : "added by hand");
    machine->devices = {device("laptop", 1, true, false, true)};
    if (plugged) machine->devices.push_back(device("usb", 1));
    machine->remembered = {source("laptop")};
    open(document);
    auto record = model();
    record->setPeople(StudioSetup::People::cohost);
    record->refreshDevices();
    if (!plugged) {
      ASSERT_EQ(record->sources().size(), 1);
      machine->devices.push_back(device("usb", 1));
      // This choice is marked as a line, whereas a seat given by the refresh is a microphone; the
      // source is named for the co-host in either case.
      record->add(choice("usb", 0));
    }
    ASSERT_EQ(record->sources().size(), 2);
    // The remembered source had no name, and it gets this one because a second person now has a
    // source beside it.
    EXPECT_EQ(record->sources()[0].name, "You");
    EXPECT_EQ(record->sources()[1].name, "Co-host");
    ASSERT_TRUE(record->tracksForSources().has_value());
    EXPECT_EQ(voices(), (std::vector<std::string>{"You", "Co-host"}));
  }
}

// The headset is the one device here, so the source stays on it after the refresh. With no inputs
// opened, its level is no value at all, which is different from the minus infinity that an open
// but silent input gives.
TEST_F(Sources, BluetoothSourcesKeepTheMetersClosed) {
  machine->devices = {device("headset", 1, false, true, true)};
  machine->remembered = {source("headset")};
  open(withPlan({}));
  auto record = model();
  record->refreshDevices();
  record->openForMeter();
  EXPECT_FALSE(record->hasRecorder());
  EXPECT_EQ(record->level(0), std::nullopt);
}

TEST_F(Sources, TheRoomAndASilentMicrophoneFromTheMeters) {
  withMicrophone();
  machine->remembered.push_back({QUuid::createUuid(), std::nullopt, RecordSource::App{{"vlc"}}, "VLC"});
  open(withPlan({}));
  auto record = model();
  record->openForMeter();
  ASSERT_TRUE(record->hasRecorder());
  // A reference into the rig, so a new assignment is what the next reading sees, without opening
  // the inputs again. Index 0 is the microphone and index 1 the program.
  auto& levels = machine->rig->state.levels;
  // The program's loud sound never counts as the microphone.
  levels = {0.0f, 0.9f};
  // One reading short of the limit: the fortieth, two lines down, is what turns the warning on.
  // Forty in two seconds makes 50 ms between readings.
  for (int i = 0; i < 39; ++i) record->meterCycle();
  EXPECT_FALSE(record->hearsNothing());
  record->meterCycle();
  EXPECT_TRUE(record->hearsNothing()) << "forty readings of exact zeros: two seconds";
  EXPECT_EQ(record->message(), RecordTexts::hearsNothing);
  record->dismissMessage();
  EXPECT_EQ(record->message(), std::nullopt);
  EXPECT_EQ(record->room(), std::nullopt) << "silence is no room reading";
  levels = {0.001f, 0.0f};
  record->meterCycle();
  EXPECT_FALSE(record->hearsNothing()) << "one peak ends it";
  EXPECT_NEAR(*record->level(0), -60.0, 1e-4);
  levels = {0.0f, 0.0f};
  // An open input at zero gives minus infinity, while index 2, past the two sources, gives no
  // value. No meterCycle() is needed in between, since level() reads the rig directly.
  EXPECT_EQ(record->level(1), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(record->level(2), std::nullopt);

  // The room is the tenth-percentile level, to an even number of dB.
  for (int i = 0; i < 100; ++i) {
    levels = {float(std::pow(10.0, (i < 10 ? -47.2 : -20.0) / 20)), 0.0f};
    record->meterCycle();
  }
  // Sorted, the hundred readings have -47.2 at indexes 0 to 9 and -20 from index 10 on, so the
  // tenth percentile, at index 10, already falls on -20.
  EXPECT_EQ(record->room(), -20.0);
  // 39 readings are one too few for a result; 40 are enough, as below.
  EXPECT_EQ(RecordData::roomReading(std::vector<double>(39, -30)), std::nullopt);
  std::vector<double> room(40, -20);
  room[0] = room[1] = room[2] = room[3] = -47;
  // The four readings of -47 fill indexes 0 to 3, which puts this one at index 4, a tenth of 40.
  // Half of it is -22.6, which rounds to -23 and doubles to -46.
  room[4] = -45.2;
  EXPECT_EQ(RecordData::roomReading(room), -46.0) << "index 4 of 40, halves away from zero";
}

TEST_F(Sources, SilenceWhileRecordingCountsFrames) {
  withMicrophone();
  open(withPlan({}));
  auto record = model(State::recording());
  // Silence is measured from the first silent frame, here 1000, and not from the start of the
  // take. 95,999 frames later is still too early, and 96,000, two seconds at 48,000 a second, is
  // enough.
  record->hear(0.0f, 1000);
  record->hear(0.0f, 1000 + 95999);
  EXPECT_FALSE(record->hearsNothing());
  record->hear(0.0f, 1000 + 96000);
  EXPECT_TRUE(record->hearsNothing());
  record->hear(0.2f, 1000 + 96100);
  EXPECT_FALSE(record->hearsNothing());
}

TEST_F(Sources, EverySourceGetsAVoiceTrack) {
  auto document = withPlan({});
  document.tracks.front().name = "Guest";
  // A free track in front of the one named "Guest", so a match by order and a match by name lead
  // to different tracks.
  document.tracks.insert(document.tracks.begin(),
                         VezuveVor::Track{EntityID{"t_free"}, VezuveVor::Track::Kind::voice, "", 1, 0, false, false});
  open(document);
  // A copy taken before the tracks are changed, against which the undo is checked at the end.
  const auto first = episode->episode().tracks;
  // Four sources meet two tracks. Host takes the free one and Guest the one with its name, so the
  // program and Third, for whom nothing is left, get the two new ones.
  machine->remembered = {source("mic", "Host"), source("guest", "Guest"),
                         {QUuid::createUuid(), std::nullopt, RecordSource::App{{"vlc"}}, "VLC"},
                         source("third", "Third")};
  auto record = model();
  // The result has one track id for each source, in the order of the sources.
  const auto tracks = record->tracksForSources();
  ASSERT_TRUE(tracks);
  const auto now = episode->episode().tracks;
  ASSERT_EQ(now.size(), first.size() + 2);
  EXPECT_EQ((*tracks)[0], EntityID{"t_free"}) << "a first device source takes the first free track";
  EXPECT_EQ((*tracks)[1], first[1].id) << "by name";
  EXPECT_EQ(now[2].name, "VLC") << "a program never takes a free unnamed track; new ones follow the voices";
  EXPECT_EQ(now[3].name, "Third");
  EXPECT_EQ(now[2].color, 2);
  EXPECT_EQ(now[3].color, 3);
  EXPECT_EQ((*tracks)[2], now[2].id);
  EXPECT_EQ(episode->undoTitle(), u"Undo Track Change"_s);
  // Naming the free track and adding two more form a single change, so one undo has to bring back
  // the whole list.
  episode->undo();
  EXPECT_EQ(episode->episode().tracks, first) << "one step";
}
