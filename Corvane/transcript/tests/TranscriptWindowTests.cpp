// The transcript text view and the pane with its bars in a real window under Xvfb: selection in
// whole pieces by synthesised presses, drags, shift-clicks and keys; the pane building its text
// only when the page moves; screenshots light and dark at two window sizes in $CORVANE_ARTIFACTS.
#include "Icons.hpp"
#include "ItemTree.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "TranscriptTesting.hpp"
#include "TranscriptTextView.hpp"
#include "WindowShot.hpp"

#include "VezuveVor/document/Clip.hpp"
#include "VezuveVor/document/Fade.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Static QML plugins have to be referenced from the program, or the linker may drop them and the
// imports in the QML below would not resolve.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TranscriptPlugin)

namespace {

using namespace TranscriptTesting;
using namespace Qt::StringLiterals;
using Corvane::ItemTree::allNamed;
using Pieces = TranscriptTextView::Pieces;
using Piece = TranscriptPage::Piece;

// Thirty paragraphs of twenty words: "w0" ... "w599", long enough to scroll.
TranscriptPage longPage() {
  TranscriptPage page;
  std::size_t n = 0;
  // Paragraph p holds words 20p to 20p + 19. As there are nothing but words, a word's number is
  // also its piece position: piece 300 is "w300", the first of paragraph 15, and 600 is the
  // highest upper bound.
  for (int p = 0; p < 30; ++p) {
    TranscriptPage::Paragraph paragraph{std::nullopt, "0:" + std::to_string(10 + p), {}};
    for (int w = 0; w < 20; ++w, ++n) paragraph.pieces.push_back(Piece::spoken(n, "w" + std::to_string(n), false, {}));
    page.paragraphs.push_back(std::move(paragraph));
  }
  return page;
}

// A window holding the text view alone, with the reports it made.
struct View : testing::Test {
  // The engine owns the objects it loads, so `window` and `view` are borrowed and valid as long as
  // it lives.
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
  TranscriptTextView* view = nullptr;
  // One entry for each report, in order; nullopt is the report of a cleared selection, which
  // differs from no report at all.
  std::vector<std::optional<Pieces>> reports;
  int plays = 0;
  int cuts = 0;

  void SetUp() override {
    engine.addImportPath(u"qrc:/"_s);
    // The MouseArea lies above the view and sees each press first. It moves the focus to its
    // parent and then refuses the press, so the view has to take the focus back itself when the
    // press reaches it.
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Transcript
Window {
    width: 900; height: 600; visible: true
    color: Theme.colors.bg
    TranscriptTextView { objectName: "view"; anchors.fill: parent; dark: Theme.dark }
    // As the episode screen does: a press anywhere takes the focus and goes on to what lies under.
    MouseArea {
        anchors.fill: parent
        z: 1
        onPressed: (mouse) => { parent.forceActiveFocus(); mouse.accepted = false }
    }
})");
    // A fatal failure in SetUp keeps the test body from running, which is why the tests use
    // `window` and `view` without checking them.
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    view = window->findChild<TranscriptTextView*>(u"view"_s);
    ASSERT_TRUE(view);
    // The actions are set before any text is shown, so a report made by showing would land in
    // `reports` too.
    TranscriptTextView::Actions actions;
    actions.select = [this](std::optional<Pieces> pieces) { reports.push_back(pieces); };
    actions.togglePlay = [this] { ++plays; };
    actions.cut = [this] { ++cuts; };
    view->setActions(actions);
    view->show(TranscriptText::make(longPage(), u"Transcribed"_s, Corvane::Appearance::light));
  }
  // The middle of a piece in the window.
  QPoint at(std::size_t piece) const {
    // A range can have several rectangles. The centre of the first one lies on the piece, and
    // mapToScene turns the view's coordinates into those of the window, where the mouse events go.
    const auto rects = view->rects(view->built().ranges[piece]);
    return view->mapToScene(rects.front().center()).toPoint();
  }
  QPoint endOf(std::size_t piece) const {
    // The last rectangle is the one that holds the range's end.
    const auto rects = view->rects(view->built().ranges[piece]);
    return view->mapToScene(QPointF(rects.back().right(), rects.back().center().y())).toPoint();
  }
  void press(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(window, Qt::LeftButton, modifiers, point);
  }
  void release(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseRelease(window, Qt::LeftButton, modifiers, point);
  }
  void click(QPoint point, Qt::KeyboardModifiers modifiers = {}) {
    press(point, modifiers);
    release(point, modifiers);
  }
  // There is one move, straight to the target, so the selection has to follow from the two end
  // points and not from the pieces passed on the way.
  void drag(std::size_t from, std::size_t to) {
    press(at(from));
    QTest::mouseMove(window, at(to));
    release(at(to));
  }
  // The events are built by hand because QTest's key functions cannot mark a key as auto-repeated.
  // sendEvent delivers before it returns, so the effect can be checked at once; the window passes
  // keys to the item with the focus, so a test clicks into the view first.
  void key(int code, bool repeat = false) {
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &up);
  }
};

TEST_F(View, APressSelectsTheWholeWordAndReportsOnRelease) {
  press(at(3));
  EXPECT_EQ(view->shown(), (Pieces{3, 4}));
  // The selection shows from the press on, but the report waits for the release, so a drag gives
  // one report and not one for each move.
  EXPECT_TRUE(reports.empty());
  release(at(3));
  EXPECT_EQ(reports, (std::vector<std::optional<Pieces>>{Pieces{3, 4}}));
  EXPECT_TRUE(view->hasActiveFocus());
  // A double click selects the same single piece.
  reports.clear();
  QTest::mouseDClick(window, Qt::LeftButton, {}, at(7));
  EXPECT_EQ(view->shown(), (Pieces{7, 8}));
  // A double click holds more than one press and release, so just the last report is compared.
  EXPECT_EQ(reports.back(), (Pieces{7, 8}));
}

TEST_F(View, MarginClicksClearAndReportNone) {
  click(at(3));
  const QPoint word = at(3);
  // Three places off the text: left of the line, 30 pixels right of the last word of the first
  // paragraph, and near the top edge above the words. Each pass selects word 3 first so that there
  // is something to clear, then empties `reports` to leave the margin's report alone.
  for (const QPoint margin : {QPoint(20, word.y()), endOf(19) + QPoint(30, 0), QPoint(word.x(), 8)}) {
    reports.clear();
    click(at(3));
    reports.clear();
    click(margin);
    EXPECT_FALSE(view->shown()) << margin.x() << "," << margin.y();
    EXPECT_EQ(reports, (std::vector<std::optional<Pieces>>{std::nullopt})) << margin.x() << "," << margin.y();
  }
  // Just past the end of a line's text, within the pad, still takes its last word.
  click(endOf(19) - QPoint(1, 0));
  EXPECT_EQ(view->shown(), (Pieces{19, 20}));
}

// The pressed piece stays in the selection whichever way the drag goes. With the anchor at 5,
// going to 8 gives {5, 9} and going to 2 gives {2, 6}. A drag into the margin takes the nearest
// piece, unlike a click there, which clears.
TEST_F(View, DragsKeepToWholePiecesIntoTheMarginAndBackAcrossTheAnchor) {
  press(at(5));
  QTest::mouseMove(window, at(8));
  EXPECT_EQ(view->shown(), (Pieces{5, 9}));
  // Into the left margin of the line: the nearest piece, its first.
  QTest::mouseMove(window, QPoint(10, at(5).y()));
  ASSERT_TRUE(view->shown());
  EXPECT_EQ(view->shown()->upper, 6u);
  // Which word begins the line depends on font and wrapping, so the lower end is just checked to
  // lie before the anchor.
  EXPECT_LT(view->shown()->lower, 5u);
  // Back across the anchor to the other side.
  QTest::mouseMove(window, at(2));
  EXPECT_EQ(view->shown(), (Pieces{2, 6}));
  EXPECT_TRUE(reports.empty());
  release(at(2));
  EXPECT_EQ(reports, (std::vector<std::optional<Pieces>>{Pieces{2, 6}}));
}

// Both drags select {4, 7}. A shift-click at 9 keeps 4 and gives {4, 10}. One at 2 keeps the other
// end, piece 6, and gives {2, 7}; extending from piece 4, where the drag began, would give {2, 5}.
TEST_F(View, ShiftClickExtendsFromTheFarEnd) {
  drag(4, 6);
  click(at(9), Qt::ShiftModifier);
  EXPECT_EQ(reports.back(), (Pieces{4, 10}));
  drag(4, 6);
  click(at(2), Qt::ShiftModifier);
  EXPECT_EQ(reports.back(), (Pieces{2, 7}));
}

TEST_F(View, KeysPlayCutAndClear) {
  // The click gives the view the focus and a selection; without the focus the keys would not reach
  // it.
  click(at(3));
  reports.clear();
  key(Qt::Key_Space);
  key(Qt::Key_Space, true);  // a held space plays once
  EXPECT_EQ(plays, 1);
  key(Qt::Key_Backspace);
  key(Qt::Key_Delete);
  EXPECT_EQ(cuts, 2);
  key(Qt::Key_A);
  // Neither playing, cutting nor an unbound key touches the selection by itself. The cut action
  // here merely counts, so the selection is still there for Escape to clear.
  EXPECT_TRUE(reports.empty());
  key(Qt::Key_Escape);
  EXPECT_EQ(reports, (std::vector<std::optional<Pieces>>{std::nullopt}));
  EXPECT_FALSE(view->shown());
}

// Selections set by the program stay silent, and reports come from the user's input. If show()
// reported, a selection handed down by the model would return to it as though the user had made
// it.
TEST_F(View, ShowingReportsNothing) {
  view->show(Pieces{2, 5});
  EXPECT_EQ(view->shown(), (Pieces{2, 5}));
  view->show(Pieces{2, 5});
  // Piece 590 exists, but the range ends beyond 600, and the whole selection is dropped instead of
  // cut down to fit.
  view->show(Pieces{590, 601});  // past the last piece: cleared
  EXPECT_FALSE(view->shown());
  view->show(Pieces{2, 5});
  // New text drops the selection as well, even when it is the same page again, since piece
  // positions belong to the text they were made for.
  view->show(TranscriptText::make(longPage(), u"Transcribed"_s, Corvane::Appearance::light));
  EXPECT_FALSE(view->shown());
  EXPECT_TRUE(reports.empty());
}

TEST_F(View, AResizeKeepsTheSelectionInView) {
  view->show(Pieces{300, 302});
  // Rectangles are relative to the visible part, so adding contentY gives the place in the whole
  // text. Taking off 500 leaves piece 300 about 500 pixels below the top: in view at a height of
  // 600, but out of it at 300 unless the view scrolls.
  view->setContentY(view->rects(view->built().ranges[300]).front().top() + view->contentY() - 500);
  const auto inView = [&] {
    // Piece 301 is the last of the selection. The bottom inset counts as covered, so the piece has
    // to end above it.
    const auto rects = view->rects(view->built().ranges[301]);
    return rects.front().top() >= 0 && rects.back().bottom() <= view->height() - view->bottomInset();
  };
  ASSERT_TRUE(inView());
  window->resize(900, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->height() == 300; }));
  EXPECT_TRUE(inView());
  // A narrower window wraps the lines anew and moves the selected words down the text, so keeping
  // the old scroll position would not be enough.
  window->resize(500, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->width() == 500; }));
  EXPECT_TRUE(inView());
  EXPECT_TRUE(reports.empty());
}

// The pane, the marks bar and the selection bar over the model of a talk of two voices.
struct Pane : Model {
  // Members of this struct are destroyed before the base's destructor runs, so the engine and its
  // QML objects are gone by the time Model releases the data they are bound to.
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
  TranscriptTextView* view = nullptr;

  void SetUp() override {
    // setTrack takes a whole track, so the present one is copied, changed and given back.
    Track host = track(0);
    host.name = "Maya";
    apply(Edit::setTrack(host));
    Track guest = track(1);
    guest.name = "Theo";
    guest.color = 3;
    apply(Edit::setTrack(guest));
    // The take is kept because the riser below is anchored to it. Its second sentence starts at 5
    // s and the take at raw frame 0, so the anchor's 5 * second is the start of "Today".
    const Take first = voice(0, joined({sentence("So, um, welcome back to the show.", 0),
                                        sentence("Today I want to talk about, I want to talk about sleep.", 5 * second),
                                        {word("[laughs]", 12 * second, 12 * second + 20000)}}));
    voice(1, joined({sentence("Thanks for having me, it is uh great to be here.", 16 * second),
                     {word("[cough]", 22 * second, 22 * second + 15000)},
                     sentence("Sleep is the thing nobody gets enough of, honestly.", 25 * second)}));
    voice(0, sentence("Right. Let us start with the basics then.", 35 * second), 0, 60);
    const Source riser{EntityID::make('s'), Source::Kind::library, "sound/riser.caf", 1, second, "riser", std::nullopt};
    apply(Edit::insert({riser}, {},
                       {VezuveVor::Clip{EntityID::make('c'), riser.id, track(3).id, 0, second,
                                        VezuveVor::Anchor::voice(first.id, 5 * second, "Today", 0), std::nullopt, false,
                                        std::nullopt, std::nullopt, 0, {}, VezuveVor::Fade::none,
                                        VezuveVor::Fade::none, -1200}}));
    apply(Edit::mark(VezuveVor::Mark{EntityID::make('m'), VezuveVor::Mark::Kind::marker, 26 * second}));
    // This comes last: start() writes the episode and transcripts into the package and opens them.
    // From here on edits have to go through `open`, as apply() changes just the fixture's own
    // copy.
    start();
  }
  void show(int width, int height) {
    engine.addImportPath(u"qrc:/"_s);
    Icons::install(&engine);
    // Initial properties are set before loading because they take effect as the window is created;
    // the bars and the pane then find the model when their bindings are first evaluated.
    engine.setInitialProperties({{u"model"_s, QVariant::fromValue<QObject*>(data.get())},
                                 {u"width"_s, width},
                                 {u"height"_s, height}});
    engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Transcript
Window {
    id: shown
    property QtObject model
    visible: true
    color: Theme.colors.bg
    MarksBar { id: marks; anchors.top: parent.top; width: parent.width; transcript: shown.model }
    TranscriptPane {
        anchors.top: marks.bottom; anchors.bottom: parent.bottom; width: parent.width
        transcript: shown.model
    }
    SelectionBar {
        objectName: "selectionBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 20
        transcript: shown.model
    }
})");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    view = window->findChild<TranscriptTextView*>(u"transcriptText"_s);
    ASSERT_TRUE(view);
  }
  // Gives the first item of that name, or null when there is none, so the item has to be on the
  // scene before the result goes to middle().
  QQuickItem* named(const QString& name) const { return allNamed(window->contentItem(), name).value(0); }
  QPoint middle(QQuickItem* item) const {
    return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
  }
  QPoint wordAt(std::size_t piece) const {
    return view->mapToScene(view->rects(view->built().ranges[piece]).front().center()).toPoint();
  }
};

TEST_F(Pane, BuildsOnlyWhenThePageMoves) {
  show(1180, 700);
  const int built = view->builds();
  EXPECT_EQ(built, 1);
  // The selection is made in the model and reaches the view without a new text being built.
  choose(2, 4);
  EXPECT_EQ(view->shown(), (Pieces{2, 4}));
  EXPECT_EQ(view->builds(), built);
  // The filter already held rebuilds nothing.
  data->setFilter(std::nullopt);
  EXPECT_EQ(view->builds(), built);
  // A filter that changes the page rebuilds it at the top.
  view->setContentY(120);
  data->setFilter(VezuveVor::Cleanup::Kind::filler);
  EXPECT_EQ(view->builds(), built + 1);
  EXPECT_EQ(view->contentY(), 0);
  data->setFilter(std::nullopt);
  // Hiding cuts that change the page rebuilds it where it is.
  ASSERT_TRUE(open->apply(Edit::cut(Cut{0, second / 2}), Change::cut));
  // Counted after the cut, so that a rebuild caused by the cut itself stays out of the comparison.
  const int before = view->builds();
  view->setContentY(40);
  // Read back rather than taken as 40, since the view may limit how far it scrolls.
  const qreal y = view->contentY();
  data->setShowCuts(false);
  EXPECT_EQ(view->builds(), before + 1);
  EXPECT_EQ(view->contentY(), y);
}

TEST_F(Pane, ScreensLightAndDark) {
  struct Size {
    int width;
    int height;
  };
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    for (const Size size : {Size{1512, 982}, Size{1180, 700}}) {
      const QString tag = (dark ? u"dark-"_s : u"light-"_s) + QString::number(size.width) + u"x"_s +
                          QString::number(size.height);
      SCOPED_TRACE(tag.toStdString());
      engine.clearComponentCache();
      // show() takes the first root object, so the window of the pass before has to go first. On
      // the first pass the list is empty.
      for (QObject* root : engine.rootObjects()) delete root;
      show(size.width, size.height);
      // The model lives through all four passes while the windows come and go, so each pass sets
      // the filter and the showing of cuts to the same start.
      data->setFilter(std::nullopt);
      data->setShowCuts(true);
      WindowShot::shot(window, u"transcript-page-"_s + tag);

      // A drag across words brings up the bar.
      const std::size_t from = at("Thanks");
      QTest::mousePress(window, Qt::LeftButton, {}, wordAt(from));
      QTest::mouseMove(window, wordAt(from + 3));
      QTest::mouseRelease(window, Qt::LeftButton, {}, wordAt(from + 3));
      // Words were split at white space, so the fourth piece is "me,"; the quote leaves out its
      // closing comma.
      EXPECT_EQ(data->quote(), "Thanks for having me");
      QQuickItem* bar = named(u"selectionBar"_s);
      // The bar fades in. Waiting for full opacity settles it for the screenshot and for the click
      // on its button.
      ASSERT_TRUE(QTest::qWaitFor([&] { return bar->opacity() == 1; }));
      WindowShot::shot(window, u"transcript-selection-"_s + tag);

      // "Cut" through the bar: one step, struck through while cuts show, undone.
      const std::int64_t length = open->player()->length();
      QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(u"cut"_s)));
      EXPECT_EQ(open->undoTitle(), "Undo Cut");
      EXPECT_EQ(now().cuts.size(), 1u);
      EXPECT_TRUE(data->selectionIsCut() == false && !data->hasSelection());
      // The cut words stay on the page, struck through.
      std::size_t i = 0;
      for (const auto& paragraph : page().paragraphs)
        for (const auto& piece : paragraph.pieces) {
          // `i` counts pieces over all paragraphs, the same numbering the view's ranges use. As
          // cuts are showing, the cut removes no piece from the page, and the four words still
          // stand at `from` to `from` + 3.
          if (i >= from && i < from + 4) { EXPECT_TRUE(piece.cut) << piece.text; }
          ++i;
        }
      EXPECT_LT(open->player()->length(), length);
      // The committed cut cleared the selection, so the bar goes.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }));
      WindowShot::shot(window, u"transcript-cut-"_s + tag);

      // The filter chip narrows the page; "Show all" widens it again.
      QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(u"chip-filler"_s)));
      EXPECT_EQ(data->filterName(), "filler");
      ASSERT_TRUE(QTest::qWaitFor([&] { return named(u"filterBanner"_s)->opacity() == 1; }));
      WindowShot::shot(window, u"transcript-filter-"_s + tag);
      QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(u"showAll"_s)));
      EXPECT_EQ(data->filterName(), "");
      // Undoing leaves the episode without cuts, which the next pass needs: it expects exactly one
      // after its own.
      open->undo();
      EXPECT_TRUE(now().cuts.empty());
    }
  }
}

}  // namespace

// The tests need a main of their own, because a QGuiApplication has to exist before any window is
// made and has to outlive them all.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Called before the tests run, so that it is in place when the first engine loads its QML.
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
