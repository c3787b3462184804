/*
 * Finds out whether a newer version of the program can be had through apt, and words the answer
 * for the window. A check runs two programs in turn without blocking: dpkg-query tells whether the
 * package owns the program, and if so apt-cache policy tells which versions and sources apt knows.
 * Control goes from check through run to askedDpkg, through run again to askedApt, and ends in
 * finish, which early failures reach directly. While m_process is set a check is under way; finish
 * clears it. The parsing in owns and read works on plain text and starts no process.
 */
#include "PackageUpdates.hpp"

#include "NavigationTexts.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// dpkg and apt answer in a few milliseconds; one that hangs is given up on.
constexpr int answerWithin = 60'000;

}  // namespace

PackageUpdates::PackageUpdates(QString program, QString root, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_root(std::move(root)) {}

PackageUpdates::~PackageUpdates() {
  if (m_process) {
    // Disconnected first, because killing and waiting make the process emit signals whose handlers
    // would use this object while it is being destroyed. The wait is at most one second.
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(1000);
  }
}

PackageUpdates* PackageUpdates::shared() {
  // Needs the application object to exist already, both for the program's path and as the parent.
  static PackageUpdates* made = new PackageUpdates(QCoreApplication::applicationFilePath(), u"/"_s,
                                                   QCoreApplication::instance());
  return made;
}

bool PackageUpdates::owns(int dpkgStatus, const QString& dpkgOutput) {
  // "corvane: /usr/bin/corvane"; a path that several packages share lists them all before the colon.
  if (dpkgStatus != 0) return false;
  for (const QString& line : dpkgOutput.split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(u": "_s);
    if (colon < 0) continue;
    // From "other, corvane: /usr/bin/corvane" the names are "other" and "corvane"; the name must
    // match whole, not in part.
    for (const QString& name : line.left(colon).split(u", "_s))
      if (name.trimmed() == QLatin1StringView(package)) return true;
  }
  return false;
}

PackageUpdates::Versions PackageUpdates::read(bool owned, const QString& policy) {
  Versions versions;
  if (!owned) {
    versions.kind = Versions::Kind::notPackaged;
    return versions;
  }
  // "  Installed: V", "  Candidate: V", then the version table: each version ("***" marks the
  // installed one) with the sources that offer it beneath, dpkg's status file among them.
  static const QRegularExpression field(u"^\\s+(Installed|Candidate):\\s*(\\S+)\\s*$"_s);
  // Matches a table line such as " *** 1.2 500": an optional mark, the version, then its priority.
  // The source pattern below wants the priority first and the source after it.
  static const QRegularExpression version(u"^\\s*(?:\\*\\*\\*)?\\s+(\\S+)\\s+-?\\d+\\s*$"_s);
  static const QRegularExpression source(u"^\\s+-?\\d+\\s+(\\S.*?)\\s*$"_s);
  bool table = false, offered = false;
  for (const QString& line : policy.split(u'\n')) {
    if (line.trimmed() == u"Version table:"_s) {
      table = true;
      continue;
    }
    if (!table) {
      const auto match = field.match(line);
      if (!match.hasMatch()) continue;
      // An empty string stands for apt's "(none)" from here on; the choice of kind below relies on
      // it.
      const QString value = match.captured(2) == u"(none)"_s ? QString() : match.captured(2);
      (match.captured(1) == u"Installed"_s ? versions.installed : versions.candidate) = value;
      continue;
    }
    // A version that is a bare number, as in "     5 500", fits the source pattern too, so a line
    // that fits the version pattern is not counted as a source.
    const auto from = source.match(line);
    // Any source but dpkg's own status file is a repository apt reads.
    if (from.hasMatch() && !from.captured(1).endsWith(u"/dpkg/status"_s) && !version.match(line).hasMatch())
      offered = true;
  }
  // The order decides: no installed version comes first, then no repository, and only then are the
  // versions compared. They are compared as text for being different, not for which is higher:
  // installed 1.2 and candidate 1.3 with a repository give newer.
  if (versions.installed.isEmpty()) {
    // dpkg names the program as the package's, yet apt has no installed version of it.
    versions.kind = Versions::Kind::unknown;
    versions.error = NavigationTexts::updatesNotInstalled;
  } else if (!offered) {
    versions.kind = Versions::Kind::noRepository;
  } else if (!versions.candidate.isEmpty() && versions.candidate != versions.installed) {
    versions.kind = Versions::Kind::newer;
  } else {
    versions.kind = Versions::Kind::upToDate;
  }
  return versions;
}

QString PackageUpdates::title(const Versions& versions) {
  switch (versions.kind) {
    case Versions::Kind::notPackaged:
      return NavigationTexts::updatesNotPackagedTitle;
    case Versions::Kind::noRepository:
      return NavigationTexts::updatesNoRepositoryTitle;
    case Versions::Kind::upToDate:
      return NavigationTexts::updatesUpToDateTitle.arg(versions.installed);
    case Versions::Kind::newer:
      return NavigationTexts::updatesNewerTitle.arg(versions.candidate);
    case Versions::Kind::unknown:
      return NavigationTexts::updatesUnknownTitle;
  }
  return {};
}

QString PackageUpdates::sentence(const Versions& versions) {
  switch (versions.kind) {
    case Versions::Kind::notPackaged:
      return NavigationTexts::updatesNotPackaged;
    case Versions::Kind::noRepository:
      return NavigationTexts::updatesNoRepository.arg(versions.installed);
    case Versions::Kind::upToDate:
      return NavigationTexts::updatesUpToDate.arg(versions.installed);
    case Versions::Kind::newer:
      // Both values go in with one call, so the text of the first is not searched for %2.
      return NavigationTexts::updatesNewer.arg(versions.installed, versions.candidate);
    case Versions::Kind::unknown:
      return NavigationTexts::updatesUnknown.arg(versions.error);
  }
  return {};
}

// Hiding does not stop a check under way; its finish shows the answer again.
void PackageUpdates::setShown(bool shown) {
  if (m_shown == shown) return;
  m_shown = shown;
  Q_EMIT changed();
}

void PackageUpdates::check() {
  if (m_process) return;
  const QDir root(m_root);
  QStringList dpkg;
  // Another root points dpkg at its own database: "/srv/x" gives --admindir=/srv/x/var/lib/dpkg.
  if (m_root != u"/"_s) dpkg << u"--admindir=%1"_s.arg(root.filePath(u"var/lib/dpkg"_s));
  dpkg << u"-S"_s << m_program;
  // Said before asking: a program that cannot start is answered at once, and its answer stands.
  m_title = NavigationTexts::updatesAskingTitle;
  m_answer = NavigationTexts::updatesAsking;
  m_shown = true;
  Q_EMIT changed();
  run(u"dpkg-query"_s, dpkg, &PackageUpdates::askedDpkg);
}

// Starts one program and sees to it that one outcome follows: it could not start, it was killed or
// crashed, or it ended by itself and `next` gets its exit status and output. `next` must either
// call run again or finish, or m_process stays set and later checks do nothing.
void PackageUpdates::run(const QString& program, const QStringList& arguments,
                         void (PackageUpdates::*next)(int, const QString&)) {
  auto* process = new QProcess(this);
  m_process = process;
  // Their own words, whatever the person's language: the answer is read, not shown.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
  process->setProcessEnvironment(environment);
  // With nothing to read, the program cannot sit waiting for input.
  process->setStandardInputFile(QProcess::nullDevice());
  // A child of the process, so it goes with it. Each program has its own limit, so a check of two
  // may take twice answerWithin.
  auto* limit = new QTimer(process);
  limit->setSingleShot(true);
  connect(limit, &QTimer::timeout, process, &QProcess::kill);
  connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
    // Other errors, such as a crash, are followed by finished, which gives the answer; acting on
    // them here would answer twice.
    if (error != QProcess::FailedToStart) return;
    process->deleteLater();
    finish({.kind = Versions::Kind::unknown, .error = NavigationTexts::updatesNotStarted.arg(program)});
  });
  connect(process, &QProcess::finished, this, [this, process, program, next](int status, QProcess::ExitStatus how) {
    // Deletion waits for the event loop, so the output can still be read below, and the process is
    // not destroyed inside its own signal.
    process->deleteLater();
    const QString output = QString::fromUtf8(process->readAllStandardOutput());
    if (how != QProcess::NormalExit) {
      finish({.kind = Versions::Kind::unknown, .error = NavigationTexts::updatesNoAnswer.arg(program)});
      return;
    }
    (this->*next)(status, output);
  });
  process->start(program, arguments);
  // A failed start may already have led to finish inside start(); the process and this timer still
  // exist then, as deleteLater has not yet run.
  limit->start(answerWithin);
}

void PackageUpdates::askedDpkg(int status, const QString& output) {
  m_owned = owns(status, output);
  // A dpkg-query that ends with an error counts as not owned too, and apt is not asked.
  if (!m_owned) {
    finish(read(false, {}));
    return;
  }
  QStringList apt;
  if (m_root != u"/"_s) apt << u"-o"_s << u"Dir=%1/"_s.arg(QDir(m_root).absolutePath());
  apt << u"policy"_s << QString::fromLatin1(package);
  run(u"apt-cache"_s, apt, &PackageUpdates::askedApt);
}

void PackageUpdates::askedApt(int status, const QString& output) {
  if (status != 0) {
    finish({.kind = Versions::Kind::unknown, .error = NavigationTexts::updatesFailed.arg(status)});
    return;
  }
  finish(read(m_owned, output));
}

void PackageUpdates::finish(const Versions& versions) {
  // Cleared before the signals, so that a slot on either of them can start a new check.
  m_process = nullptr;
  m_title = title(versions);
  m_answer = sentence(versions);
  m_shown = true;
  Q_EMIT changed();
  Q_EMIT answered(versions);
}

}  // namespace Corvane

#include "moc_PackageUpdates.cpp"
