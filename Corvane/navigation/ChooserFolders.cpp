/*
 * Stores one folder per kind under its own settings key and checks it again at each reading. The
 * invokable methods open the settings and pass them, with the launch's folders, to the static
 * overloads that hold the rules.
 */
#include "ChooserFolders.hpp"

#include "Launch.hpp"
#include "StudioSettings.hpp"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QString key(const QString& kind) { return u"choosers/"_s + kind; }

// The launch's home and Music folders: the library lies in Music/Corvane.
QString homeFolder() {
  const Launch& launch = Launch::current();
  return launch.home ? *launch.home : QDir::homePath();
}

// The parent of the episodes folder: Music/Corvane gives Music.
QString musicFolder() { return QFileInfo(Launch::current().episodes).path(); }

}  // namespace

QString ChooserFolders::folder(const QString& kind, QSettings& settings, const QString& home, const QString& music) {
  const QString last = settings.value(key(kind)).toString();
  // A deleted folder is passed over but its key stays, so it counts again if it returns.
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  if (kind == u"recordings"_s && QFileInfo(music).isDir()) return music;
  return home;
}

void ChooserFolders::chose(const QString& kind, const QList<QUrl>& files, QSettings& settings) {
  // A cancelled chooser or a remote file leaves the remembered folder unchanged.
  if (files.isEmpty() || !files.first().isLocalFile()) return;
  settings.setValue(key(kind), QFileInfo(files.first().toLocalFile()).absolutePath());
}

QUrl ChooserFolders::folder(const QString& kind) const {
  StudioSettings settings;
  return QUrl::fromLocalFile(folder(kind, settings, homeFolder(), musicFolder()));
}

void ChooserFolders::chose(const QString& kind, const QList<QUrl>& files) const {
  StudioSettings settings;
  chose(kind, files, settings);
}

}  // namespace Corvane

#include "moc_ChooserFolders.cpp"
