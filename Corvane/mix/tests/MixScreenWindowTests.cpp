// The mix screen in a real window under Xvfb over an episode of two spoken voices and a music
// bed: the cards show what the model says (the loudness figures are the reading's, before and
// after), and the screen in each of its states: measuring, measured, tuning, a failed tuning,
// the processor list open, no music. Screenshots light and dark at 1512x982 and 1180x700 in
// $CORVANE_ARTIFACTS.
#include "ExportData.hpp"
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "MixFixture.hpp"
#include "MixWindow.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;
using Kind = MixData::Reading::Kind;

namespace {

// The first item of that name, or null when there is none, since QList::value gives a default for
// a missing index.
QQuickItem* named(QQuickItem* under, const QString& name) { return allNamed(under, name).value(0); }
// A missing item gives "(none)" instead of a null access, so the comparison fails with a readable
// text.
QString textOf(QQuickItem* under, const QString& name) {
  QQuickItem* item = named(under, name);
  return item ? item->property("text").toString() : u"(none)"_s;
}

// A window filled by the mix screen alone, bound to the test's model. The model outlives the
// window, so one model can be shown at several sizes in turn.
struct Shown : MixTesting::MixWindow {
  Shown(MixData& mix, QSize size) : MixWindow(mix, size, "MixScreen { anchors.fill: parent; mix: shown.model }") {}
};

using MixTesting::sizes;
using MixTesting::tagOf;

}  // namespace

// One model serves every theme and size, so the voices are processed and measured once and the
// later windows open on the finished reading.
TEST(MixScreenWindow, TheCardsShowTheReadingBeforeAndAfter) {
  MixTesting::MixEpisode fixture(2);
  MIX_SPOKEN_OR_SKIP(fixture);
  fixture.bed(StarterSound::sundayLoop, -1200);
  // Set before the episode is opened, because the model works on what open() is given.
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  MixData mix(fixture.open());
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    for (const QSize size : sizes) {
      Shown shown(mix, size);
      ASSERT_NE(shown.root, nullptr);
      // The measuring state can be caught only while the first measurement runs; windows opened
      // after it skip this picture.
      if (mix.reading().kind != Kind::measured)
        WindowShot::shot(shown.window, u"mix-screen-measuring-"_s + tagOf(dark, size));
      // The limit is long because Studio sound is made for both voices before the mix is measured.
      ASSERT_TRUE(QTest::qWaitFor([&] { return mix.reading().kind != Kind::measuring; }, 120000));
      ASSERT_EQ(mix.reading().kind, Kind::measured);
      QTest::qWait(300);
      // Sets the side outright, so the check does not depend on what an earlier pass or the
      // model's start left.
      mix.setAfter(true);
      const QString after = textOf(shown.root, u"loudnessNumber"_s);
      // The expected text comes from the model's number and the default locale, not from a fixed
      // figure, so the test holds whatever the voices measure and however the locale writes
      // numbers.
      EXPECT_EQ(after, ExportData::signedText(mix.reading().measured->after.integrated, QLocale()));
      EXPECT_EQ(textOf(shown.root, u"listenTitle"_s), u"After · Studio sound"_s);
      EXPECT_EQ(textOf(shown.root, u"musicNames"_s), u"Sunday loop"_s);
      // The three figures are told apart by their order: the peak comes first and the floor last.
      // A figure the model does not have is shown as a dash.
      const auto values = allNamed(shown.root, u"loudnessValue"_s);
      ASSERT_EQ(values.size(), 3);
      EXPECT_EQ(values[0]->property("text").toString(), mix.peakText().value_or(u"—"_s));
      EXPECT_EQ(values[2]->property("text").toString(), mix.floorText().value_or(u"—"_s));
      WindowShot::shot(shown.window, u"mix-screen-measured-"_s + tagOf(dark, size));

      // Before: the other reading of the same measurement, and the title says so.
      QTest::mouseClick(shown.window, Qt::LeftButton, {},
                        named(shown.root, u"beforeSide"_s)->mapToScene({10, 10}).toPoint());
      EXPECT_FALSE(mix.after());
      EXPECT_EQ(textOf(shown.root, u"listenTitle"_s), u"Before · as recorded"_s);
      EXPECT_EQ(textOf(shown.root, u"loudnessNumber"_s),
                ExportData::signedText(mix.reading().measured->before.integrated, QLocale()));
      // The two sides must really differ, or a switch that did nothing would pass the checks
      // above.
      EXPECT_NE(textOf(shown.root, u"loudnessNumber"_s), after);
      EXPECT_EQ(mix.reading().kind, Kind::measured) << "nothing measured again";
      WindowShot::shot(shown.window, u"mix-screen-before-"_s + tagOf(dark, size));
      // Back to the after side, so the processor list is pictured with the processed sound.
      mix.setAfter(true);

      mix.setAdvanced(true);
      QTest::qWait(600);
      WindowShot::shot(shown.window, u"mix-screen-processors-"_s + tagOf(dark, size));
      // Closed again because the model is shared: the next window would otherwise open with the
      // list already showing.
      mix.setAdvanced(false);
    }
  }
}

// Beside the Producer panel lying over the trailing 340 points at 1280 x 800, the bar and every
// card lie in what the panel leaves; the loudness goes under the other cards.
TEST(MixScreenWindow, TheStageLaysOutBesideTheProducerPanel) {
  // One voice track without takes is enough, as only the places of the cards are checked and no
  // reading is waited for.
  MixTesting::MixEpisode fixture(1);
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  MixData mix(fixture.open());
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    const QSize size(1280 - 220, 800 - 52);  // the page of a 1280 x 800 window beside the sidebar
    // Uses MixWindow directly because Shown has no way to pass the covered width.
    MixTesting::MixWindow shown(mix, size, "MixScreen { anchors.fill: parent; mix: shown.model; covered: 340 }");
    ASSERT_NE(shown.root, nullptr);
    QTest::qWait(400);
    // The page is 1280 - 220 = 1060 wide, so 720 points stay clear of the panel.
    const double clear = size.width() - 340;
    for (const QString& name : {u"tuneButton"_s, u"afterSide"_s, u"studioSoundSwitch"_s, u"studioSoundCard"_s,
                                u"loudnessCard"_s}) {
      QQuickItem* item = named(shown.root, name);
      ASSERT_NE(item, nullptr) << name.toStdString();
      // Compares the right edge in window coordinates, since each item's own x counts from its
      // parent. The half point allows for fractional layout.
      EXPECT_LE(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).right(), clear + 0.5)
          << name.toStdString();
    }
    // A larger y is further down, so the loudness card starts below the top of the Studio sound
    // card.
    EXPECT_GT(named(shown.root, u"loudnessCard"_s)->mapToScene({0, 0}).y(),
              named(shown.root, u"studioSoundCard"_s)->mapToScene({0, 0}).y());
    WindowShot::shot(shown.window, u"mix-screen-beside-panel-"_s + (dark ? u"dark"_s : u"light"_s));
  }
}

TEST(MixScreenWindow, TuningItsFailureAndAnEpisodeWithoutMusic) {
  MixTesting::MixEpisode fixture(2);
  fixture.silentTake(0);
  fixture.silentTake(1);
  // Atomic because the test sets it while the measuring work reads it on another thread. Declared
  // before the model, it also outlives the work that refers to it.
  std::atomic<bool> release = false;
  auto work = MixData::Work::studio();
  // Holds the tuning in its working state until the test releases it, then fails it. The working
  // screen can so be checked for as long as needed, without real audio.
  work.voices = [&](auto&&...) -> std::expected<std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>,
                                                StudioAudio::ExportError> {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::unexpected(StudioAudio::ExportError::unreadableSource());
  };
  MixData mix(fixture.open(), {}, work);
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    for (const QSize size : sizes) {
      Shown shown(mix, size);
      ASSERT_NE(shown.root, nullptr);
      // The card is still in the tree, just hidden: the episode has a music track but no clip on
      // it.
      EXPECT_FALSE(named(shown.root, u"musicCard"_s)->isVisible()) << "no music, no card";
      // Has to be closed before the click, as the pass before left it open and the tuning could
      // fail before its working state is seen.
      release = false;
      QTest::mouseClick(shown.window, Qt::LeftButton, {}, named(shown.root, u"tuneButton"_s)->mapToScene({10, 10}).toPoint());
      EXPECT_EQ(mix.tuning(), MixData::Tuning::working);
      // The disabled button keeps a second tuning from being started over the running one.
      EXPECT_FALSE(named(shown.root, u"tuneButton"_s)->isEnabled());
      QTest::qWait(400);
      EXPECT_EQ(textOf(shown.root, u"mixBannerText"_s), u"Measuring 1 minute and setting each processor…"_s)
          << "one second of takes, rounded up";
      WindowShot::shot(shown.window, u"mix-screen-tuning-"_s + tagOf(dark, size));
      release = true;
      ASSERT_TRUE(QTest::qWaitFor([&] { return mix.tuning() == MixData::Tuning::failed; }, 5000));
      QTest::qWait(400);
      EXPECT_TRUE(named(shown.root, u"tuneButton"_s)->isEnabled()) << "it can be tried again";
      EXPECT_EQ(textOf(shown.root, u"mixBannerText"_s),
                u"I couldn't finish measuring the sound, so nothing was changed."_s);
      WindowShot::shot(shown.window, u"mix-screen-tuning-failed-"_s + tagOf(dark, size));
      // Try again brings the working line back.
      release = false;
      QTest::mouseClick(shown.window, Qt::LeftButton, {}, named(shown.root, u"tryAgain"_s)->mapToScene({10, 10}).toPoint());
      EXPECT_EQ(mix.tuning(), MixData::Tuning::working);
      release = true;
      // Waits for the second failure too, so no work is left in its loop when the next window
      // closes the gate again or the model goes.
      ASSERT_TRUE(QTest::qWaitFor([&] { return mix.tuning() == MixData::Tuning::failed; }, 5000));
    }
  }
}
