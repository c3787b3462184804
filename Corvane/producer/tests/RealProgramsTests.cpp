// The real Claude Code and Codex, installed from npm into a scratch folder of the build, run by the
// real agent engine against a fake of their model service on 127.0.0.1: one turn each asks for the
// studio tool rename_episode, which renames the episode as one undo step with its card. Where the
// programs cannot be had or do not run here, the test is skipped with what they said.
#include "StudioToolsFixture.hpp"

#include "Agents.hpp"
#include "ProducerData.hpp"

#include "Producer/OstrelEngine.hpp"

#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <iostream>

using namespace Corvane;
using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef CORVANE_OSTREL_BIN

const QString scratch = QStringLiteral(CORVANE_PROGRAMS_SCRATCH);

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a process said on both its streams, cut to its last few thousand characters.
QString said(QProcess& process) {
  const QByteArray all = process.readAllStandardOutput() + process.readAllStandardError();
  return QString::fromUtf8(all.right(4000)).trimmed();
}

// The programs as the committed lock names them, brought into the scratch folder by one test at a
// time (npm checks each package against the lock's integrity hash; no install scripts are run).
// Empty when they are there, else why not.
QString install() {
  const QString npm = QStandardPaths::findExecutable(u"npm"_s);
  if (npm.isEmpty() || QStandardPaths::findExecutable(u"node"_s).isEmpty()) return u"node or npm is not installed"_s;
  QDir().mkpath(scratch);
  QLockFile lock(scratch + u"/.lock"_s);
  lock.setStaleLockTime(0);
  if (!lock.lock()) return u"the scratch folder could not be locked"_s;
  bool changed = false;
  for (const char* name : {"package.json", "package-lock.json"}) {
    const QByteArray bytes = readAll(QStringLiteral(CORVANE_PROGRAMS_DIR "/") + QLatin1StringView(name));
    if (bytes.isEmpty()) return u"the program list is missing"_s;
    if (readAll(scratch + u'/' + QLatin1StringView(name)) == bytes) continue;
    QSaveFile copy(scratch + u'/' + QLatin1StringView(name));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
      return u"the program list could not be copied"_s;
    changed = true;
  }
  const QString done = scratch + u"/node_modules/.installed"_s;
  if (!changed && QFile::exists(done)) return {};
  QFile::remove(done);
  QProcess npmCi;
  npmCi.setWorkingDirectory(scratch);
  npmCi.start(npm, {u"ci"_s, u"--ignore-scripts"_s, u"--no-audit"_s, u"--no-fund"_s});
  if (!npmCi.waitForFinished(600000)) {
    npmCi.kill();
    npmCi.waitForFinished();
    return u"npm ci took over ten minutes: "_s + said(npmCi);
  }
  if (npmCi.exitStatus() != QProcess::NormalExit || npmCi.exitCode() != 0)
    return u"npm ci failed (no network?): "_s + said(npmCi);
  QFile mark(done);
  if (!mark.open(QIODevice::WriteOnly)) return u"the scratch folder is not writable"_s;
  return {};
}

struct Program {
  Brain brain;
  const char* name;
};
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class RealProgram : public Corvane::testing::ToolsTest, public ::testing::WithParamInterface<Program> {
 protected:
  void SetUp() override {
    if (const QString why = install(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    // Claude Code's own binary from its platform's package (its install script, which would put
    // it in place, is not run); Codex's launcher picks its platform's binary itself.
    QString program = scratch + u"/node_modules/.bin/codex"_s;
    if (GetParam().brain == Brain::claudeCode) {
      const QDir packages(scratch + u"/node_modules/@anthropic-ai"_s);
      program.clear();
      for (const QString& platform : packages.entryList({u"claude-code-linux-*"_s}, QDir::Dirs))
        if (QFileInfo(packages.filePath(platform + u"/claude"_s)).isExecutable() && program.isEmpty())
          program = packages.filePath(platform + u"/claude"_s);
      if (program.isEmpty()) GTEST_SKIP() << "npm installed no Claude Code binary for this computer";
    }
    QProcess version;
    version.start(program, {u"--version"_s});
    if (!version.waitForFinished(60000) || version.exitCode() != 0)
      GTEST_SKIP() << GetParam().name << " does not run here: " << said(version).toStdString();
    std::cout << GetParam().name << " " << version.readAllStandardOutput().trimmed().toStdString() << "\n";

    model.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    model.setProcessEnvironment([&] {
      auto environment = QProcessEnvironment::systemEnvironment();
      environment.insert(u"FAKE_LOG"_s, log());
      return environment;
    }());
    model.start(u"python3"_s, {QStringLiteral(CORVANE_PRODUCER_FAKES "/model_api.py")});
    ASSERT_TRUE(model.waitForReadyRead(10000));
    const QByteArray port = model.readLine().trimmed();
    ASSERT_FALSE(port.isEmpty());

    // The engine keeps the person's API keys from the programs it runs (their own sign-in is used),
    // so each program is started by a launcher that gives it the fake service and its key, and a
    // home of its own. Claude Code finds its service in ANTHROPIC_BASE_URL; Codex is given a model
    // provider at the loopback address in its configuration overrides.
    const QString home = dir.filePath(u"home"_s);
    QDir().mkpath(home + u"/codex"_s);
    const QString bin = dir.filePath(u"bin"_s);
    QDir().mkpath(bin);
    const QString url = u"http://127.0.0.1:"_s + QString::fromLatin1(port);
    // What the program writes to its error stream is kept for the test's report too.
    QString launcher = u"#!/bin/bash\nexport HOME='"_s + home + u"' DISABLE_AUTOUPDATER=1 DISABLE_TELEMETRY=1\n"
                       u"exec 2> >(tee -a '"_s + errors() + u"' >&2)\n"_s;
    if (GetParam().brain == Brain::claudeCode)
      launcher += u"export ANTHROPIC_BASE_URL='"_s + url + u"' ANTHROPIC_API_KEY=sk-fake-key "
                  u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1 DISABLE_ERROR_REPORTING=1\n"
                  u"exec '"_s + program + u"' \"$@\"\n"_s;
    else
      launcher += u"export CODEX_HOME='"_s + home + u"/codex' FAKE_MODEL_KEY=sk-fake-key\n"
                  u"exec '"_s + program + u"' -c 'model_provider=\"fake\"' -c 'model=\"fake-model\"' "
                  u"-c 'model_providers.fake={name=\"fake\", base_url=\""_s + url +
                  u"/v1\", env_key=\"FAKE_MODEL_KEY\", wire_api=\"responses\"}' \"$@\"\n"_s;
    const QString to = bin + u'/' + QLatin1StringView(GetParam().name);
    QFile file(to);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(launcher.toUtf8()) > 0);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (GetParam().brain == Brain::codex) {
      // Signed in with the fake key (kept in its own home), as the engine asks before a turn.
      QProcess login;
      login.start(to, {u"login"_s, u"--with-api-key"_s});
      login.write("sk-fake-key\n");
      login.closeWriteChannel();
      if (!login.waitForFinished(60000) || login.exitCode() != 0)
        GTEST_SKIP() << "codex did not take the key: " << said(login).toStdString();
    }
    qputenv("OSTREL_CLI_PATH", bin.toUtf8());

    QDir().mkpath(dir.filePath(u"Producer"_s));
    agents = std::make_unique<Agents>(dir.filePath(u"Producer"_s), QStringLiteral(CORVANE_OSTREL_BIN));
    producer = std::make_unique<ProducerData>(agents.get(), nullptr, nullptr, nullptr, dir.filePath(u"Producer"_s),
                                              nullptr);
    producer->setBrain([] { return GetParam().brain; });
  }
  void TearDown() override {
    producer.reset();
    if (agents && agents->ostrel()) QCoro::waitFor(agents->ostrel()->close());
    agents.reset();
    if (model.state() != QProcess::NotRunning) {
      model.kill();
      model.waitForFinished();
    }
    qunsetenv("OSTREL_CLI_PATH");
  }
  QString log() const { return dir.filePath(u"model.log"_s); }
  QString errors() const { return dir.filePath(u"errors.log"_s); }

  QProcess model;
  std::unique_ptr<Agents> agents;
  std::unique_ptr<ProducerData> producer;
};

TEST_P(RealProgram, OneTurnRenamesTheEpisodeThroughTheStudioTool) {
  const QByteArray before = saved();
  ASSERT_FALSE(before.contains("Night trains"));
  const auto ran = producer->run(ProducerJob::script, u"Rename the episode to Night trains."_s,
                                 u"Rename it to Night trains"_s, episode);
  // Bounded: a program that hangs is stopped, and the turn ends with its note.
  QTimer::singleShot(std::chrono::minutes(3), producer.get(), [this] { producer->stop(); });
  ASSERT_TRUE(QCoro::waitFor(ran));
  const auto& items = producer->threads().at(u"e_tools"_s).items;
  const auto change = std::find_if(items.begin(), items.end(),
                                   [](const ProducerItem& item) { return std::holds_alternative<ProducerChange>(item.kind); });
  if (change == items.end()) {
    std::string thread;
    for (const auto& item : items)
      if (const auto* note = std::get_if<ProducerNote>(&item.kind)) thread += " [" + note->text() + "]";
    // A program that never asked its model service did not run here: it is skipped, saying why.
    const std::string wrote = readAll(errors()).right(3000).toStdString();
    if (readAll(log()).isEmpty()) GTEST_SKIP() << GetParam().name << " refused to run:" << thread << "\n" << wrote;
    FAIL() << "no change; the thread's notes:" << thread << "\nthe program wrote:\n" << wrote
           << "\nthe model service was asked:\n" << readAll(log()).right(3000).toStdString();
  }
  const auto& renamed = std::get<ProducerChange>(change->kind);
  EXPECT_EQ(std::get<ProducerChange::Renamed>(renamed.made).title, "Night trains");
  EXPECT_EQ(episode->history().undoStep(), renamed.step);
  EXPECT_TRUE(saved().contains("Night trains"));
  // The program read the tool's answer and said so.
  EXPECT_TRUE(std::holds_alternative<ProducerItem::Reply>(items.back().kind));
  EXPECT_NE(std::get<ProducerItem::Reply>(items.back().kind).text.find("Renamed it."), std::string::npos);
  episode->undo();
  EXPECT_EQ(saved(), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, RealProgram,
                         ::testing::Values(Program{Brain::claudeCode, "claude"}, Program{Brain::codex, "codex"}),
                         [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
