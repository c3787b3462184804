/*
 * Helpers for starting, signalling and awaiting child processes, and for checking their paths and
 * output.
 */
#include "ChildProcess.hpp"

#include "Producer/Promise.hpp"

#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Producer::child {

QProcessEnvironment systemEnvironment(const Environment& environment) {
  QProcessEnvironment result;
  for (auto it = environment.begin(); it != environment.end(); ++it) result.insert(it.key(), it.value());
  return result;
}

void ownGroup(QProcess& process) {
  // Runs in the child between fork and exec, where only async-signal-safe calls such as setpgid
  // are allowed.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void signalGroup(const QProcess& process, int signal) {
  if (process.state() == QProcess::NotRunning) return;
  qint64 pid = process.processId();
  // With a pid of 0, kill would signal the application's own group.
  if (pid <= 0) return;
  // The group leader is the child itself; while QProcess has not reaped it, its id is not reused.
  if (::kill(-pid_t(pid), signal) != 0) ::kill(pid_t(pid), signal);
}

QCoro::Task<bool> waitForExit(QProcess* process, std::chrono::milliseconds limit) {
  if (!process || process->state() == QProcess::NotRunning) co_return true;
  Promise<bool> ended;
  // Receiver of the connections below: they are cut when this coroutine's frame goes.
  QObject watch;
  QObject::connect(process, &QProcess::finished, &watch, [ended] { ended.set(true); });
  // A process object destroyed during the wait counts as ended, so the waiter is not left hanging.
  QObject::connect(process, &QObject::destroyed, &watch, [ended] { ended.set(true); });
  QTimer timer;
  if (limit.count() >= 0) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &watch, [ended] { ended.set(false); });
    timer.start(limit);
  }
  co_return co_await ended.wait();
}

bool isExecutableFile(const QString& path) {
  if (path.isEmpty()) return false;
  QByteArray native = path.toLocal8Bit();
  struct stat info {};
  // Folders carry the execute bit too, so only regular files pass; stat follows symbolic links.
  if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return ::access(native.constData(), X_OK) == 0;
}

QString strictUtf8(const QByteArray& bytes) {
  // Stateless makes a character cut off at the end an error instead of a remainder kept for more
  // bytes.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  return decoder.hasError() ? QString() : text;
}

}  // namespace Producer::child
