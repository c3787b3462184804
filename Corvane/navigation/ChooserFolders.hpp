#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QSettings;

namespace Corvane {

// Where the window's file choosers open: the folder the person last chose a file from for that
// kind of file ("recordings", "sounds", "notes", "pictures", "music"), kept in the user settings;
// before that, or once that folder is gone, the Music folder for recordings and the home folder
// for the rest. The folders are the launch's, so that --home keeps a run to its own.
class ChooserFolders : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // The folder a chooser of the kind opens in, as a file URL.
  Q_INVOKABLE QUrl folder(const QString& kind) const;
  // The files a chooser of the kind answered with: the folder of the first is remembered.
  Q_INVOKABLE void chose(const QString& kind, const QList<QUrl>& files) const;

  // The same over given folders and settings, for tests.
  static QString folder(const QString& kind, QSettings& settings, const QString& home, const QString& music);
  static void chose(const QString& kind, const QList<QUrl>& files, QSettings& settings);
};

}  // namespace Corvane
