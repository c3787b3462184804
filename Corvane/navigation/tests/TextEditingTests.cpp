// Where Undo goes while typing: the focused field, followed as the focus moves between fields.
#include "TextEditing.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

using namespace Qt::StringLiterals;
using Corvane::TextEditing;

// A window with a one-line field and a text area, each of which can take the focus.
struct Fields : ::testing::Test {
  Fields() {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 300; height: 120;"
                      " TextInput { objectName: \"line\"; width: 280; height: 30 }"
                      " TextEdit { objectName: \"area\"; y: 40; width: 280; height: 60 }"
                      " Rectangle { objectName: \"plain\"; y: 100; width: 10; height: 10; focus: false } }",
                      QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    line = window->findChild<QQuickItem*>(u"line"_s);
    area = window->findChild<QQuickItem*>(u"area"_s);
    window->show();
    window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void type(QQuickItem* field, const char* keys) {
    field->forceActiveFocus();
    QCoreApplication::processEvents();
    for (const char* key = keys; *key; ++key) QTest::keyClick(window.get(), *key);
  }
  QString text(QQuickItem* field) const { return field->property("text").toString(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* line = nullptr;
  QQuickItem* area = nullptr;
  TextEditing typing;
};

TEST(TextEditing, WithoutAWindowNothingTakesTheSteps) {
  TextEditing typing;
  EXPECT_FALSE(typing.active());
  EXPECT_FALSE(typing.undo());
  EXPECT_FALSE(typing.redo());
  typing.forgetUndo();
  EXPECT_FALSE(typing.active());
}

TEST_F(Fields, FollowsTheFocusBetweenFields) {
  type(line, "ab");
  EXPECT_EQ(typing.field(), line);
  type(area, "cd");
  EXPECT_EQ(typing.field(), area);
  EXPECT_TRUE(typing.active());
  // Undo takes the focused field's own step, not the other's.
  EXPECT_TRUE(typing.undo());
  EXPECT_EQ(text(area), u""_s);
  EXPECT_EQ(text(line), u"ab"_s);
  // Nothing left to undo there: the menu falls back to the episode.
  EXPECT_FALSE(typing.undo());
  line->forceActiveFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(typing.active());
  area->setFocus(false);
  line->setFocus(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(typing.active());
  EXPECT_FALSE(typing.undo());
}

TEST_F(Fields, ForgetUndoDropsTheFocusedFieldsSteps) {
  for (QQuickItem* field : {line, area}) {
    type(field, "hello");
    ASSERT_TRUE(field->property("canUndo").toBool());
    // Nothing watching the field sees its text change.
    QSignalSpy changes(field, SIGNAL(textChanged()));
    typing.forgetUndo();
    EXPECT_FALSE(field->property("canUndo").toBool());
    EXPECT_FALSE(typing.undo());
    EXPECT_EQ(text(field), u"hello"_s);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 5);
    EXPECT_EQ(changes.count(), 0);
  }
}

}  // namespace
