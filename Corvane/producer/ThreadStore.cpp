#include "ThreadStore.hpp"

#include "ProducerTexts.hpp"

#include "VezuveVor/base/PrivateFolders.hpp"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <qcoro/qcorosignal.h>

namespace Corvane {

ThreadStore::ThreadStore(std::optional<QString> folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
  setObjectName(QStringLiteral("Producer"));
}

ThreadStore::~ThreadStore() {
  {
    std::lock_guard hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  // What is queued is still written: the conversation is on disk when the store goes.
  if (writer_.joinable()) writer_.join();
}

bool ThreadStore::isKey(const QString& key) {
  // Anchored on the whole text: "$" alone would let a trailing line break through.
  static const QRegularExpression id(QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{1,8}_[a-z0-9]{12}")));
  return key == QStringLiteral("studio") || id.match(key).hasMatch();
}

QString ThreadStore::fileName(const QString& key) {
  if (isKey(key)) return key + QStringLiteral(".json");
  // An episode made elsewhere: its identity, whatever it holds, becomes a name of hex digits
  // that no identity of the studio's own form can take.
  const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("episode-") + QString::fromLatin1(digest) + QStringLiteral(".json");
}

std::optional<QString> ThreadStore::file(const QString& key) const {
  if (!folder_ || key.isEmpty()) return std::nullopt;
  return QDir(*folder_).filePath(fileName(key));
}

ProducerThread ThreadStore::read(const QString& key) {
  const auto path = file(key);
  if (!path) return {};
  QFile stored(*path);
  if (!stored.exists()) return {};
  if (stored.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = stored.readAll();
    if (stored.error() == QFileDevice::NoError) {
      if (auto thread = ProducerThread::decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return std::move(*thread);
    }
  }
  if (!damaged_.contains(key)) damaged_.append(key);
  return {};
}

bool ThreadStore::keepAside(const QString& key) {
  if (!damaged_.contains(key)) return true;
  const auto path = file(key);
  if (!QFile::exists(*path)) {
    damaged_.removeAll(key);
    return true;
  }
  // The first free name: a file kept aside in the same second already has the plain one.
  const QString base = QFileInfo(fileName(key)).completeBaseName();
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
  for (int n = 1; n < 1000; ++n) {
    const QString aside = n == 1 ? QStringLiteral("%1 (damaged %2).json").arg(base, stamp)
                                 : QStringLiteral("%1 (damaged %2 %3).json").arg(base, stamp).arg(n);
    const QByteArray from = QFile::encodeName(*path);
    const QByteArray to = QFile::encodeName(QDir(*folder_).filePath(aside));
    // Never over another kept file, even one that appears meanwhile.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
      damaged_.removeAll(key);
      keptAside_ = aside;
      Q_EMIT keptAsideChanged();
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

std::optional<QString> ThreadStore::takeKeptAside() { return std::exchange(keptAside_, std::nullopt); }

void ThreadStore::save(const QString& key, const ProducerThread& thread) {
  const auto path = file(key);
  if (!path) return;
  auto bytes = thread.encode();
  if (!bytes) return;
  // The only copy of an earlier conversation is never written over.
  if (!keepAside(key)) return;
  {
    std::lock_guard hold(lock_);
    // A save of the key that is still waiting gives way to this newer one.
    for (auto& job : queue_)
      if (job.key == key) {
        job.bytes = std::move(*bytes);
        return;
      }
    queue_.push_back({key, *path, std::move(*bytes)});
  }
  if (pending_++ == 0) Q_EMIT writingChanged();
  // The writer starts with the first save: a studio that saves no conversation starts none.
  if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
  wake_.notify_one();
}

void ThreadStore::run() {
  for (;;) {
    Job job;
    VezuveVor::FileCalls calls;
    {
      std::unique_lock hold(lock_);
      wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      calls = calls_;
    }
    VezuveVor::makePrivateFolders(QFileInfo(job.path).absolutePath().toStdString());
    // A failed write leaves the file as it was; the next save of the key tries again.
    (void)VezuveVor::writeDurably(job.bytes, job.path.toStdString(), calls);
    QMetaObject::invokeMethod(this, &ThreadStore::finished, Qt::QueuedConnection);
  }
}

void ThreadStore::finished() {
  if (pending_ > 0 && --pending_ == 0) Q_EMIT writingChanged();
}

QCoro::Task<> ThreadStore::written() {
  QPointer<ThreadStore> self(this);
  while (self && self->pending_ > 0) co_await qCoro(self.data(), &ThreadStore::writingChanged);
}

void ThreadStore::useFileCalls(VezuveVor::FileCalls calls) {
  std::lock_guard hold(lock_);
  calls_ = std::move(calls);
}

}  // namespace Corvane

#include "moc_ThreadStore.cpp"
