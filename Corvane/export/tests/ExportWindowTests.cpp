// The export sheet in a real window under Xvfb: a small episode of one tone is exported as
// MP3, M4A and WAV, the three rows show what the files measured, and the files are shown in the
// file manager: printed, as under the automation driver, or, run under with-file-manager.sh,
// asked of the stand-in file manager on a private session bus. An episode with Studio sound on is
// exported as `cvtool export` exports it, its voices made through the voice chain while the sheet
// says so. Screenshots in $CORVANE_ARTIFACTS.
#include "AudioCore/FileWriter.hpp"
#include "ExportData.hpp"
#include "Icons.hpp"
#include "QmlFaults.hpp"
#include "Theme.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "ItemTree.hpp"
#include "WindowShot.hpp"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>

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

// An episode of one voice take: a soft tone with pauses in it, three seconds unless told.
ExportData::Snapshot toneEpisode(const QString& folder, const std::string& title = "Tone: one/two",
                                 std::size_t seconds = 3) {
  VezuveVor::EpisodePackage package{std::filesystem::path(QDir(folder).filePath(u"tone.corvane"_s).toStdString())};
  auto episode = VezuveVor::Episode::makeNew(title, 0, 1);
  EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode));
  const std::filesystem::path wav = std::filesystem::path(folder.toStdString()) / "tone.wav";
  std::vector<float> samples(seconds * 48000);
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

// The export screen over the model in a window of its own, shown; none when it could not be made.
QQuickWindow* screenOver(QQmlApplicationEngine& engine, ExportData& data) {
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
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// The samples of a file as ffmpeg decodes them: 32-bit floats, channels interleaved.
QByteArray decoded(const QString& file) {
  QProcess ffmpeg;
  ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-f"_s, u"f32le"_s, u"-"_s});
  EXPECT_TRUE(ffmpeg.waitForFinished(60'000)) << file.toStdString();
  EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
  return ffmpeg.readAllStandardOutput();
}

// The first file below the folder whose name ends so.
QString fileBelow(const QString& folder, const QString& ending) {
  QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext())
    if (const QString file = files.next(); file.endsWith(ending)) return file;
  return {};
}

// The processed files of the package's "sound" folder with the moments they were last written.
QStringList soundFiles(const VezuveVor::EpisodePackage& package) {
  QStringList found;
  QDirIterator files(QString::fromStdString((package.url / "sound").string()), QDir::Files);
  while (files.hasNext()) {
    files.next();
    found << files.fileName() + u' ' + QString::number(files.fileInfo().lastModified().toMSecsSinceEpoch());
  }
  found.sort();
  return found;
}

}  // namespace

TEST(ExportSheet, ExportsTheStudioSoundTheMixStagePlays) {
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    QTemporaryDir dir;
    // Long enough that the making of its Studio sound is seen on the sheet.
    auto snapshot = toneEpisode(dir.path(), "Tone: one/two", 12);
    snapshot.episode.sound = VezuveVor::StudioSound::standard();
    snapshot.episode.sound->on = true;
    ASSERT_TRUE(snapshot.package.write(snapshot.episode));
    ASSERT_FALSE(snapshot.episode.studioSoundWork().empty());

    // The command line's export of the same package, copied before anything is made in it.
    const std::filesystem::path copy = std::filesystem::path(dir.path().toStdString()) / "copy";
    std::filesystem::create_directories(copy);
    std::filesystem::copy(snapshot.package.url, copy / "tone.corvane", std::filesystem::copy_options::recursive);
    QProcess cvtool;
    cvtool.start(QString::fromUtf8(CVTOOL), {u"export"_s, QString::fromStdString((copy / "tone.corvane").string())});
    ASSERT_TRUE(cvtool.waitForFinished(120'000));
    ASSERT_EQ(cvtool.exitCode(), 0) << cvtool.readAllStandardError().toStdString();
    const QByteArray expected = decoded(fileBelow(QString::fromStdString(copy.string()), u".wav"_s));
    ASSERT_FALSE(expected.isEmpty());

    ExportData data([snapshot] { return snapshot; }, QDir(dir.path()).filePath(u"Exports"_s), nullptr);
    QQmlApplicationEngine engine;
    QQuickWindow* window = screenOver(engine, data);
    ASSERT_TRUE(window);
    // The sheet while it makes the voices' Studio sound, shot the moment it says so.
    bool making = false;
    QObject::connect(&data, &ExportData::stateChanged, window, [&] {
      if (making || !data.makingSound()) return;
      making = true;
      WindowShot::shot(window, dark ? u"export-making-sound-dark"_s : u"export-making-sound-light"_s, 1);
    });
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(window->contentItem(), u"exportStart"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 120'000));
    ASSERT_EQ(data.state().kind, ExportData::Kind::done) << data.failure().toStdString();
    EXPECT_TRUE(making) << "the sheet never said it made Studio sound";
    const QString wav = QDir(dir.filePath(u"Exports"_s)).filePath(data.savedName() + u".wav"_s);
    EXPECT_TRUE(decoded(wav) == expected) << "the window's export differs from cvtool's";

    // Exported again, the voices' made files are reused as they are: nothing is made.
    const QStringList made = soundFiles(snapshot.package);
    ASSERT_FALSE(made.isEmpty());
    making = false;
    data.exportFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 120'000));
    ASSERT_EQ(data.state().kind, ExportData::Kind::done) << data.failure().toStdString();
    EXPECT_FALSE(making) << "Studio sound was made again";
    EXPECT_EQ(soundFiles(snapshot.package), made);
    EXPECT_TRUE(decoded(QDir(dir.filePath(u"Exports"_s)).filePath(data.savedName() + u".wav"_s)) == expected);

    if (dark) continue;
    // With Studio sound off the voices go out as recorded, which is not what was heard above.
    auto plain = snapshot;
    plain.episode.sound->on = false;
    ExportData off([plain] { return plain; }, QDir(dir.path()).filePath(u"Plain"_s), nullptr);
    off.exportFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return off.state().kind != ExportData::Kind::exporting; }, 120'000));
    ASSERT_EQ(off.state().kind, ExportData::Kind::done) << off.failure().toStdString();
    const QByteArray recorded = decoded(QDir(dir.filePath(u"Plain"_s)).filePath(off.savedName() + u".wav"_s));
    EXPECT_FALSE(recorded.isEmpty());
    EXPECT_FALSE(recorded == expected);
  }
  Theme::shared()->setDark(true);
}

TEST(ExportSheet, ExportsTheEpisodeAndShowsWhatItMeasured) {
  QTemporaryDir dir;
  const auto snapshot = toneEpisode(dir.path());
  ExportData data([snapshot] { return snapshot; }, QDir(dir.path()).filePath(u"Exports"_s), nullptr);
  QQmlApplicationEngine engine;
  QQuickWindow* window = screenOver(engine, data);
  ASSERT_TRUE(window);
  QQuickItem* root = window->contentItem();
  EXPECT_EQ(named(root, u"exportTarget"_s)->property("text").toString(), u"Podcast apps · −16 LUFS"_s);
  WindowShot::shot(window, u"export-ready"_s);
  EXPECT_FALSE(QDir(dir.filePath(u"Exports"_s)).exists());

  QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(root, u"exportStart"_s)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 60000));
  ASSERT_EQ(data.state().kind, ExportData::Kind::done) << data.failure().toStdString();
  (void)QTest::qWaitFor([&] { return allNamed(root, u"fileRowMeasured"_s).size() == 3; }, 20000);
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
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "drive shown in the file manager 3\n");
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

// An export folder that cannot take the files is named on the sheet as not writable: a folder
// under a regular file, and one the user may not write in (seen only by a user other than root,
// for whom every folder is writable: run as nobody to see it here).
TEST(ExportSheet, AFolderThatCannotBeWrittenIsNamed) {
  QTemporaryDir dir;
  const auto snapshot = toneEpisode(dir.path(), "Tone", 1);
  QFile(dir.filePath(u"file"_s)).open(QIODevice::WriteOnly);
  QDir(dir.path()).mkdir(u"ro"_s);
  QFile::setPermissions(dir.filePath(u"ro"_s), QFile::ReadOwner | QFile::ExeOwner);
  const QString advice = u" couldn't be written. Check that its folder is there and that you can write in it."_s;
  const struct {
    const char* name;
    QString folder;
    QString named;  // the start of the path the sheet names
  } cases[] = {{"under a regular file", dir.filePath(u"file/Exports"_s), dir.filePath(u"file/Exports"_s)},
               {"read-only", dir.filePath(u"ro"_s), dir.filePath(u"ro/Tone."_s)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == std::string("read-only") && ::geteuid() == 0) {
      std::cout << "not seen as root, for whom every folder is writable: the read-only folder\n";
      continue;
    }
    ExportData data([snapshot] { return snapshot; }, c.folder, nullptr);
    QQmlApplicationEngine engine;
    QQuickWindow* window = screenOver(engine, data);
    ASSERT_TRUE(window);
    QQuickItem* root = window->contentItem();
    QTest::mouseClick(window, Qt::LeftButton, {}, middle(named(root, u"exportStart"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.state().kind != ExportData::Kind::exporting; }, 60000));
    ASSERT_EQ(data.state().kind, ExportData::Kind::failed);
    QQuickItem* failure = named(root, u"exportFailure"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure->isVisible(); }, 5000));
    const QString shown = failure->property("text").toString();
    EXPECT_TRUE(shown.startsWith(c.named) && shown.endsWith(advice)) << shown.toStdString();
    const QString shot = c.folder.endsWith(u"ro"_s) ? u"export-read-only"_s : u"export-under-a-file"_s;
    Theme::shared()->setDark(false);
    WindowShot::shot(window, shot + u"-light"_s);
    Theme::shared()->setDark(true);
    WindowShot::shot(window, shot + u"-dark"_s);
  }
  EXPECT_TRUE(QDir(dir.filePath(u"ro"_s)).isEmpty());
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
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
