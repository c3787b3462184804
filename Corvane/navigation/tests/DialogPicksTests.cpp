// Qt Quick's own file dialog in a window of the studio's dark palette: several files picked with
// clicks, Ctrl+click and Shift+click, and its path bar drawn on the palette's base colour.
#include "DialogPicks.hpp"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const QString& name : {u"a.wav"_s, u"b.wav"_s, u"c.wav"_s, u"d.wav"_s}) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.resize(name == u"a.wav"_s ? 1'536'000 : 2'048));
    }
    QDir(folder.path()).mkdir(u"Older"_s);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Dialogs
      Window {
        width: 900; height: 700; visible: true
        palette { base: "#1c1d21"; window: "#26272c"; text: "#f2f2f4"; buttonText: "#f2f2f4"; button: "#34353b" }
        property alias dialog: d
        FileDialog { id: d; fileMode: FileDialog.OpenFiles }
      })",
                      QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    dialog = window->property("dialog").value<QObject*>();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(u"d.wav"_s) != nullptr; }, 10000)) << "no files listed";
  }

  QUrl file(const QString& name) const { return QUrl::fromLocalFile(folder.filePath(name)); }

  // The shown row of the file, by its delegate's file.
  QQuickItem* row(const QString& name) const {
    QQuickItem* list = DialogPicks::fileList(window.get());
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content) return nullptr;
    for (QQuickItem* item : content->childItems())
      if (item->property("file").toUrl() == file(name) && item->height() > 0) return item;
    return nullptr;
  }

  void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QQuickItem* item = row(name);
    ASSERT_TRUE(item) << name.toStdString();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // In the window the row is drawn in: Qt 6.8 and later open the dialog in a window of its own.
    QTest::mouseClick(item->window(), Qt::LeftButton, modifiers, centre.toPoint());
    QTest::qWait(20);
  }

  bool highlighted(const QString& name) const { return row(name) && row(name)->property("highlighted").toBool(); }

  QTemporaryDir folder;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* dialog = nullptr;
};

}  // namespace

TEST_F(Dialog, AClickPicksOneFileCtrlAddsOrTakesOffShiftPicksARun) {
  DialogPicks picks;
  ASSERT_TRUE(picks.follow(window.get(), true));
  click(u"a.wav"_s);
  click(u"b.wav"_s);
  EXPECT_EQ(picks.picked({file(u"b.wav"_s)}), QList<QUrl>{file(u"b.wav"_s)}) << "a click picks that file alone";
  click(u"d.wav"_s, Qt::ControlModifier);
  EXPECT_EQ(picks.picked({file(u"d.wav"_s)}), (QList<QUrl>{file(u"b.wav"_s), file(u"d.wav"_s)}));
  EXPECT_TRUE(highlighted(u"b.wav"_s));
  EXPECT_TRUE(highlighted(u"d.wav"_s));
  EXPECT_FALSE(highlighted(u"a.wav"_s));
  click(u"b.wav"_s, Qt::ControlModifier);
  EXPECT_EQ(picks.picked({file(u"b.wav"_s)}), QList<QUrl>{file(u"d.wav"_s)}) << "Ctrl+click takes one off";
  // Shift+click picks the run from the file last clicked.
  click(u"d.wav"_s, Qt::ShiftModifier);
  EXPECT_EQ(picks.picked({file(u"d.wav"_s)}), (QList<QUrl>{file(u"b.wav"_s), file(u"c.wav"_s), file(u"d.wav"_s)}));
  // A path typed into the path field is the answer, whatever was picked.
  EXPECT_EQ(picks.picked({QUrl::fromLocalFile(u"/elsewhere/e.wav"_s)}),
            QList<QUrl>{QUrl::fromLocalFile(u"/elsewhere/e.wav"_s)});
  // A click on a folder picks no file.
  click(u"Older"_s);
  EXPECT_EQ(picks.picked({file(u"Older"_s)}), QList<QUrl>{});
  picks.stop();
}

TEST_F(Dialog, OneFileChoosersStayOneFileAndThePathBarTakesThePalette) {
  QQuickItem* bar = DialogPicks::pathBar(window.get());
  ASSERT_TRUE(bar);
  auto* ground = bar->property("background").value<QQuickItem*>();
  DialogPicks picks;
  ASSERT_TRUE(picks.follow(window.get(), false));
  if (ground) { EXPECT_EQ(ground->property("color").value<QColor>(), QColor(u"#1c1d21"_s)) << "not white"; }
  // Sizes read as the studio writes them: 1000-based, never KiB or MiB.
  const auto texts = [&](const QString& name) {
    QStringList all;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (const QVariant text = item->property("text"); text.isValid() && item->isVisible()) all << text.toString();
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(row(name));
    return all;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts(u"a.wav"_s).contains(u"1.5 MB"_s); }, 3000))
      << texts(u"a.wav"_s).join(u" | "_s).toStdString();
  EXPECT_TRUE(texts(u"b.wav"_s).contains(u"2 KB"_s)) << texts(u"b.wav"_s).join(u" | "_s).toStdString();
  for (const QString& text : texts(u"a.wav"_s) + texts(u"b.wav"_s)) EXPECT_FALSE(text.contains(u"iB"_s)) << text.toStdString();
  // A picked row's name keeps the label's colour over the faint highlight.
  auto* rows = DialogPicks::fileList(window.get())->property("palette").value<QObject*>();
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->property("highlightedText").value<QColor>(), QColor(u"#f2f2f4"_s));
  click(u"a.wav"_s);
  click(u"c.wav"_s, Qt::ControlModifier);
  EXPECT_EQ(picks.picked({file(u"c.wav"_s)}), QList<QUrl>{file(u"c.wav"_s)});
  picks.stop();
  // A window without an open dialog has none to follow.
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nWindow { visible: true }", QUrl());
  std::unique_ptr<QQuickWindow> bare(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(picks.follow(bare.get(), true));
}
