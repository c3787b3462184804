// The processor list in a real window under Xvfb: closed it shows its header alone; a click
// opens the eight rows with their values, a click on a row's switch makes one Studio sound step,
// and a click on the header closes it again. Screenshots light and dark at two window sizes in
// $CORVANE_ARTIFACTS.
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "MixFixture.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Links the two QML modules into the program as static plugins, so that the imports of
// Corvane.Design and Corvane.Mix in the test's QML can be resolved.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MixPlugin)

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;

namespace {

// allNamed() also returns hidden items, so it cannot tell a closed list from an open one.
// isVisible() is false when any ancestor is hidden, which makes this the check for what is really
// shown.
QList<QQuickItem*> allShownNamed(QQuickItem* under, const QString& name) {
  QList<QQuickItem*> shown;
  for (QQuickItem* item : allNamed(under, name))
    if (item->isVisible()) shown << item;
  return shown;
}

// Mouse events take window coordinates, so the item's centre is mapped to the scene. Ask for it
// just before each click, because opening or closing the list can move items.
QPoint middle(QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint(); }

struct Size {
  int width;
  int height;
};

}  // namespace

// Repeats the whole sequence for both themes and three window sizes, six runs, each with its own
// episode, model and engine so that no undo step or open state carries over.
TEST(ProcessorListWindow, OpensShowsTheRowsSwitchesAStepAndCloses) {
  for (const bool dark : {false, true}) {
    for (const Size size : {Size{1512, 982}, Size{1280, 800}, Size{1180, 700}}) {
      // The theme object is shared by all runs, so it is set before anything is loaded.
      Theme::shared()->setDark(dark);
      MixTesting::MixEpisode fixture(1);
      fixture.silentTake(0);
      MixData mix(fixture.open());
      // Declared after the model so that it is destroyed first; the QML never outlives the object
      // it is bound to.
      QQmlApplicationEngine engine;
      engine.addImportPath(u"qrc:/"_s);
      Icons::install(&engine);
      // Has to come before loadData(), which applies these properties while creating the window.
      engine.setInitialProperties(
          {{u"model"_s, QVariant::fromValue<QObject*>(&mix)}, {u"width"_s, size.width}, {u"height"_s, size.height}});
      engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Mix
Window {
    id: shown
    property QtObject model
    visible: true
    color: Theme.colors.bg
    Flickable {
        anchors.fill: parent
        contentHeight: list.height + 44
        ProcessorList { id: list; x: 24; y: 22; width: shown.width - 48 - 268; mix: shown.model }
    }
})");
      ASSERT_FALSE(engine.rootObjects().isEmpty());
      auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      QQuickItem* root = window->contentItem();
      const QString tag = (dark ? u"dark-"_s : u"light-"_s) + QString::number(size.width) + u"x"_s +
                          QString::number(size.height);
      EXPECT_TRUE(allShownNamed(root, u"processorRow"_s).isEmpty());
      WindowShot::shot(window, u"processor-list-closed-"_s + tag);

      // value(0) gives a null pointer for an empty list, so a missing header fails the next check
      // instead of an index access.
      QQuickItem* header = allNamed(root, u"advancedHeader"_s).value(0);
      ASSERT_NE(header, nullptr);
      QTest::mouseClick(window, Qt::LeftButton, {}, middle(header));
      EXPECT_TRUE(mix.advanced());
      ASSERT_TRUE(QTest::qWaitFor([&] { return allShownNamed(root, u"processorRow"_s).size() == 8; }, 5000));
      QTest::qWait(600);  // the staggered entrance
      // These items are kept and read again after the switch is clicked, so the new value has to
      // arrive in the existing rows.
      const auto values = allNamed(root, u"moduleValue"_s);
      ASSERT_EQ(values.size(), 8);
      EXPECT_EQ(values[0]->property("text").toString(), u"−18 dB"_s);
      EXPECT_EQ(values[7]->property("text").toString(), u"−16 LUFS"_s);
      // What each processor does is read whole: nothing cut off or elided.
      const auto details = allNamed(root, u"moduleDetail"_s);
      ASSERT_EQ(details.size(), 8);
      for (QQuickItem* detail : details) {
        EXPECT_FALSE(detail->property("truncated").toBool()) << detail->property("text").toString().toStdString();
        // Half a pixel is allowed for fractional text widths.
        EXPECT_LE(detail->property("contentWidth").toReal(), detail->width() + 0.5)
            << detail->property("text").toString().toStdString();
      }
      WindowShot::shot(window, u"processor-list-open-"_s + tag);

      // The room switch: one step, and its row says so.
      const auto switches = allNamed(root, u"moduleSwitch"_s);
      ASSERT_EQ(switches.size(), 8);
      // Index 1 is the room row. It is off at first, so this click turns it on and its value goes
      // from "Off" to "−5 dB".
      QTest::mouseClick(window, Qt::LeftButton, {}, middle(switches[1]));
      ASSERT_TRUE(mix.episode()->episode().sound);
      EXPECT_TRUE(mix.episode()->episode().sound->room.on);
      EXPECT_EQ(mix.episode()->undoTitle(), u"Undo Studio Sound"_s);
      ASSERT_TRUE(QTest::qWaitFor([&] { return values[1]->property("text").toString() == u"−5 dB"_s; }, 2000));
      EXPECT_EQ(allNamed(root, u"moduleValue"_s).size(), 8) << "the rows keep their identity";
      // Switches the room off again as a second step. One undo must leave another to take back,
      // which shows that the two clicks were not merged.
      QTest::mouseClick(window, Qt::LeftButton, {}, middle(switches[1]));
      mix.episode()->undo();
      EXPECT_TRUE(mix.episode()->canUndo()) << "two steps";

      QTest::mouseClick(window, Qt::LeftButton, {}, middle(header));
      // The model changes at once, but the rows may take time to disappear, hence the wait that
      // follows.
      EXPECT_FALSE(mix.advanced());
      ASSERT_TRUE(QTest::qWaitFor([&] { return allShownNamed(root, u"processorRow"_s).isEmpty(); }, 5000));
      EXPECT_TRUE(header->isVisible()) << "the header stays";
      WindowShot::shot(window, u"processor-list-closed-again-"_s + tag);
    }
  }
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Must be set before the first QQuickWindow is created; it has no effect on the scene graph
  // afterwards.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
