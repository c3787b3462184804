// The script editor on a plan page stand-in in a real window under Xvfb, light and dark: the
// placeholder only while the text is empty, the least height and the growing one, the text and
// the focus handed back to the page, a click far below the text focusing it. Screenshots in
// $CORVANE_ARTIFACTS.
#include "ItemTree.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "WindowShot.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Plan_SharedPlugin)

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;

namespace {

class ScriptEditorWindow : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(ScriptEditorWindow, GrowsWithItsTextAndHandsBackTextAndFocus) {
  const bool dark = GetParam();
  Theme::shared()->setDark(dark);
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  // The page owns the script and the focused field, as the plan page does.
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Plan.Shared
Window {
    id: page
    property string script: ""
    property var field: null
    width: 1512; height: 982; visible: true
    color: Theme.colors.surface
    Column {
        x: 48; y: 40; width: page.width - 96; spacing: 16
        StyledText { objectName: "above"; textStyle: "textTitle"; text: "Cold open" }
        ScriptEditor {
            width: parent.width
            text: page.script
            field: page.field
            onEdited: (text) => page.script = text
            onFocusTo: (field) => page.field = field
        }
        StyledText { textStyle: "textCaption"; color: Theme.colors.secondaryLabelToken; text: "Below the script" }
    }
})");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QQuickItem* root = window->contentItem();
  QQuickItem* editor = allNamed(root, u"scriptEditor"_s).value(0);
  QQuickItem* input = allNamed(root, u"scriptEditorText"_s).value(0);
  QQuickItem* placeholder = allNamed(root, u"scriptEditorPlaceholder"_s).value(0);
  ASSERT_TRUE(editor && input && placeholder);
  const QString look = dark ? u"dark"_s : u"light"_s;

  // Empty: the placeholder over the editor's top corner, at the least height.
  EXPECT_TRUE(placeholder->isVisible());
  EXPECT_EQ(placeholder->property("text").toString(),
            u"Write it the way you'd say it. Each line shows on its own on the record screen."_s);
  EXPECT_DOUBLE_EQ(editor->height(), 240);
  EXPECT_EQ(placeholder->position(), input->position());
  EXPECT_EQ(input->mapToScene({0, 0}).x(), allNamed(root, u"above"_s).first()->mapToScene({0, 0}).x())
      << "the text lines up with the page's text";
  WindowShot::shot(window, u"script-editor-empty-"_s + look);

  // A click 200 points below the (only) line focuses the editor and tells the page.
  QTest::mouseClick(window, Qt::LeftButton, {}, editor->mapToScene({100, 200}).toPoint());
  EXPECT_TRUE(input->hasActiveFocus());
  EXPECT_EQ(window->property("field").toString(), u"script"_s);
  for (const char key : std::string("Hello")) QTest::keyClick(window, key);
  EXPECT_EQ(window->property("script").toString(), u"Hello"_s) << "typing reaches the page's text";
  EXPECT_FALSE(placeholder->isVisible());

  // Only blanks are still a text: no placeholder.
  window->setProperty("script", u"   \n\n"_s);
  EXPECT_FALSE(placeholder->isVisible());

  // The page moving the focus away and back.
  input->setFocus(false);
  window->setProperty("field", QVariant());
  EXPECT_FALSE(input->hasActiveFocus());
  window->setProperty("field", u"script"_s);
  EXPECT_TRUE(input->hasActiveFocus()) << "the page's field of script focuses the editor";

  // A long script makes the editor taller, blank lines kept.
  QString lines;
  for (int i = 1; i <= 30; ++i) lines += u"Line %1 of the script, said the way I'd say it.\n\n"_s.arg(i);
  window->setProperty("script", lines);
  EXPECT_EQ(input->property("text").toString(), lines);
  EXPECT_GT(editor->height(), 600);
  EXPECT_DOUBLE_EQ(editor->height(), input->height());
  window->setProperty("script", u"Welcome back to the show.\n\nToday we talk about the sea.\nAnd the boats."_s);
  EXPECT_DOUBLE_EQ(editor->height(), 240) << "back to the least height";
  WindowShot::shot(window, u"script-editor-"_s + look);
  window->resize(1180, 700);
  WindowShot::shot(window, u"script-editor-small-"_s + look);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ScriptEditorWindow, ::testing::Bool());

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
