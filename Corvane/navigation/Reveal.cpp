#include "Reveal.hpp"

#include "Launch.hpp"
#include "NavigationTexts.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace Corvane {

void Reveal::inFileManager(const QList<QUrl>& files) {
  inFileManager(files, Launch::current().drive, [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

void Reveal::inFileManager(const QList<QUrl>& files, bool drive, const Opener& opener) {
  if (files.isEmpty()) return;
  if (drive) {
    std::printf("%s%lld\n", NavigationTexts::driveShown, static_cast<long long>(files.size()));
    std::fflush(stdout);
    return;
  }
  // Only files of this computer go to the file manager; nothing else is opened.
  QStringList uris;
  QList<QUrl> folders;
  for (const QUrl& file : files) {
    if (!file.isLocalFile()) continue;
    uris.append(QString::fromUtf8(file.toEncoded()));
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
    if (!folders.contains(folder)) folders.append(folder);
  }
  if (uris.isEmpty()) return;
  auto call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                             u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
  call << uris << QString();
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    for (const QUrl& folder : folders) opener(folder);
    return;
  }
  // Answered later, so the window never waits on the file manager.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10'000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folders, opener] {
    if (watcher->isError())
      for (const QUrl& folder : folders) opener(folder);
    watcher->deleteLater();
  });
}

}  // namespace Corvane
