// The export sheet in a real window under Xvfb: a small episode of one tone is exported as
// MP3, M4A and WAV, the three rows show what the files measured, and the files are shown in the
// file manager: printed, as under the automation driver, or, run under with-file-manager.sh,
// asked of the stand-in file manager on a private session bus. Screenshots in $CORVANE_ARTIFACTS.
#include "AudioCore/FileWriter.hpp"
#include "ExportData.hpp"
#include "Icons.hpp"
#include "Theme.hpp"
#include "StudioAudio/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "ItemTree.hpp"
#include "WindowShot.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ExportPlugin)

using namespace Corvane;
using Corvane::ItemTree::allNamed;
using namespace Qt::StringLiterals;

namespace {

QQuickItem* named(QQuickItem* under, const QString& name) {
  const auto found = allNamed(under, name);
  return found.isEmpty() ? nullptr : found.first();
}

QPoint middle(QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint(); }

// An episode of one voice take: three seconds of a soft tone with a pause in it.
ExportData::Snapshot toneEpisode(const QString& folder, const std::string& title = "Tone: one/two") {
  VezuveVor::EpisodePackage package{std::filesystem::path(QDir(folder).filePath(u"tone.corvane"_s).toStdString())};
  auto episode = VezuveVor::Episode::makeNew(title, 0, 1);
  EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode));
  const std::filesystem::path wav = std::filesystem::path(folder.toStdString()) / "tone.wav";
  std::vector<float> samples(3 * 48000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i / 24000) % 2 ? 0.0f : float(0.2 * std::sin(2 * M_PI * 220.0 * double(i) / 48000.0));
  auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
  EXPECT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
  auto source = StudioAudio::importAudio(wav, package, VezuveVor::Source::Kind::recording, "Voice", 1.0, false);
  EXPECT_TRUE(source);
  const VezuveVor::Take take{
      VezuveVor::EntityID::make('k'), source->id, episode.tracks.front().id, 0, 0, source->frames, std::nullopt};
  auto edited = episode.applying(VezuveVor::Edit::insert({*source}, {take}, {}));
  EXPECT_TRUE(edited);
  return {*edited, package};
}

}  // namespace

TEST(ExportSheet, ExportsTheEpisodeAndShowsWhatItMeasured) {
  QTemporaryDir dir;
  const auto snapshot = toneEpisode(dir.path());
  ExportData data([snapshot] { return snapshot; }, QDir(dir.path()).filePath(u"Exports"_s), nullptr);
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties({{u"model"_s, QVariant::fromValue<QObject*>(&data)}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Export
Window {
    id: shown
    property QtObject model
    width: 560; height: 580; visible: true
    color: Theme.colors.bg
    ExportScreen { x: 40; y: 30; exportData: shown.model }
})");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QQuickItem* root = window->contentItem();
  EXPECT_EQ(named(root, u"exportTarget"_s)->property("text").toString(), u"Podcast apps · −16 LUFS"_s);
  WindowShot::shot(window, u"export-ready"_s);
  EXPECT_FALSE(QDir(dir.filePath(u"Exports"_s)).exists());

  QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(root, u"exportStart"_s)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 60000));
  ASSERT_EQ(data.state().kind, ExportData::Kind::done) << data.failure().toStdString();
  QTest::qWaitFor([&] { return allNamed(root, u"fileRowMeasured"_s).size() == 3; }, 20000);
  const auto measured = allNamed(root, u"fileRowMeasured"_s);
  ASSERT_EQ(measured.size(), 3);
  for (QQuickItem* text : measured) {
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->property("text").toString().contains(u" LUFS · "_s))
        << text->property("text").toString().toStdString();
  }
  EXPECT_EQ(named(root, u"exportSaved"_s)->property("text").toString(), u"Tone- one-two"_s);
  for (const char* name : {"Tone- one-two.mp3", "Tone- one-two.m4a", "Tone- one-two.wav"})
    EXPECT_TRUE(QFile::exists(QDir(dir.filePath(u"Exports"_s)).filePath(QString::fromUtf8(name)))) << name;
  WindowShot::shot(window, u"export-done"_s);
  EXPECT_EQ(named(root, u"exportShow"_s)->property("title").toString(), u"Show in Files"_s);

  const QString fileManager = qEnvironmentVariable("FAKE_FILE_MANAGER_LOG");
  if (fileManager.isEmpty()) {
    ::testing::internal::CaptureStdout();
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(root, u"exportShow"_s)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "drive shown in Finder 3\n");
    return;
  }
  // One call of the file manager selects the three files.
  QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(root, u"exportShow"_s)));
  QFile calls(fileManager);
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() > 0; }, 5000)) << "the file manager was not asked";
  QTest::qWait(100);
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  QStringList uris;
  for (const char* name : {"Tone- one-two.mp3", "Tone- one-two.m4a", "Tone- one-two.wav"})
    uris << QString::fromUtf8(
        QUrl::fromLocalFile(QDir(dir.filePath(u"Exports"_s)).filePath(QString::fromUtf8(name))).toEncoded());
  EXPECT_EQ(QString::fromUtf8(calls.readAll()), uris.join(u' ') + u" |\n"_s);
}

TEST(ExportSheet, ATitleOfAHundredAndTwentyCJKCharactersExports) {
  QTemporaryDir dir;
  const QString title(120, QChar(0x97F3));
  const auto snapshot = toneEpisode(dir.path(), title.toStdString());
  ExportData data([snapshot] { return snapshot; }, QDir(dir.path()).filePath(u"Exports"_s), nullptr);
  data.exportFiles();
  ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 60000));
  ASSERT_EQ(data.state().kind, ExportData::Kind::done) << data.failure().toStdString();
  const QStringList written = QDir(dir.filePath(u"Exports"_s)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  const QString base = data.savedName();
  EXPECT_TRUE(base.startsWith(title.left(60))) << base.toStdString();
  EXPECT_EQ(written, (QStringList{base + u".m4a"_s, base + u".mp3"_s, base + u".wav"_s}));
}

TEST(ExportSheet, EscapeClosesTheSheetButNotWhileExporting) {
  QTemporaryDir dir;
  const auto snapshot = toneEpisode(dir.path());
  ExportData data([snapshot] { return snapshot; }, QDir(dir.path()).filePath(u"Exports"_s), nullptr);
  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties({{u"model"_s, QVariant::fromValue<QObject*>(&data)}});
  engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Corvane.Design
import Corvane.Export
Window {
    id: shown
    property QtObject model
    property alias sheet: sheet
    width: 620; height: 640; visible: true
    color: Theme.colors.bg
    ExportSheet { id: sheet; parent: Overlay.overlay; anchors.centerIn: parent; exportData: shown.model }
})");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* sheet = window->property("sheet").value<QObject*>();
  ASSERT_NE(sheet, nullptr);
  const auto opened = [&] { return sheet->property("opened").toBool(); };
  const auto closed = [&] { return !sheet->property("visible").toBool(); };

  // Before the run Escape closes the sheet.
  QMetaObject::invokeMethod(sheet, "open");
  ASSERT_TRUE(QTest::qWaitFor(opened, 5000));
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor(closed, 5000));

  // While it runs Escape does nothing; once it has ended, Escape closes the sheet again.
  QMetaObject::invokeMethod(sheet, "open");
  ASSERT_TRUE(QTest::qWaitFor(opened, 5000));
  QQuickItem* root = window->contentItem();  // the overlay of the sheet lies under it too
  QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(root, u"exportStart"_s)));
  ASSERT_EQ(data.state().kind, ExportData::Kind::exporting);
  QTest::keyClick(window, Qt::Key_Escape);
  QTest::qWait(300);
  EXPECT_TRUE(sheet->property("visible").toBool()) << "the sheet went while its export ran";
  ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 60000));
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor(closed, 5000));
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  Theme::shared()->setDark(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
