// The Studio sound card on the mix screen and the edit bar's switch in real windows under Xvfb,
// against the fake rebuild service: Studio sound on, the strength dragged and committed once, a
// rebuild confirmed and run to its word check, "Listen" and "Rebuilt · undo"; the switch's check
// box and slider. Screenshots light and dark at 1512x982 and 1180x700 of each rebuild phase and
// of the word check with and without spots, in $CORVANE_ARTIFACTS.
#include "Events.hpp"
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "MixWindow.hpp"
#include "RebuildFake.hpp"
#include "Theme.hpp"
#include "Transfer.hpp"
#include "WindowShot.hpp"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;
using MixTesting::sizes;
using MixTesting::tagOf;
using Phase = MixData::RebuildPhase::Kind;

namespace {

// Takes the first visible match, since several items may carry one name. QQuickItem counts an item
// under a hidden parent as not visible, so null means nothing of that name is on show; the tests
// use this to check absence too.
QQuickItem* shownNamed(QQuickItem* under, const QString& name) {
  for (QQuickItem* item : allNamed(under, name))
    if (item->isVisible()) return item;
  return nullptr;
}

// Clicks the centre of the item, mapped to window coordinates. ASSERT_NE returns from this helper
// only: after a null item the calling test goes on, so the checks following each click must catch
// what the click failed to change.
void click(QQuickWindow* window, QQuickItem* item) {
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
}

struct StudioSoundWindow : ::testing::Test {
  MixTesting::RebuildStudio studio;
  // A skip or a failed assertion here keeps the test body from running. The missing tools are
  // checked first, so that a machine without them reports a skip and not a failure.
  void SetUp() override {
    if (studio.toolsMissing) GTEST_SKIP() << "espeak-ng, sox or python3 is missing";
    ASSERT_TRUE(studio.ready()) << studio.notReady;
    Transfer::allowLoopbackHttp(true);
  }
  // GoogleTest runs this even after a skipped or failed SetUp, so loopback HTTP does not stay
  // allowed for later tests in the same process.
  void TearDown() override { Transfer::allowLoopbackHttp(false); }
};

// Walks one episode through the whole life of a rebuild, once for each theme and window size. The
// steps build on each other: the switch creates the sound settings that the drag changes, and the
// finished rebuild is what the word check, the listening and the undo work on.
TEST_F(StudioSoundWindow, TheCardRunsARebuildToItsWordCheckAndUndoesIt) {
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    for (const QSize size : sizes) {
      const QString tag = tagOf(dark, size);
      // The fixture lives through all passes, and each pass ends with uploads answered by 403; the
      // service is reset so that the next upload can succeed.
      studio.service->reset();
      // The working phase has to outlast the 200 ms pause before its picture, so the fake must not
      // finish at once.
      studio.service->control({{u"getsToDone"_s, 40}, {u"hold"_s, 0.05}});
      // Cleared before the episode is opened, so that the card starts switched off in each pass.
      studio.fixture.episode.sound.reset();
      auto open = studio.open();
      MixData::Work work = studio.work();
      work.poll = std::chrono::milliseconds(20);
      work.polls = 200;
      MixData mix(open, {}, work);
      MixTesting::MixWindow shown(mix, size, "MixScreen { anchors.fill: parent; mix: shown.model }");
      ASSERT_NE(shown.root, nullptr);
      QTest::qWait(400);
      EXPECT_EQ(shownNamed(shown.root, u"strengthRow"_s), nullptr) << "off: no strength";
      WindowShot::shot(shown.window, u"studio-sound-off-"_s + tag);

      click(shown.window, shownNamed(shown.root, u"studioSoundSwitch"_s));
      // Sound is an optional, and the lines below dereference it; an ASSERT ends the test here if
      // the click did not create it.
      ASSERT_TRUE(open->episode().sound && open->episode().sound->on);
      EXPECT_EQ(open->undoTitle().value_or(QString()), u"Undo Studio Sound"_s);
      QTest::qWait(300);

      // Dragging the strength changes only the number; the episode changes once, at the end.
      QQuickItem* slider = shownNamed(shown.root, u"strengthSlider"_s);
      ASSERT_NE(slider, nullptr);
      // The drag runs leftwards from 70 % to 30 % of the width, so the strength must fall: on a
      // slider 200 wide, from x = 140 to x = 60 before mapping to the window.
      const QPoint from = slider->mapToScene({slider->width() * 0.7, slider->height() / 2}).toPoint();
      const QPoint to = slider->mapToScene({slider->width() * 0.3, slider->height() / 2}).toPoint();
      const auto strengthBefore = open->episode().sound->strength;
      QTest::mousePress(shown.window, Qt::LeftButton, {}, from);
      // Multiplying before dividing makes the last step land exactly on the end point. With a
      // distance of -83, a rounded step of -10 taken eight times would stop 3 pixels short.
      for (int i = 1; i <= 8; ++i) QTest::mouseMove(shown.window, from + (to - from) * i / 8, 10);
      EXPECT_EQ(open->episode().sound->strength, strengthBefore) << "nothing stored while dragging";
      EXPECT_TRUE(mix.heldStrength());
      QTest::mouseRelease(shown.window, Qt::LeftButton, {}, to);
      EXPECT_FALSE(mix.heldStrength());
      EXPECT_LT(open->episode().sound->strength, strengthBefore);
      WindowShot::shot(shown.window, u"studio-sound-on-"_s + tag);

      click(shown.window, shownNamed(shown.root, u"rebuildButton"_s));
      // The first button only asks for confirmation; the upload begins with the second click, on
      // rebuildStart.
      EXPECT_EQ(mix.rebuildPhase().kind, Phase::confirm);
      QTest::qWait(300);
      WindowShot::shot(shown.window, u"studio-sound-confirm-"_s + tag);
      click(shown.window, shownNamed(shown.root, u"rebuildStart"_s));
      EXPECT_EQ(mix.rebuildPhase().kind, Phase::uploading) << mix.rebuildPhase().message.toStdString();
      WindowShot::shot(shown.window, u"studio-sound-uploading-"_s + tag);
      // qWaitFor keeps the event loop running while it waits, which the transfer and the window
      // need. Working is awaited before idle, so that the later wait sees the end of this run.
      ASSERT_TRUE(QTest::qWaitFor([&] { return mix.rebuildPhase().kind == Phase::working; }, 30000));
      QTest::qWait(200);
      WindowShot::shot(shown.window, u"studio-sound-working-"_s + tag);
      ASSERT_TRUE(QTest::qWaitFor([&] { return mix.rebuildPhase().kind == Phase::idle; }, 60000));
      // Idle alone does not prove success; the result must also be stored in the episode. A failed
      // run stays out of idle and shows up as a timeout above.
      ASSERT_TRUE(open->episode().sound->rebuild);
      QTest::qWait(400);
      QQuickItem* title = shownNamed(shown.root, u"wordCheckTitle"_s);
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->property("text").toString(), u"1 spots keep your original recording"_s);
      EXPECT_NE(shownNamed(shown.root, u"listenGuarded"_s), nullptr);
      WindowShot::shot(shown.window, u"studio-sound-word-check-spots-"_s + tag);

      click(shown.window, shownNamed(shown.root, u"listenGuarded"_s));
      EXPECT_TRUE(open->player()->isPlaying());
      // Playback is stopped so that it does not run on under the remaining steps.
      open->player()->pause();

      click(shown.window, shownNamed(shown.root, u"rebuiltUndo"_s));
      EXPECT_FALSE(open->episode().sound->rebuild);
      EXPECT_NE(shownNamed(shown.root, u"rebuildButton"_s), nullptr);

      // A rebuild with every word kept, then one that fails.
      open->setSound([](VezuveVor::StudioSound& sound) {
        // An empty rebuild is written straight into the episode instead of running the service
        // again: without spots the title changes and the Listen button goes away.
        sound.rebuild = VezuveVor::StudioSound::Rebuild{{}, {}};
      });
      QTest::qWait(300);
      EXPECT_EQ(shownNamed(shown.root, u"wordCheckTitle"_s)->property("text").toString(), u"Every word is still yours"_s);
      EXPECT_EQ(shownNamed(shown.root, u"listenGuarded"_s), nullptr);
      WindowShot::shot(shown.window, u"studio-sound-word-check-clean-"_s + tag);
      open->setSound([](VezuveVor::StudioSound& sound) { sound.rebuild.reset(); });
      studio.service->control({{u"upload"_s, 403}});
      // Called directly, without the confirm step, which was covered above. The stored rebuild was
      // removed first, so the card shows the failure and not a word check.
      mix.startRebuild();
      ASSERT_TRUE(QTest::qWaitFor([&] { return mix.rebuildPhase().kind == Phase::failed; }, 30000));
      QTest::qWait(300);
      EXPECT_NE(shownNamed(shown.root, u"rebuildFailed"_s), nullptr);
      WindowShot::shot(shown.window, u"studio-sound-failed-"_s + tag);
    }
  }
}

// Shows the switch alone in a small window, so only the theme varies. Switching it on gives a
// strength of 70, the value that the drag and the undo are measured against.
TEST_F(StudioSoundWindow, TheEditBarsSwitchTurnsItOnAndCommitsTheStrengthOnce) {
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    studio.fixture.episode.sound.reset();
    auto open = studio.open();
    MixData mix(open, {}, studio.work());
    MixTesting::MixWindow shown(mix, {420, 80}, "StudioSoundSwitch { x: 20; y: 26; mix: shown.model }");
    ASSERT_NE(shown.root, nullptr);
    QTest::qWait(300);
    EXPECT_EQ(shownNamed(shown.root, u"studioSoundStrength"_s), nullptr);
    WindowShot::shot(shown.window, u"studio-sound-switch-off-"_s + (dark ? u"dark"_s : u"light"_s));
    click(shown.window, shownNamed(shown.root, u"studioSoundCheck"_s));
    ASSERT_TRUE(open->episode().sound && open->episode().sound->on);
    QTest::qWait(300);
    QQuickItem* slider = shownNamed(shown.root, u"studioSoundStrength"_s);
    ASSERT_NE(slider, nullptr);
    const QPoint from = slider->mapToScene({slider->width() * 0.7, slider->height() / 2}).toPoint();
    // This drag goes right, from 70 % to 95 % of the width, so the stored strength must end above
    // 70.
    const QPoint to = slider->mapToScene({slider->width() * 0.95, slider->height() / 2}).toPoint();
    QTest::mousePress(shown.window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(shown.window, from + (to - from) * i / 6, 10);
    EXPECT_EQ(open->episode().sound->strength, 70) << "nothing stored while dragging";
    QTest::mouseRelease(shown.window, Qt::LeftButton, {}, to);
    EXPECT_GT(open->episode().sound->strength, 70);
    const QString number = shownNamed(shown.root, u"studioSoundNumber"_s)->property("text").toString();
    EXPECT_EQ(number, QString::number(open->episode().sound->strength) + u"%"_s);
    WindowShot::shot(shown.window, u"studio-sound-switch-on-"_s + (dark ? u"dark"_s : u"light"_s));
    // A single undo must return to 70. Had the mouse moves been stored one by one, it would stop
    // at a value from the middle of the drag.
    open->undo();
    EXPECT_EQ(open->episode().sound->strength, 70) << "one step for the drag";
  }
}

}  // namespace
