/*
 * Decides which brain is in effect from the stored choice and the result of the last look. The
 * choice is not cached: chosen() reads it from QSettings on each call, and brain() returns it when
 * there is one. look() asks the engine and then searches for the programs, and leaves two lists of
 * provider names behind, the ready ones and the found ones. ready(), found() and rows() work only
 * by testing names against those lists.
 */
#include "Agents.hpp"

#include "Texts.hpp"

#include "Producer/AgentLookup.hpp"
#include "Producer/OstrelEngine.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// These texts are the stored form and must stay identical to the ones chosen() compares with, or a
// saved choice would read back as none.
QString rawValue(Brain brain) {
  switch (brain) {
    case Brain::builtIn:
      return u"builtIn"_s;
    case Brain::claudeCode:
      return u"claudeCode"_s;
    case Brain::codex:
      return u"codex"_s;
    case Brain::hosted:
      return u"hosted"_s;
  }
  return {};
}

QString providerOf(Brain brain) { return brain == Brain::claudeCode ? u"claude-code"_s : u"codex"_s; }

}  // namespace

Agents::Agents(QString folder, std::optional<QString> engine, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
  if (engine)
    ostrel_ = std::make_unique<Producer::OstrelEngine>(*engine, QDir(folder_).filePath(u"ostrel"_s),
                                                       Producer::processEnvironment(),
                                                       std::map<QString, Producer::OstrelAPIProvider>{});
}

Agents::~Agents() = default;

std::unique_ptr<Agents> Agents::live(const QString& folder) {
  return std::make_unique<Agents>(
      folder, Producer::OstrelEngine::locate(QCoreApplication::applicationDirPath(), Producer::processEnvironment()));
}

QCoro::Task<> Agents::look() {
  if (looking_) co_return;
  QPointer<Agents> self(this);
  looking_ = true;
  Q_EMIT changed();
  // Answers gather in locals and are published together at the end, so a slot called during the
  // look still sees the previous result as a whole.
  QStringList found, programs;
  if (ostrel_) {
    auto providers = co_await ostrel_->providers();
    if (!self) co_return;
    if (providers)
      for (const auto& provider : *providers)
        if (provider.ready) found.append(provider.name);
  }
  const auto environment = co_await Producer::AgentLookup::environment();
  for (const auto kind : Producer::AgentLookup::allKinds) {
    const auto program = co_await Producer::AgentLookup::find(kind, environment);
    // The object may be gone after an await; up to here only locals are used, and the members are
    // written after this test.
    if (!self) co_return;
    const QString provider = kind == Producer::AgentLookup::Kind::claudeCode ? u"claude-code"_s : u"codex"_s;
    if (program) programs.append(provider);
    // A provider that the engine already reported ready can be added a second time. ready() only
    // tests whether the name is present, so its answer stays the same.
    if (program && program->signedIn) found.append(provider);
  }
  readyProviders_ = found;
  foundPrograms_ = programs;
  looking_ = false;
  looked_ = true;
  Q_EMIT changed();
}

void Agents::setHostedReady(bool ready) {
  if (hostedReady_ == ready) return;
  hostedReady_ = ready;
  Q_EMIT changed();
}

// An unknown text counts as no choice, and brain() then picks by readiness.
std::optional<Brain> Agents::chosen() const {
  const QString raw = QSettings().value(u"producer.brain"_s).toString();
  if (raw == u"builtIn"_s) return Brain::builtIn;
  if (raw == u"claudeCode"_s) return Brain::claudeCode;
  if (raw == u"codex"_s) return Brain::codex;
  if (raw == u"hosted"_s) return Brain::hosted;
  return std::nullopt;
}

void Agents::setChosen(std::optional<Brain> brain) {
  if (chosen() == brain) return;
  QSettings settings;
  if (brain)
    settings.setValue(u"producer.brain"_s, rawValue(*brain));
  else
    settings.remove(u"producer.brain"_s);
  // Emitted after the write, so a slot that calls chosen() reads the new value.
  Q_EMIT changed();
}

// The test of the brain is needed because providerOf() turns anything but claudeCode into codex;
// without it, asking for hosted would answer for Codex.
bool Agents::found(Brain brain) const {
  return (brain == Brain::claudeCode || brain == Brain::codex) && foundPrograms_.contains(providerOf(brain));
}

QList<AgentsRow> Agents::rows() const {
  using namespace Texts;
  QList<AgentsRow> rows;
  // There is no on-device model here.
  rows.append({Brain::builtIn, builtInUnavailable, u"sf:laptopcomputer"_s, notAvailable, false});
  for (const Brain agent : {Brain::claudeCode, Brain::codex}) {
    AgentsRow row{agent, {}, u"sf:terminal"_s, {}, ready(agent)};
    if (row.ready) {
      row.detail = agent == Brain::claudeCode ? claudeSignedIn : codexSignedIn;
      // Reached only when the agent is not ready, so an agent the engine vouches for is never
      // shown as missing.
      row.status = yourAccount;
    } else if (!found(agent)) {
      row.detail = looked_ ? agentNotFound : notLookedFor;
      row.status = notFound;
    } else {
      row.detail = agentSignedOut;
      row.status = signedOut;
    }
    rows.append(row);
  }
  rows.append({Brain::hosted, hostedDetail, u"sf:cloud"_s, hostedStatus, ready(Brain::hosted)});
  return rows;
}

bool Agents::ready(Brain brain) const {
  switch (brain) {
    case Brain::builtIn:
      return false;  // no on-device model here
    case Brain::hosted:
      return true;
    case Brain::claudeCode:
    case Brain::codex:
      return readyProviders_.contains(providerOf(brain));
  }
  return false;
}

// A stored choice is returned without asking ready(). With no choice and only "codex" in the ready
// list the result is codex; with an empty list it is hosted.
Brain Agents::brain() const {
  if (const auto brain = chosen()) return *brain;
  if (ready(Brain::claudeCode)) return Brain::claudeCode;
  if (ready(Brain::codex)) return Brain::codex;
  return Brain::hosted;
}

}  // namespace Corvane
