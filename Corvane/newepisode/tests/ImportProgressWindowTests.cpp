// The import progress card in a real window under Xvfb, light and dark: one card for each step
// of bringing recordings in, with the title, caption, step rows and marks it shows, and the
// header keeping its height when the length becomes known. Screenshots in $CORVANE_ARTIFACTS.
#include "Icons.hpp"
#include "ImportProgressData.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "ItemTree.hpp"
#include "WindowShot.hpp"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

// A QML module linked statically has to be imported here as well, or the engine can't find its
// plugin. The QML text below names Corvane.Design and Corvane.NewEpisode.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Plan_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NewEpisodePlugin)

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;
using Step = Bringing::Step;

namespace {

// Properties are read by name, so a misspelt one gives an empty text and not a build error.
QString text(QQuickItem* item) { return item->property("text").toString(); }

// Pairs what goes into one card with what has to be read from it on screen.
struct Card {
  Bringing bringing;
  QString name;
  QString meta;
  // Each step row: its mark (0 waiting, 1 working, 2 done, 3 warning) and its label.
  std::vector<std::pair<int, QString>> steps;
};

const QString copied = u"Copied into the studio"_s;

// The cards run from a first copy with unknown length to a finished import where no file was
// placed. The fifth has one of three files unplaced and so reads "2 of 3"; the last has all three
// unplaced and gets the other warning.
std::vector<Card> cards() {
  return {
      {{{u"Episode 12 raw.wav"_s}, std::nullopt, std::nullopt, std::nullopt, 0.1, Step::copying},
       u"Episode 12 raw.wav"_s,
       u" "_s,
       {{1, copied}}},
      {{{u"host.wav"_s, u"guest.m4a"_s}, 3599.6, 48000.0, std::nullopt, 0.4, Step::copying},
       u"host.wav + guest.m4a"_s,
       u"60:00 · 48 kHz"_s,
       {{1, copied}, {0, u"Lining up 2 files to the same clock"_s}}},
      {{{u"A.wav"_s, u"B.wav"_s, u"C.wav"_s}, 3723, 44100.0, u"Zoom"_s, 0.85, Step::liningUp},
       u"A.wav + 2 more"_s,
       u"1:02:03 · 44.1 kHz · from Zoom"_s,
       {{2, copied}, {1, u"Lining up 3 files to the same clock"_s}}},
      {{{u"A.wav"_s, u"B.wav"_s, u"C.wav"_s}, 62, std::nullopt, u"Riverside"_s, 1, Step::done, 0},
       u"A.wav + 2 more"_s,
       u"1:02 · from Riverside"_s,
       {{2, copied}, {2, u"3 files lined up to the same clock, one track each"_s}}},
      {{{u"A.wav"_s, u"B.wav"_s, u"C.wav"_s}, 62, std::nullopt, std::nullopt, 1, Step::done, 1},
       u"A.wav + 2 more"_s,
       u"1:02"_s,
       {{2, copied},
        {3,
         u"2 of 3 files lined up to the same clock. The rest start with the first; slide them in the edit if "
         "they're off."_s}}},
      {{{u"A.wav"_s, u"B.wav"_s, u"C.wav"_s}, 62, std::nullopt, std::nullopt, 1, Step::done, 3},
       u"A.wav + 2 more"_s,
       u"1:02"_s,
       {{2, copied}, {3, u"No sound the files share, so they start together. Slide one in the edit if it's off."_s}}},
  };
}

// The parameter is true for the dark theme.
class ImportProgressWindow : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(ImportProgressWindow, ShowsEachStepOfTheImport) {
  const bool dark = GetParam();
  // The theme and the default locale are shared by the whole program, so each run sets them before
  // its window is built.
  Theme::shared()->setDark(dark);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const auto wanted = cards();
  // The models are declared before the engine, so they are destroyed after the QML that points at
  // them. Holding them by pointer keeps their addresses fixed while the vector grows.
  std::vector<std::unique_ptr<ImportProgressData>> models;
  QVariantList shown;
  for (const Card& card : wanted) {
    models.push_back(std::make_unique<ImportProgressData>());
    models.back()->setBringing(card.bringing);
    shown.append(QVariant::fromValue<QObject*>(models.back().get()));
  }
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  // Initial properties have to be set before loading, so that the Repeater has its cards when the
  // window is created.
  engine.setInitialProperties({{u"cards"_s, shown}});
  // The window counts cancel signals in a property of its own, which lets the test read them from
  // C++. The cards appear in the order of the list.
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.NewEpisode
Window {
    id: shown
    property var cards
    property int cancelled: 0
    width: 1120; height: 660; visible: true
    color: Theme.colors.surface
    Grid {
        x: 24; y: 24; columns: 2; spacing: 24
        Repeater {
            model: shown.cards
            delegate: ImportProgress {
                required property var modelData
                width: 524
                progress: modelData
                onCancel: shown.cancelled++
            }
        }
    }
})");
  // A mistake in the QML text doesn't throw; it leaves the engine without a root object.
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  // Reading positions and sending clicks needs a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QQuickItem* root = window->contentItem();

  const auto shownCards = allNamed(root, u"importProgress"_s);
  // The loop below pairs cards by index, so a wrong count stops the test here.
  ASSERT_EQ(shownCards.size(), int(wanted.size()));
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    SCOPED_TRACE(wanted[i].name.toStdString() + " card " + std::to_string(i));
    QQuickItem* card = shownCards[int(i)];
    EXPECT_EQ(text(allNamed(card, u"importName"_s).first()), wanted[i].name);
    EXPECT_EQ(text(allNamed(card, u"importMeta"_s).first()), wanted[i].meta);
    EXPECT_DOUBLE_EQ(allNamed(card, u"importBar"_s).first()->property("value").toDouble(), wanted[i].bringing.progress);
    const auto rows = allNamed(card, u"importStep"_s);
    ASSERT_EQ(rows.size(), int(wanted[i].steps.size()));
    for (int r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r]->property("mark").toInt(), wanted[i].steps[std::size_t(r)].first);
      EXPECT_EQ(text(allNamed(rows[r], u"stepLabel"_s).first()), wanted[i].steps[std::size_t(r)].second);
      // The label wraps inside the card rather than running past it.
      QQuickItem* label = allNamed(rows[r], u"stepLabel"_s).first();
      // The label's right edge is measured in the card's coordinates: in a card 524 wide it may
      // reach 506, with half a pixel for rounding.
      EXPECT_LE(label->mapToItem(card, {label->width(), 0}).x(), card->width() - 18 + 0.5);
    }
  }
  const QString look = dark ? u"dark"_s : u"light"_s;
  WindowShot::shot(window, u"import-progress-"_s + look);

  // The length arriving changes the caption but not the header's height.
  QQuickItem* first = shownCards[0];
  const double before = first->height();
  // A copy of the first card's state gets a length and a rate and nothing else, so a change in
  // height could come just from the caption. Its earlier caption was a single space.
  Bringing known = wanted[0].bringing;
  known.seconds = 125;
  known.rate = 48000;
  models[0]->setBringing(known);
  // No waiting is needed, because the bindings update while setBringing emits its change. 125 s
  // reads as 2:05.
  EXPECT_EQ(text(allNamed(first, u"importMeta"_s).first()), u"2:05 · 48 kHz"_s);
  EXPECT_DOUBLE_EQ(first->height(), before);

  // Cancel on the card is the card's cancel action.
  QQuickItem* cancel = allNamed(first, u"importCancel"_s).first();
  // The click goes to the middle of the button, given in window coordinates, as mouseClick
  // expects.
  QTest::mouseClick(window, Qt::LeftButton, {},
                    cancel->mapToScene({cancel->width() / 2, cancel->height() / 2}).toPoint());
  // One click adds one, so a signal sent twice would fail here too.
  EXPECT_EQ(window->property("cancelled").toInt(), 1);
}

// Bool() gives false and then true, so the light run comes first.
INSTANTIATE_TEST_SUITE_P(LightAndDark, ImportProgressWindow, ::testing::Bool());

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The graphics API has to be chosen before the first window is created.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
