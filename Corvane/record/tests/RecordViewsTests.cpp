// What the record screen's views show, read from the model without a window: the bar's elements
// by state, the add panel's columns and their enabling, the menu of a source, the prompter's
// choice (script never falls back to points), the heading, counts, lane and language.
#include "RecordTesting.hpp"

#include <QVariantMap>

using namespace Corvane;
using namespace RecordTesting;
using CorvaneTesting::finished;
using State = RecordData::State;
using namespace Qt::StringLiterals;

namespace {

// Both the name and the default flag are derived: the name is the uid plus " name", so `scarlett`
// appears in rows as "scarlett name", and a built-in device is also the default input.
AudioCore::AudioDevice inputDevice(std::string uid, int inputs, bool builtIn = false) {
  AudioCore::AudioDevice made;
  made.uid = uid;
  made.name = uid + " name";
  made.inputChannels = inputs;
  made.isBuiltIn = builtIn;
  made.isDefaultInput = builtIn;
  return made;
}

// The last field repeats the name that inputDevice() gives the same uid, so a source and its
// device agree on what to show. Each call makes a new random id, so tests must read a source's id
// back from the model.
RecordSource mic(std::string uid, std::optional<std::string> name = std::nullopt) {
  return {QUuid::createUuid(), std::move(name), RecordSource::Device{uid, 0, false}, uid + " name"};
}

// A row without the key still adds an entry, an empty string, so a misspelt key shows up as a list
// of blanks and not as a shorter list.
QStringList names(const QVariantList& rows, const char* key) {
  QStringList out;
  for (const auto& row : rows) out << row.toMap().value(QString::fromLatin1(key)).toString();
  return out;
}

struct Views : Studio {};

}  // namespace

TEST_F(Views, TheBarBySourcesAndState) {
  open(withPlan({part("p1", {"Hello"})}));
  // Two devices are present and one is remembered, which leaves `usb` free to be added.
  machine->devices = {inputDevice("desk", 1, true), inputDevice("usb", 1)};
  machine->remembered = {mic("desk")};
  auto record = model();
  // The fake's device callback reads the machine when it is called, so a refresh sees whatever
  // list the test has set by then.
  record->refreshDevices();
  EXPECT_EQ(record->sourcesText().toStdString(), "1 source");
  EXPECT_EQ(record->sourceCount(), 1) << "one source: no \"In sync\"";
  EXPECT_TRUE(record->canToggleAdding());
  EXPECT_EQ(record->sourceRows().front().toMap().value(u"caption"_s).toString().toStdString(), "You");
  EXPECT_EQ(record->roomLabel(), QString()) << "no room reading: no room tag";

  machine->devices.clear();
  machine->remembered.clear();
  // The machine is shared by pointer, but a new model is made here so that it starts from the
  // emptied list of remembered sources.
  auto none = model();
  EXPECT_EQ(none->sourcesText().toStdString(), "No microphone");

  // Eight sources: the panel cannot open, but an open one can close.
  std::vector<AudioCore::AudioDevice> devices;
  std::vector<RecordSource> eight;
  // The same uids, `m0` to `m7`, go into both lists, so each remembered source has its device
  // present.
  for (int i = 0; i < 8; ++i) {
    devices.push_back(inputDevice("m" + std::to_string(i), 1));
    eight.push_back(mic("m" + std::to_string(i)));
  }
  // With a ninth, unused device there is still something to add, so the closed panel below is due
  // to the count of eight and not to a lack of choices.
  devices.push_back(inputDevice("spare", 1));
  machine->devices = devices;
  machine->remembered = eight;
  auto full = model();
  full->refreshDevices();
  EXPECT_EQ(full->sourcesText().toStdString(), "8 sources");
  EXPECT_EQ(full->meterWidth(), 56);
  EXPECT_FALSE(full->canToggleAdding());
  // `m7` is no longer remembered but is still connected, so this model starts with seven sources
  // and two free microphones, `m7` and `spare`.
  machine->remembered.pop_back();
  auto seven = model();
  seven->refreshDevices();
  seven->toggleAdding();
  ASSERT_TRUE(seven->adding());
  const auto rows = seven->choiceColumns().front().toMap().value(u"rows"_s).toList();
  // This must stop the test on failure, because front() on an empty list is undefined.
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows.front().toMap().value(u"enabled"_s).toBool()) << "seven sources: rows can be pressed";
  seven->addChoice(0, 0);
  EXPECT_EQ(seven->sourceCount(), 8);
  EXPECT_FALSE(seven->adding()) << "an add closes the panel";
  EXPECT_FALSE(seven->canToggleAdding()) << "with eight \"Add a source\" is off while the panel is closed";
}

TEST_F(Views, ThePanelsColumnsAndTheSourceMenu) {
  open(withPlan({}));
  // The number of inputs decides the column: `desk` with one input counts as a microphone, while
  // `scarlett` with four is listed as an interface, one row for each input.
  machine->devices = {inputDevice("desk", 1, true), inputDevice("scarlett", 4)};
  machine->apps = {{RecordSource::App{{"org.mozilla.firefox"}}, "Firefox", SourceChoices::Detail::playing}};
  machine->remembered = {mic("desk")};
  auto record = model();
  record->refreshDevices();
  record->toggleAdding();
  const auto columns = record->choiceColumns();
  // The three columns are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(columns.size(), 3);
  EXPECT_EQ(names(columns, "title"),
            (QStringList{u"A microphone"_s, u"An input on your audio interface"_s, u"Sound from an app on this computer"_s}));
  EXPECT_TRUE(columns[0].toMap().value(u"rows"_s).toList().isEmpty()) << "the one microphone is in use";
  EXPECT_EQ(columns[0].toMap().value(u"empty"_s).toString().toStdString(), "No other microphone connected");
  EXPECT_EQ(names(columns[1].toMap().value(u"rows"_s).toList(), "name"),
            (QStringList{u"scarlett name · input 1"_s, u"scarlett name · input 2"_s, u"scarlett name · input 3"_s,
                         u"scarlett name · input 4"_s}));
  EXPECT_EQ(names(columns[2].toMap().value(u"rows"_s).toList(), "detail"), QStringList{u"Playing now"_s});

  // The source's menu: every other input it may move to, its own checked.
  const QString id = record->sourceRows().front().toMap().value(u"id"_s).toString();
  // The list holds the source's present input as well as the free ones: one for `desk` and four
  // for `scarlett` make five rows.
  const auto moves = record->moveRows(id);
  EXPECT_EQ(names(moves, "title").front().toStdString(), "desk name");
  EXPECT_TRUE(moves.front().toMap().value(u"checked"_s).toBool());
  EXPECT_EQ(moves.size(), 5) << "the microphone and the four interface inputs";
  // The index counts rows of moveRows(): 0 is `desk`, 1 is the interface's input 1, and 2 is its
  // input 2, which is the text expected next.
  record->moveSource(id, 2);
  EXPECT_EQ(record->sourceRows().front().toMap().value(u"whereFrom"_s).toString().toStdString(), "scarlett name · input 2");
  record->removeSource(id);
  EXPECT_EQ(record->sourceCount(), 1) << "the last source stays";

  // Recording one input of the interface and no microphone at all: there is no "other" one.
  machine->devices = {inputDevice("scarlett", 4)};
  // This source is written out because mic() sets the last device field to false, and an input of
  // the interface needs it true.
  machine->remembered = {{QUuid::createUuid(), std::nullopt, RecordSource::Device{"scarlett", 0, true}, "scarlett name"}};
  auto lineOnly = model();
  lineOnly->refreshDevices();
  lineOnly->toggleAdding();
  const auto microphones = lineOnly->choiceColumns().front().toMap();
  EXPECT_TRUE(microphones.value(u"rows"_s).toList().isEmpty());
  // The text differs from "No other microphone connected" above, where the one microphone was in
  // use by the take.
  EXPECT_EQ(microphones.value(u"empty"_s).toString().toStdString(), "No microphone connected");
}

TEST_F(Views, ThePrompterHeadingCountsLaneAndLanguage) {
  auto both = part("p1", {"Hello", "Why"});
  both.title = "Welcome";
  // This part has a point as well as a script of white space. Script mode must therefore both
  // treat the script as empty and leave the point unused to arrive at the note.
  auto blank = part("p2", {"Point"}, " \n\t\n");
  open(withPlan({both, blank, part("p3", {}, "Line one\nLine two")}));
  auto record = model();
  EXPECT_EQ(record->prompt().toStdString(), "points");
  // The title follows the number when there is one. The second part has no title, so its heading
  // is just "Part 2".
  EXPECT_EQ(record->heading().toStdString(), "Part 1 · Welcome");
  record->setMode(PromptMode::script);
  EXPECT_EQ(record->prompt().toStdString(), "note") << "script mode never falls back to points";
  finished(record->go(EntityID{"p2"}));
  EXPECT_EQ(record->heading().toStdString(), "Part 2");
  // The mode is set again after the move because going to a part can choose the mode itself, as
  // the move to `p3` shows.
  record->setMode(PromptMode::script);
  EXPECT_EQ(record->prompt().toStdString(), "note") << "a script of blank lines is nothing to read";
  finished(record->go(EntityID{"p3"}));
  EXPECT_EQ(record->prompt().toStdString(), "script") << "a script-only part picks script mode";
  EXPECT_EQ(record->scriptLineList(), (QStringList{u"Line one"_s, u"Line two"_s}));
  EXPECT_EQ(record->markerCount(), 0);
  EXPECT_EQ(record->markersText().toStdString(), "0 markers in this part");
  EXPECT_EQ(record->laneName().toStdString(), "Voice 1") << "an unnamed voice track";
  EXPECT_EQ(record->laneColor().toStdString(), "speakerHost");
  EXPECT_EQ(record->clock().toStdString(), "00:00:00");
}

// The spoken languages offered are those a recogniser here hears: English alone without a
// multilingual model; with one, the commonest as chips and the rest by name, the chosen among the
// chips whatever it is.
TEST_F(Views, TheSpokenLanguagesAreThoseHeardHereTheCommonestFirst) {
  open(withPlan({part("p1", {"Hello"})}));
  auto record = model();
  EXPECT_EQ(names(record->languageChips(), "label"), (QStringList{u"Detect it"_s, u"English"_s}));
  // Detection is a chip with an empty code, so an empty code here means no fixed language and not
  // a missing value.
  EXPECT_EQ(names(record->languageChips(), "code"), (QStringList{QString(), u"en"_s}));
  EXPECT_TRUE(record->moreLanguages().isEmpty());

  // The same model is kept on purpose: the chips must follow what can be heard at the time they
  // are read, not what held when the model was made.
  machine->multilingual = true;
  EXPECT_EQ(names(record->languageChips(), "label"),
            (QStringList{u"Detect it"_s, u"English"_s, u"Chinese"_s, u"German"_s}));
  const QStringList more = names(record->moreLanguages(), "label");
  // English, Chinese and German are taken out of the 99 because they are already chips. "Detect
  // it" is no language and is not subtracted, so 96 remain.
  EXPECT_EQ(more.size(), 99 - 3);
  EXPECT_TRUE(more.contains(u"Turkish"_s));
  // This compares QStrings with their plain `<`, which goes by character code and not by the rules
  // of a locale.
  EXPECT_TRUE(std::is_sorted(more.begin(), more.end())) << "by name";
  // Choosing Turkish moves it from the longer list to the end of the chips, so it is not offered
  // twice.
  record->speak(u"tr"_s);
  EXPECT_EQ(names(record->languageChips(), "code").last(), u"tr"_s) << "the chosen one is a chip";
  EXPECT_FALSE(names(record->moreLanguages(), "code").contains(u"tr"_s));
  machine->multilingual = false;
  EXPECT_EQ(names(record->languageChips(), "label"), (QStringList{u"Detect it"_s, u"English"_s, u"Turkish"_s}))
      << "a language chosen before stays shown";
}

TEST_F(Views, AnEmptyPlanShowsTheNote) {
  // With no parts at all the heading still counts from one, while the part id stays empty, so
  // callers can't take the heading as proof that a part exists.
  open(withPlan({}));
  auto empty = model();
  EXPECT_EQ(empty->prompt().toStdString(), "note");
  EXPECT_EQ(empty->heading().toStdString(), "Part 1");
  EXPECT_EQ(empty->partID(), std::nullopt) << "the note's write action hands on no part";
}

TEST_F(Views, RecordingTakesTheWaysOutAndCountsMarks) {
  // The microphone is set up before model() so that the new model finds it both remembered and
  // connected.
  withMicrophone();
  open(withPlan({part("p1", {"Hello"})}));
  auto record = model();
  record->appear();
  finished(record->start());
  ASSERT_TRUE(record->isRecording()) << record->messageText().toStdString();
  // Each call first tries to open the panel and then reads the columns, so the rows are those the
  // model gives after a press during recording.
  const auto rows = [&] {
    record->toggleAdding();
    return record->choiceColumns();
  };
  EXPECT_FALSE(record->adding()) << "no panel while recording";
  for (const auto& column : rows())
    for (const auto& row : column.toMap().value(u"rows"_s).toList()) EXPECT_FALSE(row.toMap().value(u"enabled"_s).toBool());
  // One marker and two retakes show that the two are counted apart, and cover both the singular
  // and the plural text.
  record->dropMarker();
  record->dropRetake();
  record->dropRetake();
  EXPECT_EQ(record->markersText().toStdString(), "1 marker in this part");
  EXPECT_EQ(record->retakesText().toStdString(), "2 retakes in this part");
  // A paused take is no longer recording, so code that asks isRecording() must ask paused() as
  // well to know that a take is still open.
  finished(record->pause());
  EXPECT_TRUE(record->paused());
  EXPECT_FALSE(record->isRecording());
  record->disappear();
}
