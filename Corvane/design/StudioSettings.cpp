#include "StudioSettings.hpp"

#include "VezuveVor/base/PrivateFolders.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString program = u"corvane"_s;

// Where a QSettings of this organization and application keeps its file in the user's folder.
QString userFile(const QString& organization, const QString& application) {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, application).fileName();
}

// The folder and the parents it needs made 0700, and the folder itself set to 0700 when it was
// there already.
bool makePrivateFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  return VezuveVor::makePrivateFolders(path.toStdString()) && ::chmod(path.constData(), 0700) == 0;
}

// The file made empty where it is missing, and 0600 (QSettings keeps a file's mode as it
// replaces it).
bool makePrivateFile(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  const int made = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (made < 0) return false;
  ::close(made);
  return ::chmod(path.constData(), 0600) == 0;
}

// Whether two names are one file on the disk (as on a folder that ignores case).
bool sameFile(const QString& one, const QString& other) {
  struct stat a {
  }, b{};
  return ::stat(QFile::encodeName(one).constData(), &a) == 0 && ::stat(QFile::encodeName(other).constData(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Brings one old file's values into the one file without replacing what it holds, then removes
// the old file (and its folder when nothing else is left there).
bool bringIn(const QString& old, StudioSettings& settings) {
  if (!QFileInfo::exists(old) || sameFile(old, settings.fileName())) return true;
  QSettings from(old, QSettings::IniFormat);
  if (from.status() != QSettings::NoError) return false;
  for (const QString& key : from.allKeys())
    if (!settings.contains(key)) settings.setValue(key, from.value(key));
  settings.sync();
  if (settings.status() != QSettings::NoError) return false;
  if (!QFile::remove(old)) return false;
  QDir().rmdir(QFileInfo(old).path());
  return true;
}

}  // namespace

StudioSettings::StudioSettings(QObject* parent)
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, program, program, parent) {
  // Only the one file: not an organization-wide file nor the system's.
  setFallbacksEnabled(false);
}

bool StudioSettings::prepare() {
  StudioSettings settings;
  const QString file = settings.fileName();
  if (!makePrivateFolder(QFileInfo(file).path()) || !makePrivateFile(file)) return false;
  bool kept = true;
  for (const QString& old : {userFile(u"Unknown Organization"_s, u"Corvane"_s), userFile(u"Corvane"_s, u"Corvane"_s)})
    kept = bringIn(old, settings) && kept;
  return kept;
}

}  // namespace Corvane
