/*
 * Lets plain synchronous tests drive coroutine code and inspect what the programs it starts leave
 * behind. The waiting helpers block the test while Qt's event loop keeps turning, so a
 * QCoreApplication must exist first. The output functions make gtest's failure messages readable,
 * and the file helpers write scripts and read back results such as process ids.
 */
#pragma once
// Small helpers of the Producer tests: running coroutines to their end, scratch folders and fake
// programs.
#include "Producer/AgentStream.hpp"
#include "Producer/Environment.hpp"
#include "Producer/ProducerToolResult.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <signal.h>

#include <chrono>
#include <ostream>
#include <functional>

// Must stay in the global namespace, where QString lives: gtest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace Producer {

inline std::ostream& operator<<(std::ostream& out, const ProducerToolResult& result) {
  return out << (result.failed ? "failed(\"" : "result(\"") << result.text.toStdString() << "\")";
}

inline std::ostream& operator<<(std::ostream& out, const AgentFailure& failure) {
  // Indexed by the enum's number, so the names must follow the order of AgentFailure::Kind and
  // grow with it.
  const char* kinds[] = {"other", "missing", "signedOut", "limit", "unreachable"};
  out << kinds[int(failure.kind)];
  if (failure.kind == AgentFailure::Kind::other) out << "(\"" << failure.text.toStdString() << "\")";
  return out;
}

inline std::ostream& operator<<(std::ostream& out, const AgentEvent& event) {
  // The same rule holds here for AgentEvent::Kind.
  const char* kinds[] = {"started", "text", "tool", "finished", "paragraph"};
  out << kinds[int(event.kind)];
  if (!event.text.isEmpty()) out << "(\"" << event.text.toStdString() << "\")";
  if (event.failure) out << "(" << *event.failure << ")";
  return out;
}

}  // namespace Producer

namespace Producer::test {

template <class T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

inline QList<AgentEvent> collect(AgentStream stream) { return QCoro::waitFor(stream.all()); }

inline QString fakes() { return QStringLiteral(PRODUCER_TEST_DATA "/fakes"); }

// Writes an executable script.
inline QString script(const QString& path, const QByteArray& text, bool executable = true) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  // Closing flushes the text and releases the write handle; Linux refuses to execute a file that
  // is still open for writing.
  file.close();
  file.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return path;
}

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  // A missing file reads the same as an empty one, and `alive` relies on this for processes that
  // are gone.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Spins the event loop until `done` holds or the time is up.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return QTest::qWaitFor(done, int(limit.count()));
}

// Whether the process whose id is written in `pidFile` still runs (a zombie counts as ended).
inline bool alive(const QString& pidFile) {
  bool ok = false;
  int pid = readAll(pidFile).trimmed().toInt(&ok);
  if (!ok || pid <= 0) return false;
  QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
  // The process name stands in parentheses and may itself contain spaces or ')', so the last ')'
  // counts. In "42 (sh) S 1" it is at index 6 and the state letter at 8.
  qsizetype close = stat.lastIndexOf(')');
  return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

inline Environment baseEnvironment() {
  return Environment{{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                     {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};
}

}  // namespace Producer::test
