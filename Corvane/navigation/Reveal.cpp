/*
 * Asks the desktop's file manager over D-Bus to show files, and opens their folders instead when
 * there is no session bus or the call fails. The outcome reaches the callback either before the
 * function returns or later, from the event loop, when the reply arrives.
 */
#include "Reveal.hpp"

#include "Launch.hpp"
#include "NavigationTexts.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <cstdio>
#include <gio/gio.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// GIO says when no application opens folders, where xdg-open would be started regardless.
bool openFolder(const QUrl& folder) {
  // GIO allocates the error only on failure, and the caller has to free it.
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(folder.toEncoded().constData(), nullptr, &error);
  if (error) g_error_free(error);
  return opened;
}

}  // namespace

void Reveal::inFileManager(const QList<QUrl>& files, Done done) {
  inFileManager(files, Launch::current().drive, openFolder, std::move(done));
}

void Reveal::inFileManager(const QList<QUrl>& files, bool drive, const Opener& opener, Done done) {
  // Holds the callback by reference, so it serves only the answers given before return; the reply
  // handler below keeps its own copy.
  const auto tell = [&done](bool shown) {
    if (done) done(shown);
  };
  if (files.isEmpty()) return tell(false);
  if (drive) {
    std::printf("%s%lld\n", NavigationTexts::driveShown, static_cast<long long>(files.size()));
    std::fflush(stdout);
    return tell(true);
  }
  // Only files of this computer go to the file manager; nothing else is opened.
  QStringList uris;
  QList<QUrl> folders;
  for (const QUrl& file : files) {
    if (!file.isLocalFile()) continue;
    uris.append(QString::fromUtf8(file.toEncoded()));
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
    // Two files in one folder give one entry, so the fallback opens that folder once.
    if (!folders.contains(folder)) folders.append(folder);
  }
  if (uris.isEmpty()) return tell(false);
  // Captured by copy, because the reply may run this after the function has returned.
  const auto openFolders = [folders, opener] {
    bool opened = false;
    // The opener stands left of the "or", so every folder is tried even after one has opened.
    for (const QUrl& folder : folders) opened = opener(folder) || opened;
    return opened;
  };
  auto call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                             u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
  call << uris << QString();
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return tell(openFolders());
  // Answered later, so the window never waits on the file manager.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10'000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, openFolders, done] {
    // An error, which includes no reply within 10 seconds, leads to the folders. The watcher has
    // no parent and must delete itself, deferred because its own signal is still running.
    const bool shown = !watcher->isError() || openFolders();
    watcher->deleteLater();
    if (done) done(shown);
  });
}

}  // namespace Corvane
