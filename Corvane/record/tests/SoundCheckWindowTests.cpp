// The sound check's views in a real window under Xvfb over a fake sound check, light and dark:
// in every phase (ready, quiet, speaking, failed, measured, and without a microphone) the panel
// shows what it should and its action row holds the right buttons, which call the model or the
// host; the microphone rows ignore taps while listening; the input meter follows the capture's
// level. The name rows and the rehearsal card beside them. Screenshots at 1512x982 and 1180x700
// in $CORVANE_ARTIFACTS.
#include "FakeSoundCheck.hpp"
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "MeterBar.hpp"
#include "RecordTesting.hpp"
#include "RehearsalCardLook.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;
using Connection = AudioCore::AudioDevice::Connection;
using Phase = SoundCheckModel::Phase;

namespace {

// The values fill every part of the results at once. -44.6 and -38.5 show as 45 and 39, the voice
// lies below the -36 limit, and 0.45 falls between a little echo (0.4) and an echoey room (0.5).
// Both the hum and the quiet voice call for advice, which lets the test see which comes first.
VezuveVor::SoundCheck measuredCheck() {
  VezuveVor::SoundCheck check{};
  check.mic = "usb";
  check.micName = "Scarlett Solo USB";
  check.noise = -44.6;
  check.hum = 50;
  check.voice = -38.5;
  check.peak = -9.0;
  check.spoken = 2.4;
  check.echo = 0.45;
  return check;
}

// The order matters: the tests click and read rows by position, 0 for built-in, 1 for USB and 2
// for Bluetooth.
std::vector<AudioCore::AudioDevice> microphones() {
  return {microphone("in", "Built-in Audio Analog Stereo", Connection::builtIn, 48000),
          microphone("usb", "Scarlett Solo USB", Connection::usb, 44100),
          microphone("bt", "WH-1000XM4", Connection::bluetooth, 16000, true)};
}

// Holds one window over its own fake model. State set on check before show is there when the QML
// is built, so it can be tested at once; a change made afterwards arrives through bindings and
// springs and has to be waited for. The lookups and clicks need the window that show creates.
struct CheckWindow {
  FakeSoundCheck check;
  // The engine after the model, so no view outlives it.
  QQmlApplicationEngine engine;
  // Null until show has loaded the QML. The engine owns the window, so it must not be deleted
  // here.
  QQuickWindow* window = nullptr;

  // The import path, the icons and the initial properties all have to be in place before loadData,
  // which builds the items straight away.
  void show(int width, int height) {
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    // The QML declares check as required, so the window can't be created without it. The cast puts
    // the pointer into the variant as the base type that property is declared with, not as the
    // fake's own type.
    engine.setInitialProperties(
        {{u"check"_s, QVariant::fromValue(static_cast<SoundCheckModel*>(&check))}, {u"width"_s, width}, {u"height"_s, height}});
    // As the sound-check screen lays them: the header over the steps and the panel.
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Record
Window {
    id: shown
    required property SoundCheckModel check
    property int finished: 0
    visible: true
    color: Theme.colors.surface
    StyledText {
        width: parent.width; height: 44
        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        textStyle: "textHeadline"; color: Theme.colors.secondaryLabelToken
        text: "Sound check"
    }
    Row {
        x: 8; y: 44; width: parent.width - 16; height: parent.height - 52; spacing: 8
        CheckSteps { height: parent.height; measured: shown.check.heardVoice }
        CheckPanel {
            width: parent.width - 268; height: parent.height
            check: shown.check
            onFinish: shown.finished += 1
        }
    }
})");
    // A failed ASSERT leaves show, not the test that called it. An empty list means the QML didn't
    // load, for instance because of a bad import or an unset required property.
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }

  // Gives the first match, or null when there is none. shows and settled take null as "not shown";
  // code that uses the item directly has to know that it exists in that phase.
  QQuickItem* named(const QString& name) const { return allNamed(window->contentItem(), name).value(0); }
  bool shows(const QString& name) const {
    QQuickItem* item = named(name);
    return item && item->isVisible();
  }
  // Shown and done coming in (elements come and go with the phase in a spring).
  bool settled(const QString& name) const {
    QQuickItem* item = named(name);
    return item && item->isVisible() && item->opacity() == 1;
  }
  // The shown elements of the action row, in order.
  QStringList actions() const {
    // Looks at the direct children of the row. A button has a title and is written as name, title
    // and style, such as "skip Skip for now ghost"; a note or prompt has none and gives its object
    // name alone. Comparing the whole list checks order, wording and emphasis together.
    QStringList shown;
    for (QQuickItem* item : named(u"checkActions"_s)->childItems())
      if (item->isVisible()) shown << item->objectName() + (item->property("title").isValid()
                                                                ? u" "_s + item->property("title").toString() + u" "_s +
                                                                      item->property("style").toString()
                                                                : QString());
    return shown;
  }
  // Aims at the centre of the item where it stands at this moment. An item still springing in may
  // be elsewhere when the click lands, so wait for settled first.
  void click(QQuickItem* item) const {
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  }
};

using RecordTesting::waitUntil;

class SoundCheckWindow : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(SoundCheckWindow, EveryPhaseShowsItsContentAndActions) {
  const bool dark = GetParam();
  // The theme is shared by the whole process, so it is set before the window is built and put back
  // to light at the end for the tests that follow.
  Theme::shared()->setDark(dark);
  const QString look = dark ? u"dark"_s : u"light"_s;
  struct Row {
    const char* name;
    Phase phase;
    bool mics;
    QStringList actions;
    bool listEnabled, results, failure, noMicrophone;
    const char* step;
  };
  const QString listen = u"listen Listen to the room primary"_s, skip = u"skip Skip for now ghost"_s;
  // The list is disabled in quiet and speaking alone. Without a microphone the listen button goes,
  // but the way onward stays: skip when ready, open the studio when measured. A finished check
  // keeps its results and its tick even with the microphone gone.
  const Row rows[] = {
      {"ready", Phase::ready, true, {listen, skip}, true, false, false, false, "sf:2.circle.fill"},
      {"quiet", Phase::quiet, true, {u"quietNote"_s}, false, false, false, false, "sf:2.circle.fill"},
      {"speaking", Phase::speaking, true, {u"speakingPrompt"_s}, false, false, false, false, "sf:2.circle.fill"},
      {"failed", Phase::failed, true, {listen, skip}, true, false, true, false, "sf:2.circle.fill"},
      {"measured", Phase::measured, true,
       {u"openStudio Open the studio primary"_s, u"listen Listen again secondary"_s}, true, true, false, false,
       "sf:checkmark.circle.fill"},
      {"no-microphone", Phase::ready, false, {skip}, true, false, false, true, "sf:2.circle.fill"},
      {"measured-no-microphone", Phase::measured, false, {u"openStudio Open the studio primary"_s}, true, true, false,
       true, "sf:checkmark.circle.fill"},
  };
  for (const auto& [width, height] : {std::pair{1512, 982}, std::pair{1180, 700}}) {
    const QString size = QString::number(width) + u'x' + QString::number(height);
    for (const Row& row : rows) {
      // Each row gets a new window with its phase set before it is shown. No element is left over
      // from the row before, and the checks can read the content without waiting for a change of
      // phase to play out.
      CheckWindow shown;
      shown.check.set(row.mics ? microphones() : std::vector<AudioCore::AudioDevice>{},
                      row.mics ? std::optional<std::string>("usb") : std::nullopt);
      if (row.mics) {  // the meter's capture on the chosen microphone
        shown.check.capture = AudioCore::CaptureState{};
        // About -18 dB, so the meter in the screenshots has something to show.
        shown.check.capture->levels = {0.12f};
      }
      shown.check.enter(row.phase, row.phase == Phase::measured ? std::optional(measuredCheck()) : std::nullopt);
      shown.show(width, height);
      const std::string at = std::string(row.name) + " " + size.toStdString();
      EXPECT_EQ(shown.actions(), row.actions) << at;
      EXPECT_EQ(shown.named(u"micList"_s)->isEnabled(), row.listEnabled) << at;
      EXPECT_EQ(allNamed(shown.window->contentItem(), u"micRow"_s).size(), row.mics ? 3 : 0) << at;
      EXPECT_EQ(shown.shows(u"noMicrophone"_s), row.noMicrophone) << at;
      EXPECT_EQ(shown.shows(u"checkResults"_s), row.results) << at;
      EXPECT_EQ(shown.shows(u"checkAdvice"_s), row.results) << at;
      EXPECT_EQ(shown.shows(u"checkFailed"_s), row.failure) << at;
      EXPECT_EQ(shown.named(u"checkStepIcon"_s)->property("icon").toString().toStdString(), row.step) << at;
      EXPECT_TRUE(shown.shows(u"roomField"_s) && shown.shows(u"inputLevel"_s)) << at;
      if (row.results) {
        // Collected in item order, so the tags must come as noise, voice, echo, with the rounding
        // described at measuredCheck.
        QStringList tags;
        for (QQuickItem* tag : allNamed(shown.window->contentItem(), u"resultTag"_s)) tags << tag->property("label").toString();
        EXPECT_EQ(tags, (QStringList{u"Noise \u221245 dB · hum at 50 Hz"_s, u"Voice \u221239 dB · too quiet"_s,
                                     u"A little echo"_s}))
            << at;
        EXPECT_EQ(shown.named(u"checkAdvice"_s)->property("text").toString().toStdString(),
                  "Your voice is quiet. Move closer to the mic or turn its gain up, then listen again.")
            << "the voice comes before the hum";
      }
      // Nothing of the panel runs out of the window, beside or below.
      QQuickItem* panel = shown.named(u"checkPanel"_s);
      // The panel's width is set as the row less 268, not as whatever the steps leave over. A
      // wider steps column would therefore push it past the right edge.
      EXPECT_LE(panel->mapToScene({panel->width(), panel->height()}).x(), width) << at;
      QQuickItem* actions = shown.named(u"checkActions"_s);
      // The row of steps and panel ends 8 above the bottom of the window, and the actions must end
      // another 48 above that: at a height of 700, by 644. The half pixel allows for rounding.
      EXPECT_LE(actions->mapToScene({actions->width(), actions->height()}).y(), height - 48 - 8 + 0.5) << at;
      QTest::qWait(250);  // the meter and the field settle
      WindowShot::shot(shown.window, u"soundcheck-"_s + QString::fromLatin1(row.name) + u'-' + look + u'-' + size);
      // What lies below the fold when the window is low.
      QQuickItem* scroll = shown.named(u"checkScroll"_s);
      // Positive when the content is taller than the view, and then exactly the offset that brings
      // its end into sight. Otherwise a second picture would repeat the first.
      const qreal below = scroll->property("contentHeight").toReal() - scroll->height();
      if (below > 0) {
        scroll->setProperty("contentY", below);
        WindowShot::shot(shown.window,
                         u"soundcheck-"_s + QString::fromLatin1(row.name) + u"-scrolled-"_s + look + u'-' + size);
      }
    }
  }
  Theme::shared()->setDark(false);
}

// One window is taken through the phases in order, and the counts of choices, listens and finishes
// add up along the way. A step put in or taken out changes the numbers expected further down.
TEST(SoundCheckWindowActions, ButtonsCallTheModelOrTheHostAndRowsIgnoreTapsWhileListening) {
  CheckWindow shown;
  shown.check.set(microphones(), std::string("in"));
  shown.show(1512, 982);
  // Looked up afresh at each use, since a change in the model may rebuild the rows and leave kept
  // pointers dangling.
  auto rows = [&] { return allNamed(shown.window->contentItem(), u"micRow"_s); };
  ASSERT_EQ(rows().size(), 3);
  EXPECT_EQ(rows()[0]->property("detail").toString(), u"Built-in"_s);
  EXPECT_EQ(rows()[1]->property("detail").toString(), u"USB · 44.1 kHz"_s);
  EXPECT_EQ(rows()[2]->property("detail").toString(), u"Bluetooth · not recommended for recording"_s);
  EXPECT_TRUE(rows()[0]->property("selected").toBool());

  // Ready: a tap chooses, also the chosen row (the model decides).
  shown.click(rows()[1]);
  EXPECT_EQ(shown.check.chosen, std::vector<std::string>{"usb"});
  // The selection comes back from the model through a binding, so it is waited for, while the call
  // itself is checked at once.
  ASSERT_TRUE(waitUntil([&] { return rows()[1]->property("selected").toBool(); }, 4000));
  EXPECT_FALSE(rows()[0]->property("selected").toBool());
  shown.click(rows()[1]);
  EXPECT_EQ(shown.check.chosen.size(), 2u) << "the chosen row still asks";

  // Listening: the list takes no tap at all.
  for (const Phase phase : {Phase::quiet, Phase::speaking}) {
    shown.check.enter(phase);
    // The clicks are expected to do nothing, so there is no result to wait for; this short wait
    // gives the list time to become disabled first.
    QTest::qWait(50);
    for (QQuickItem* row : rows()) shown.click(row);
    EXPECT_EQ(shown.check.chosen.size(), 2u) << "taps while listening reach nothing";
    EXPECT_TRUE(rows()[1]->property("selected").toBool());
  }

  // The buttons: listen calls the model, skip and open the host's finish.
  shown.check.enter(Phase::failed);
  ASSERT_TRUE(waitUntil([&] { return shown.settled(u"listen"_s) && shown.settled(u"skip"_s); }, 4000));
  shown.click(shown.named(u"listen"_s));
  EXPECT_EQ(shown.check.listened, 1);
  shown.click(shown.named(u"skip"_s));
  EXPECT_EQ(shown.window->property("finished").toInt(), 1);
  // Choosing another microphone clears the failure.
  shown.click(rows()[0]);
  ASSERT_TRUE(waitUntil([&] { return !shown.shows(u"checkFailed"_s); }, 4000));
  EXPECT_EQ(shown.check.phaseName(), u"ready"_s);
  // A check that heard no voice gives its advice but leaves the step unticked.
  VezuveVor::SoundCheck silent = measuredCheck();
  silent.voice.reset();
  silent.peak.reset();
  silent.spoken = 0;
  shown.check.enter(Phase::measured, silent);
  // Waiting for the advice proves that the measured phase has reached the views. Without it the
  // unticked icon could simply be the one from before.
  ASSERT_TRUE(waitUntil([&] { return shown.settled(u"checkAdvice"_s); }, 4000));
  EXPECT_EQ(shown.named(u"checkStepIcon"_s)->property("icon").toString(), u"sf:2.circle.fill"_s);
  // Still measured, but with a different result; an equal one would announce nothing and the step
  // would stay as it was.
  shown.check.enter(Phase::measured, measuredCheck());
  ASSERT_TRUE(waitUntil([&] {
    return shown.named(u"checkStepIcon"_s)->property("icon").toString() == u"sf:checkmark.circle.fill"_s;
  }, 4000));
  // While one set of buttons replaces the other, both can be visible for a moment, so the old one
  // must be gone and the new one fully in before the clicks.
  ASSERT_TRUE(waitUntil([&] { return shown.settled(u"openStudio"_s) && !shown.shows(u"skip"_s); }, 4000));
  shown.click(shown.named(u"listen"_s));
  EXPECT_EQ(shown.check.listened, 2) << "Listen again";
  shown.click(shown.named(u"openStudio"_s));
  // The first of the two came from skip.
  EXPECT_EQ(shown.window->property("finished").toInt(), 2) << "the same finish as skipping";
  shown.click(rows()[2]);
  ASSERT_TRUE(waitUntil([&] { return !shown.shows(u"checkResults"_s); }, 4000));
  EXPECT_FALSE(shown.shows(u"checkAdvice"_s)) << "another microphone clears the result";
}

TEST(SoundCheckWindowActions, TheInputMeterFollowsTheCapture) {
  CheckWindow shown;
  shown.check.set(microphones(), std::string("in"));
  shown.show(1180, 700);
  // Searched for inside the input level alone. The cast gives null for any other type, and the
  // ASSERT stops the test before the pointer is used.
  auto* bar = qobject_cast<MeterBar*>(allNamed(shown.named(u"inputLevel"_s), u"meterBar"_s).value(0));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->width(), 380);
  // A dash, not -60 dB: having no capture must look different from hearing silence.
  EXPECT_EQ(bar->reading(), u"\u2014"_s) << "no capture";
  shown.check.capture = AudioCore::CaptureState{};
  // Written straight into the fake without any signal, so the meter has to fetch the level by
  // itself. 0.5 is about -6.02 dB, nine tenths of the way from -60 to 0, which leaves a little
  // room above the 0.85 waited for.
  shown.check.capture->levels = {0.5f};
  ASSERT_TRUE(waitUntil([&] { return bar->shownLevel() > 0.85; }, 3000)) << "about −6 dB";
  EXPECT_EQ(bar->reading(), u"\u22126 dB"_s);
  EXPECT_EQ(allNamed(shown.named(u"inputLevel"_s), u"meterReading"_s).value(0)->property("text").toString(),
            u"\u22126 dB"_s);
  shown.check.capture->levels = {0.001f};
  ASSERT_TRUE(waitUntil([&] { return bar->shownLevel() < 0.05; }, 4000)) << "falls to −60 dB";
  // The number gets its own wait, as it may reach the floor later than the bar does.
  EXPECT_TRUE(waitUntil([&] { return bar->reading() == u"\u221260 dB"_s; }, 4000)) << bar->reading().toStdString();
  shown.check.capture.reset();
  EXPECT_TRUE(waitUntil([&] { return bar->reading() == u"\u2014"_s; }, 1000)) << "the capture let go";
}

TEST_P(SoundCheckWindow, NameRowsAndTheRehearsalCard) {
  const bool dark = GetParam();
  Theme::shared()->setDark(dark);
  // The card's texts are made in C++ and handed to the QML as plain strings, so the picture shows
  // what RehearsalCardLook really returns.
  const auto card = RehearsalCardLook::of({"Cold open", 1, 13056000, 142, "um", 7});
  for (const auto& [width, height] : {std::pair{1512, 982}, std::pair{1180, 700}}) {
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    engine.setInitialProperties({{u"width"_s, width},
                                 {u"height"_s, height},
                                 {u"cardTitle"_s, card.title},
                                 {u"cardDetail"_s, card.detail}});
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Record
Window {
    id: shown
    property string cardTitle
    property string cardDetail
    property var names: [{heard: "corvane", written: "Corvane"}, {heard: "mare and", written: "Maren"},
                         {heard: "a very long way of hearing the name", written: "Aðalsteinn Þórðarson-Kristjánsdóttir of the long name"}]
    property var removed: []
    visible: true
    color: Theme.colors.surface
    Column {
        x: 48; y: 40; width: 440; spacing: 8
        StyledText { textStyle: "textTitle2"; text: "Names" }
        Repeater {
            model: shown.names
            delegate: NameRow {
                required property var modelData
                required property int index
                width: 440
                heard: modelData.heard
                written: modelData.written
                onRemove: shown.removed = shown.removed.concat([index])
            }
        }
        Item { width: 1; height: 24 }
        RehearsalCard { width: 320; title: shown.cardTitle; detail: shown.cardDetail }
        Item { width: 1; height: 24 }
        MicRow { width: 440; name: "Scarlett Solo USB"; detail: "USB · 44.1 kHz"; selected: true }
        MicRow { width: 440; name: "Mixer"; detail: "" }
    }
})");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto rows = allNamed(window->contentItem(), u"nameRow"_s);
    ASSERT_EQ(rows.size(), 3);
    for (QQuickItem* row : rows) {
      QQuickItem* heard = allNamed(row, u"nameHeard"_s).value(0);
      QQuickItem* written = allNamed(row, u"nameWritten"_s).value(0);
      QQuickItem* remove = allNamed(row, u"nameRemove"_s).value(0);
      // The heard side is capped at 120 of the row's 440, which keeps space for the written name.
      // One line on each side means that long text is cut, not wrapped, so the rows keep an even
      // height.
      EXPECT_LE(heard->width(), 120);
      EXPECT_EQ(heard->property("lineCount").toInt(), 1);
      EXPECT_EQ(written->property("lineCount").toInt(), 1);
      // These x values are compared without mapping, so the check relies on the items sharing the
      // row's coordinates.
      EXPECT_LE(written->x() + written->width(), remove->x()) << "the written name stops before the control";
      EXPECT_NEAR(remove->x() + remove->width(), row->width(), 0.5);
    }
    EXPECT_TRUE(allNamed(rows[2], u"nameHeard"_s).value(0)->property("truncated").toBool()) << "a long heard side is cut";
    EXPECT_TRUE(allNamed(rows[2], u"nameWritten"_s).value(0)->property("truncated").toBool());
    QQuickItem* remove = allNamed(rows[1], u"nameRemove"_s).value(0);
    // Clicks near the control's corner rather than its centre, so the area that takes the click
    // has to reach that far.
    QTest::mouseClick(window, Qt::LeftButton, {}, remove->mapToScene({6, 6}).toPoint());
    // Just the index of the middle row, once: the handler belongs to the row clicked. The QML
    // notes the index and leaves names alone, so no row disappears.
    EXPECT_EQ(window->property("removed").toList(), QVariantList{1});
    const auto mics = allNamed(window->contentItem(), u"micRow"_s);
    ASSERT_EQ(mics.size(), 2);
    // The second microphone has no detail text. If its line collapsed, rows with and without a
    // detail would differ in height within one list.
    EXPECT_NEAR(mics[0]->height(), mics[1]->height(), 0.5) << "an empty detail keeps its line";
    WindowShot::shot(window, u"soundcheck-rows-"_s + (dark ? u"dark"_s : u"light"_s) + u'-' + QString::number(width) +
                                 u'x' + QString::number(height));
  }
  Theme::shared()->setDark(false);
}

// Runs both TEST_P tests twice, with false for light and true for dark. The look is part of each
// picture's name, so the second run doesn't overwrite the first.
INSTANTIATE_TEST_SUITE_P(LightAndDark, SoundCheckWindow, ::testing::Bool());
