// Where the file choosers open, and whether the desktop portal's file chooser answers: on no bus,
// on a bus without a portal, and on one where the stand-in portal answers.
#include "ChooserFolders.hpp"
#include "DesktopPortal.hpp"

#include "StopProcess.hpp"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(ChooserFolders, MusicForRecordingsHomeForTheRestThenTheLastChosenFolder) {
  QTemporaryDir home;
  QDir(home.path()).mkpath(u"Music"_s);
  QDir(home.path()).mkpath(u"Talks/Old"_s);
  const QString music = QDir(home.path()).filePath(u"Music"_s);
  const QString talks = QDir(home.path()).filePath(u"Talks"_s);
  QSettings settings(home.filePath(u"settings.ini"_s), QSettings::IniFormat);
  const auto folder = [&](const QString& kind) { return ChooserFolders::folder(kind, settings, home.path(), music); };

  EXPECT_EQ(folder(u"recordings"_s), music);
  EXPECT_EQ(folder(u"notes"_s), home.path());
  // Without a Music folder, recordings are looked for at home too.
  EXPECT_EQ(ChooserFolders::folder(u"recordings"_s, settings, home.path(), home.filePath(u"none"_s)), home.path());

  // Each kind remembers its own; a cancelled chooser (no files) or a file elsewhere than on
  // this computer changes nothing.
  ChooserFolders::chose(u"recordings"_s, {QUrl::fromLocalFile(talks + u"/one.wav"_s), QUrl::fromLocalFile(u"/x/two.wav"_s)},
                        settings);
  ChooserFolders::chose(u"notes"_s, {}, settings);
  ChooserFolders::chose(u"notes"_s, {QUrl(u"https://example.com/notes.txt"_s)}, settings);
  EXPECT_EQ(folder(u"recordings"_s), talks);
  EXPECT_EQ(folder(u"notes"_s), home.path());
  ChooserFolders::chose(u"notes"_s, {QUrl::fromLocalFile(talks + u"/Old/notes.txt"_s)}, settings);
  EXPECT_EQ(folder(u"notes"_s), talks + u"/Old"_s);
  // A folder that has gone since is not opened.
  ASSERT_TRUE(QDir(talks + u"/Old"_s).removeRecursively());
  EXPECT_EQ(folder(u"notes"_s), home.path());
}

TEST(DesktopPortal, TheFileChooserAnswersOnlyWhereAPortalServesIt) {
  EXPECT_FALSE(DesktopPortal::fileChooserAnswers({}, 1000));
  EXPECT_FALSE(DesktopPortal::fileChooserAnswers("unix:path=/nonexistent/bus", 1000));

  QProcess bus;
  bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
  if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) GTEST_SKIP() << "dbus-daemon did not start";
  const QByteArray address = bus.readLine().trimmed();
  ASSERT_FALSE(address.isEmpty());
  // A bus without a portal says so at once.
  EXPECT_FALSE(DesktopPortal::fileChooserAnswers(address, 5000));

  QProcess portal;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address));
  portal.setProcessEnvironment(environment);
  portal.start(u"/usr/bin/python3"_s, {QString::fromUtf8(CORVANE_FAKE_PORTAL)});
  ASSERT_TRUE(portal.waitForStarted(5000));
  ASSERT_TRUE(portal.waitForReadyRead(20'000)) << portal.readAllStandardError().toStdString();
  EXPECT_EQ(portal.readLine().trimmed(), "ready");
  EXPECT_TRUE(DesktopPortal::fileChooserAnswers(address, 5000));
  CorvaneTesting::stopProcess(portal);
  CorvaneTesting::stopProcess(bus);
}
