#include "SingleStudio.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QString runtimeFolder() {
  // XDG_RUNTIME_DIR is the user's own (0700); Qt falls back to a private folder of its own.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace

QString SingleStudio::nameFor(const QString& home) {
  const QString canonical =
      QDir(home).canonicalPath().isEmpty() ? QDir::cleanPath(QDir(home).absolutePath()) : QDir(home).canonicalPath();
  const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QDir(runtimeFolder()).filePath(u"corvane-"_s + QString::fromLatin1(digest));
}

SingleStudio::SingleStudio(std::unique_ptr<QLockFile> lock) : lock_(std::move(lock)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      // The caller's words are not read: a second start only ever asks for the window.
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromServer();
      Q_EMIT raiseAsked();
    }
  });
}

std::unique_ptr<SingleStudio> SingleStudio::claim(const QString& home) {
  const QString name = nameFor(home);
  auto lock = std::make_unique<QLockFile>(name + u".lock"_s);
  lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
  if (!lock->tryLock(0)) {
    QLocalSocket socket;
    socket.connectToServer(name + u".socket"_s);
    if (socket.waitForConnected(2000)) socket.disconnectFromServer();
    return nullptr;
  }
  std::unique_ptr<SingleStudio> studio(new SingleStudio(std::move(lock)));
  QLocalServer::removeServer(name + u".socket"_s);  // left by a studio that ended without its lock
  studio->server_.setSocketOptions(QLocalServer::UserAccessOption);
  studio->server_.listen(name + u".socket"_s);
  return studio;
}

}  // namespace Corvane

#include "moc_SingleStudio.cpp"
