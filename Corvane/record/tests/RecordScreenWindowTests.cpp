// The record screen in a real window under Xvfb over a record model on a fake machine of 1, 3
// and 8 sources: the meters follow a changing level, the lane's wave scrolls, the add panel lists
// the microphones, a four-input interface's inputs and a program, and its rows go off at eight
// sources and while recording; a source's menu moves and removes it. Screenshots light and dark
// at 1512x982 and 1180x700 in $CORVANE_ARTIFACTS.
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "LiveWave.hpp"
#include "MeterBar.hpp"
#include "RecordTesting.hpp"
#include "RecordTexts.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The modules are linked in statically; naming their plugins here keeps the linker from dropping
// them, so that the imports in the QML text that show() loads can be resolved.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Plan_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordPlugin)

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;

namespace {

// Collects the items of type T, or derived from it, from the given item downwards, which itself
// counts and must not be null. Hidden items are found too.
template <class T>
QList<T*> all(QQuickItem* under) {
  // Taking from the front and adding children at the back makes this a breadth-first walk:
  // shallower items come first, and siblings keep their child order. The tests' front() and back()
  // depend on that order.
  QList<T*> found;
  QList<QQuickItem*> queue{under};
  while (!queue.isEmpty()) {
    QQuickItem* item = queue.takeFirst();
    if (auto* wanted = qobject_cast<T*>(item)) found << wanted;
    queue << item->childItems();
  }
  return found;
}

// The accessible names of the shown add-panel rows.
QStringList rowNames(QQuickItem* under) {
  QStringList names;
  // A type written in QML gets a generated class name that begins with its own name and goes on
  // with a suffix, so the prefix is compared and not the whole. A disabled row gets " (off)" after
  // its name, which lets one list of strings check names and state together.
  for (QQuickItem* item : ItemTree::allNamed(under, QString()))
    if (QString(item->metaObject()->className()).startsWith(u"SourceChoiceRow"_s) && item->isVisible())
      names << QString(item->property("name").toString() + (item->isEnabled() ? u""_s : u" (off)"_s));
  return names;
}

// The fixture for a record screen in a window. A test changes the machine first if it needs to,
// then calls show(), which fills the machine, opens the episode, builds the model and loads the
// QML around it, in that order.
struct Window : Studio {
  // The engine goes first, so no view outlives the model.
  std::unique_ptr<RecordData> record;
  // Members are destroyed in reverse order of declaration, so it has to stay declared after record
  // to be gone before it.
  QQmlApplicationEngine engine;
  // Not owned here: it is a root object of the engine and goes with it. Null until show() has
  // loaded the QML.
  QQuickWindow* window = nullptr;

  // Meant for one call per fixture: a second load would append another root object while front()
  // still gave the first window. The tests that loop therefore take a new Fresh<Window> in each
  // round.
  void show(int sources, int width = 1512, int height = 982) {
    machine->devices.clear();
    machine->remembered.clear();
    AudioCore::AudioDevice desk;
    desk.uid = "desk";
    desk.name = "Desk mic";
    desk.inputChannels = 1;
    desk.isBuiltIn = true;
    desk.isDefaultInput = true;
    // Each device starts as a copy of the one before, so whatever must differ has to be reset: the
    // built-in and default flags go here, and the Scarlett then inherits their absence along with
    // the USB connection.
    AudioCore::AudioDevice usb = desk;
    usb.uid = "usb";
    usb.name = "Yeti";
    usb.isBuiltIn = false;
    usb.isDefaultInput = false;
    usb.connection = AudioCore::AudioDevice::Connection::usb;
    AudioCore::AudioDevice scarlett = usb;
    scarlett.uid = "scarlett";
    scarlett.name = "Scarlett 4i4";
    scarlett.inputChannels = 4;
    machine->devices = {desk, usb, scarlett};
    machine->apps = {{RecordSource::App{{"org.mozilla.firefox"}}, "Firefox", SourceChoices::Detail::playing}};
    // The first entry is never read, since source 0 gets no name. Eight entries make 8 the largest
    // number of sources that show() can take.
    const char* names[] = {"", "Maren", "Jo", "Ada", "Bo", "Cem", "Dee", "Eli"};
    for (int i = 0; i < sources; ++i) {
      const bool mic = i == 0;
      // Source 0 is the desk microphone and the rest are lines of the Scarlett, whose four
      // channels repeat: with 3 sources channels 0 and 1 are taken, with 8 the source at index 5
      // is back on channel 0.
      machine->remembered.push_back({QUuid::createUuid(), i == 0 ? std::nullopt : std::optional<std::string>(names[i]),
                                     RecordSource::Device{mic ? "desk" : "scarlett", mic ? 0 : (i - 1) % 4, !mic},
                                     mic ? "Desk mic" : "Scarlett 4i4"});
    }
    // One level for each source. 0.3 is 20·log10(0.3), about -10.5 dB.
    machine->rig->state.levels.assign(std::size_t(sources), 0.3f);
    // The first part has points and the second only a script, so that going from p1 to p2 brings
    // up the other prompter.
    auto plan = part("p1", {"Say hello and name the show", "Why we record at night", "What comes next"});
    plan.title = "Welcome";
    open(withPlan({plan, part("p2", {}, "We start in the kitchen.\nThe kettle is on.")}));
    record = model();
    // The import path and the icons have to be in place before loadData(), which creates the
    // objects at once.
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    // record is a required property, so it must be given at creation; set after loading it would
    // be too late and no root object would be made. The view gets a plain pointer, and the model
    // stays with the fixture.
    engine.setInitialProperties({{u"record"_s, QVariant::fromValue(record.get())}, {u"width"_s, width}, {u"height"_s, height}});
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Record
Window {
    id: shown
    required property RecordData record
    visible: true
    color: Theme.colors.surface
    RecordScreen { anchors.fill: parent; record: shown.record }
})");
    // The list is empty when the QML text failed to compile or its root could not be created.
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
};

}  // namespace

TEST_F(Window, MetersFollowTheLevelAndTheWaveScrolls) {
  for (const int sources : {1, 3, 8}) {
    Fresh<Window> fresh;
    fresh.show(sources);
    const auto meters = all<MeterBar>(fresh.window->contentItem());
    ASSERT_EQ(meters.size(), sources);
    // The expected meter width shrinks with the number of sources: 250 for one or two, 92 for
    // three and 56 for the eight of the last round.
    const qreal width = sources <= 2 ? 250 : sources == 3 ? 92 : 56;
    for (auto* meter : meters) EXPECT_EQ(meter->width(), width) << sources;
    ASSERT_TRUE(waitUntil([&] { return meters.back()->shownLevel() > 0.7; }, 20000)) << "about -10 dB: " << sources;
    // 0.001 is 20·log10(0.001) = -60 dB, the figure that the held reading must come down to below.
    fresh.machine->rig->state.levels.assign(std::size_t(sources), 0.001f);
    ASSERT_TRUE(waitUntil([&] { return meters.back()->shownLevel() < 0.2; }, 20000)) << "falls to -60 dB";
    // The reading is written with the minus sign U+2212; an ASCII hyphen in the expected text
    // would never match.
    EXPECT_TRUE(waitUntil([&] { return meters.front()->reading() == u"\u221260 dB"_s; }, 20000))
        << "the held peak falls too: " << meters.front()->reading().toStdString();
    const auto waves = all<LiveWave>(fresh.window->contentItem());
    ASSERT_EQ(waves.size(), 1) << "the lane under the prompter";
    // The wave may have drawn many frames while the meters were waited for, so new frames are
    // counted from here.
    const int drawn = waves.front()->drawn();
    EXPECT_TRUE(waitUntil([&] { return waves.front()->drawn() > drawn + 5; }, 30000))
        << "the wave draws frame by frame: " << waves.front()->drawn() - drawn << " new frames";
    if (sources == 1) {
      // A show of two with only the desk microphone here: the deck says they will share it.
      fresh.record->setPeople(StudioSetup::People::cohost);
      // The desk microphone is the first device in show(), so this keeps just that one. The people
      // and the devices are both changed before the refresh, which fits the sources to them.
      fresh.machine->devices.resize(1);
      fresh.record->refreshDevices();
      QQuickItem* shared = nullptr;
      // The item is looked up again on each try, as it may not exist yet; value(0) gives null for
      // an empty list. The pointer lives outside the lambda so that the checks below can use what
      // the last try found.
      ASSERT_TRUE(waitUntil([&] {
        shared = ItemTree::allNamed(fresh.window->contentItem(), u"sharedInput"_s).value(0);
        return shared && shared->isVisible();
      }, 5000));
      EXPECT_EQ(shared->property("text").toString(), RecordTexts::sharedWithCohost);
      QQuickItem* deck = ItemTree::allNamed(fresh.window->contentItem(), u"recordDeck"_s).value(0);
      ASSERT_TRUE(deck);
      // The note and the deck can have different parents, so both rectangles are mapped to the
      // scene before their edges are compared.
      const QRectF note = shared->mapRectToScene(shared->boundingRect());
      EXPECT_LE(note.right(), deck->mapRectToScene(deck->boundingRect()).right()) << "within the deck";
      QTest::qWait(300);
      WindowShot::shot(fresh.window, u"record-shared-input-1512x982"_s);
    }
    fresh.record->disappear();
  }
}

TEST_F(Window, ThePanelTheMenuAndScreenshots) {
  for (const bool dark : {false, true}) {
    for (const auto& [width, height] : {std::pair{1512, 982}, std::pair{1180, 700}}) {
      // The theme is one object shared by the whole process, so it is set before the window is
      // built, and the end of the test puts it back to light for the tests that follow.
      Theme::shared()->setDark(dark);
      Fresh<Window> fresh;
      fresh.show(3, width, height);
      const QString size = QString::number(width) + u'x' + QString::number(height);
      const QString look = dark ? u"dark"_s : u"light"_s;
      fresh.record->toggleAdding();
      QTest::qWait(600);
      // Rows count inputs from one while channels count from zero: channels 0 and 1 are in use, so
      // 2 and 3 appear as inputs 3 and 4. The missing " (off)" also shows that these rows can be
      // chosen.
      EXPECT_EQ(rowNames(fresh.window->contentItem()),
                (QStringList{u"Yeti"_s, u"Scarlett 4i4 · input 3"_s, u"Scarlett 4i4 · input 4"_s, u"Firefox"_s}))
          << "the desk mic and inputs 1 and 2 are in use";
      WindowShot::shot(fresh.window, u"record-adding-three-"_s + look + u'-' + size);
      fresh.record->toggleAdding();

      finished(fresh.record->start());
      ASSERT_TRUE(fresh.record->isRecording());
      fresh.record->dropMarker();
      // The marker is dropped first and the take then runs on for over a second, so the picture
      // has both a marker and some recorded time in it.
      QTest::qWait(1200);
      WindowShot::shot(fresh.window, u"record-recording-three-"_s + look + u'-' + size);
      finished(fresh.record->stop());
      fresh.record->disappear();
    }
  }
  Theme::shared()->setDark(false);
}

TEST_F(Window, RowsGoOffAtEightAndTheMenuMovesAndRemoves) {
  Fresh<Window> fresh;
  fresh.show(8);
  // Eight: the panel can only be closed; opened from before, every row is off.
  EXPECT_FALSE(fresh.record->canToggleAdding());
  // The panel cannot be opened at eight, so one source has to go first.
  fresh.record->removeSource(fresh.record->sourceRows().back().toMap().value(u"id"_s).toString());
  fresh.record->toggleAdding();
  fresh.record->addChoice(0, 0);
  fresh.record->toggleAdding();
  QTest::qWait(300);
  for (const QString& row : rowNames(fresh.window->contentItem())) EXPECT_TRUE(row.endsWith(u" (off)"_s)) << row.toStdString();

  // A source's menu from its button in the window: move the first source, then remove it.
  fresh.record->toggleAdding();
  // The rows are read again for the second removal, because the last row is then a different
  // source.
  fresh.record->removeSource(fresh.record->sourceRows().back().toMap().value(u"id"_s).toString());
  fresh.record->removeSource(fresh.record->sourceRows().back().toMap().value(u"id"_s).toString());
  // Opens the first source's menu and returns its entries that have a text, so separators drop
  // out. Without a menu the list is empty.
  const auto menuItems = [&] {
    QQuickItem* button = ItemTree::allNamed(fresh.window->contentItem(), u"sourceButton"_s).front();
    QMetaObject::invokeMethod(button, "openMenu");
    QTest::qWait(300);
    QObject* menu = nullptr;
    // A Qt Quick menu is a QObject and not an item, so it is among the button's children() and not
    // its childItems().
    for (QObject* child : button->children())
      if (QString(child->metaObject()->className()).contains(u"Menu"_s)) menu = child;
    // Guarded pointers, because the menu may delete its entries once a choice changes the sources;
    // a deleted entry then reads as null.
    QList<QPointer<QQuickItem>> items;
    for (int i = 0; menu && i < menu->property("count").toInt(); ++i) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
      if (item && !item->property("text").toString().isEmpty()) items << item;
    }
    return items;
  };
  auto items = menuItems();
  // The source's own input, one other input to move to and the removal at the end are the fewest
  // entries that the checks below can work with.
  ASSERT_GE(items.size(), 3);
  EXPECT_EQ(items.front()->property("text").toString().toStdString(), "Desk mic") << "its own input, checked";
  EXPECT_TRUE(items.front()->property("checked").toBool());
  EXPECT_FALSE(items[1]->property("checked").toBool());
  EXPECT_EQ(items.back()->property("text").toString().toStdString(), "Remove this source");
  // The text is copied before the entry is triggered, since the entry may not outlive the change
  // it causes.
  const QString to = items[1]->property("text").toString();
  QMetaObject::invokeMethod(items[1], "triggered");
  QTest::qWait(300);
  EXPECT_TRUE(fresh.record->sourceRows().front().toMap().value(u"whereFrom"_s).toString().startsWith(to))
      << to.toStdString();
  const int before = fresh.record->sourceCount();
  // The move has changed the source, so the menu is opened and read anew instead of using the old
  // entries.
  items = menuItems();
  ASSERT_FALSE(items.isEmpty());
  QMetaObject::invokeMethod(items.back(), "triggered");
  QTest::qWait(300);
  EXPECT_EQ(fresh.record->sourceCount(), before - 1);
  fresh.record->disappear();
}

TEST_F(Window, TheKeysRecordMarkAndMoveThePrompters) {
  Fresh<Window> fresh;
  fresh.show(1);
  // Finds the prompter afresh on each call, since another part brings another prompter, and gives
  // null when there is none of that name.
  const auto prompter = [&](const char* name) {
    const auto found = ItemTree::allNamed(fresh.window->contentItem(), QString::fromLatin1(name));
    return found.isEmpty() ? nullptr : found.front();
  };
  ASSERT_NE(prompter("promptPoints"), nullptr);
  EXPECT_EQ(prompter("promptPoints")->property("current").toInt(), 0);
  QTest::keyClick(fresh.window, Qt::Key_Space);
  EXPECT_TRUE(waitUntil([&] { return prompter("promptPoints")->property("current").toInt() == 1; }, 2000))
      << "Space ticks the point";

  QTest::keyClick(fresh.window, Qt::Key_R, Qt::ControlModifier);
  // Nothing is expected to happen, so there is no condition to wait for; the fixed wait gives a
  // wrongly accepted key time to start a take.
  QTest::qWait(200);
  EXPECT_FALSE(fresh.record->isRecording()) << "R with a modifier is passed on";
  QTest::keyClick(fresh.window, Qt::Key_M);
  EXPECT_EQ(fresh.record->markerCount(), 0) << "M outside a take drops nothing";
  QTest::keyClick(fresh.window, Qt::Key_R);
  // The take does not start within the key press itself. M before this point would drop nothing,
  // so the marker keys have to wait for it.
  ASSERT_TRUE(waitUntil([&] { return fresh.record->isRecording(); }, 3000));
  QTest::keyClick(fresh.window, Qt::Key_M);
  QTest::keyClick(fresh.window, Qt::Key_M, Qt::ShiftModifier);
  EXPECT_EQ(fresh.record->markerCount(), 1) << "M drops one marker; with Shift it is passed on";
  QTest::keyClick(fresh.window, Qt::Key_R);
  ASSERT_TRUE(waitUntil([&] { return fresh.record->paused(); }, 3000)) << "R pauses the take";

  // The script part: Space moves the line being read.
  finished(fresh.record->go(EntityID{"p2"}));
  ASSERT_TRUE(waitUntil([&] { return prompter("promptScript") != nullptr; }, 2000)) << "a script-only part";
  EXPECT_EQ(prompter("promptScript")->property("current").toInt(), 0);
  QTest::keyClick(fresh.window, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(waitUntil([&] { return prompter("promptScript")->property("current").toInt() == 1; }, 2000))
      << "Space moves on whatever modifier is held";
  WindowShot::shot(fresh.window, u"record-script-keys-light-1512x982"_s);
  fresh.record->disappear();
}

TEST_F(Window, OtherLanguagesOpenInABoundedMenuAndTheHintIsNeverCut) {
  Fresh<Window> fresh;
  // Set before show(), which builds the model and the screen from the machine.
  fresh.machine->multilingual = true;
  fresh.show(1, 700, 700);
  // The keys' hint beside the language chips in a narrow page: whole, on the lines it needs.
  QQuickItem* hint = ItemTree::allNamed(fresh.window->contentItem(), u"keysHint"_s).value(0);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->property("truncated").toBool());
  // The implicit width is that of the text on one line. A hint 600 wide and wrapped onto 2 lines
  // must have at least 299 of width; the 1 added allows for rounding.
  EXPECT_GE(hint->width() + 1, hint->implicitWidth() / hint->property("lineCount").toInt());

  QQuickItem* more = ItemTree::allNamed(fresh.window->contentItem(), u"moreLanguages"_s).value(0);
  ASSERT_NE(more, nullptr);
  auto* menu = more->findChild<QObject*>(u"languageMenu"_s);
  ASSERT_NE(menu, nullptr);
  QMetaObject::invokeMethod(menu, "open");
  // "opened" turns true only when the opening transition has ended, so the sizes read below are
  // final.
  ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }, 2000));
  // Every other language is offered, in a menu no taller than its bound and inside the window,
  // whose list scrolls.
  const QRectF inWindow(menu->property("x").toReal(), menu->property("y").toReal(), menu->property("width").toReal(),
                        menu->property("height").toReal());
  // The menu's x and y are relative to its parent item, so just the height is used here; its place
  // in the window is checked through the popup item further down.
  EXPECT_LE(inWindow.height(), menu->property("maximumHeight").toReal());
  auto* list = qobject_cast<QQuickItem*>(menu->property("contentItem").value<QObject*>());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->property("count").toInt(), fresh.record->moreLanguages().size());
  EXPECT_GT(list->property("contentHeight").toReal(), list->height()) << "the list scrolls";
  // The list's parent is the item that draws the whole popup, padding included, so its rectangle
  // and not the list's has to fit in the window.
  auto* popupItem = qobject_cast<QQuickItem*>(list->parentItem());
  ASSERT_NE(popupItem, nullptr);
  const QRectF scene = popupItem->mapRectToScene(QRectF(0, 0, popupItem->width(), popupItem->height()));
  EXPECT_TRUE(QRectF(0, 0, fresh.window->width(), fresh.window->height()).contains(scene)) << scene.x() << ' ' << scene.y();
  WindowShot::shot(fresh.window, u"record-more-languages-light-700x700"_s);

  // A row chosen speaks its language and closes the menu.
  QQuickItem* row = nullptr;
  // A list view gives null for a row it has not created; the first row exists because the list has
  // just opened at its top.
  QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
  ASSERT_NE(row, nullptr);
  // Read before the choice, since the list of other languages may change once this one is spoken.
  const QString code = fresh.record->moreLanguages().front().toMap().value(u"code"_s).toString();
  QMetaObject::invokeMethod(row, "choose");
  EXPECT_TRUE(waitUntil([&] { return fresh.record->language() == code; }, 2000)) << fresh.record->language().toStdString();
  EXPECT_TRUE(waitUntil([&] { return !menu->property("opened").toBool(); }, 2000));
  fresh.record->disappear();
}
