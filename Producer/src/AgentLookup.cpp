/*
 * Prepares the environment in which agent programs run and looks for one of them there.
 * environment() asks the user's login shell for its PATH and puts it over the inherited one;
 * find() walks the PATH it is given and asks the first match whether the user is signed in. Both
 * run their child through launch(), which returns nothing when the child cannot start or overruns
 * its limit.
 */
#include "Producer/AgentLookup.hpp"

#include "ChildProcess.hpp"

#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

namespace Producer {

namespace {

// Printed on both sides of the PATH, so that anything the shell's start-up files write to standard
// output can be cut away.
const QString pathMarker = QStringLiteral("__corvane_path__");

}  // namespace

QString AgentLookup::rawValue(Kind kind) {
  return kind == Kind::claudeCode ? QStringLiteral("claude") : QStringLiteral("codex");
}

QString AgentLookup::loginShell() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system names no size; the buffer then gets 16384 bytes.
  std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, so `found` has to be tested too.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_shell &&
      found->pw_shell[0] == '/') {
    QString shell = child::strictUtf8(QByteArray(found->pw_shell));
    if (!shell.isEmpty()) return shell;
  }
  return QStringLiteral("/bin/sh");
}

QCoro::Task<Environment> AgentLookup::environment() {
  co_return co_await environment(processEnvironment(), loginShell(), Limits{});
}

QCoro::Task<Environment> AgentLookup::environment(Environment own, QString shell, Limits limits) {
  Environment result = own;
  // When the shell fails or takes too long, the inherited PATH stays.
  if (auto path = co_await loginPath(shell, own, limits.shell)) result.insert(QStringLiteral("PATH"), *path);
  // Agent programs do not see these variables even if the application itself was started with
  // them. erase already gives the next entry, so the iterator is advanced only when nothing was
  // removed.
  for (auto it = result.begin(); it != result.end();) {
    if (it.key() == u"CLAUDECODE" || it.key().startsWith(u"CLAUDE_CODE_"))
      it = result.erase(it);
    else
      ++it;
  }
  co_return result;
}

QCoro::Task<std::optional<QString>> AgentLookup::loginPath(QString shell, Environment own,
                                                           std::chrono::milliseconds limit) {
  QStringList arguments{QStringLiteral("-l"), QStringLiteral("-c"),
                        QStringLiteral("printf '%1%s%1' \"$PATH\"").arg(pathMarker)};
  auto launched = co_await launch(shell, arguments, own, limit);
  if (!launched || launched->status != 0) co_return std::nullopt;
  QStringList parts = launched->output.split(pathMarker);
  // Output of "hello", marker, "/usr/bin", marker splits into "hello", "/usr/bin" and an empty
  // part; fewer than three parts mean that a marker is missing.
  if (parts.size() < 3 || parts[1].isEmpty()) co_return std::nullopt;
  co_return parts[1];
}

QCoro::Task<std::optional<AgentLookup::Found>> AgentLookup::find(Kind kind, Environment environment) {
  co_return co_await find(kind, std::move(environment), Limits{});
}

QCoro::Task<std::optional<AgentLookup::Found>> AgentLookup::find(Kind kind, Environment environment, Limits limits) {
  QString program;
  for (const QString& folder : environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts)) {
    // Relative entries would depend on the folder the program happens to start in.
    if (!QDir::isAbsolutePath(folder)) continue;
    QString candidate = QDir(folder).filePath(rawValue(kind));
    if (child::isExecutableFile(candidate)) {
      program = candidate;
      break;
    }
  }
  if (program.isEmpty()) co_return std::nullopt;
  QStringList arguments = kind == Kind::claudeCode
                              ? QStringList{QStringLiteral("auth"), QStringLiteral("status"), QStringLiteral("--json")}
                              : QStringList{QStringLiteral("login"), QStringLiteral("status")};
  auto launched = co_await launch(program, arguments, environment, limits.signIn);
  // A program that was found is returned even when its status call fails or times out; it then
  // counts as not signed in.
  co_return Found{program, launched && launched->status == 0};
}

QCoro::Task<std::optional<AgentLookup::Launched>> AgentLookup::launch(QString program, QStringList arguments,
                                                                      Environment environment,
                                                                      std::chrono::milliseconds limit) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessEnvironment(child::systemEnvironment(environment));
  process.setWorkingDirectory(QDir::tempPath());
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  child::ownGroup(process);
  process.start();
  if (!process.waitForStarted(-1)) co_return std::nullopt;
  bool done = co_await child::waitForExit(&process, limit);
  if (!done || process.state() != QProcess::NotRunning) {
    child::signalGroup(process, SIGKILL);
    // SIGKILL cannot be caught, so this wait has no limit; it lets the child be reaped before
    // `process` is destroyed.
    co_await child::waitForExit(&process, std::chrono::milliseconds(-1));
    co_return std::nullopt;
  }
  // A child ended by a signal gives -1, so it cannot pass for a success.
  qint32 status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  co_return Launched{status, child::strictUtf8(process.readAllStandardOutput())};
}

}  // namespace Producer
