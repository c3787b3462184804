#include "Agents.hpp"

#include "Producer/AgentLookup.hpp"
#include "Producer/OstrelEngine.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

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
  QStringList found;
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
    if (!self) co_return;
    if (program && program->signedIn)
      found.append(kind == Producer::AgentLookup::Kind::claudeCode ? u"claude-code"_s : u"codex"_s);
  }
  readyProviders_ = found;
  looking_ = false;
  looked_ = true;
  Q_EMIT changed();
}

void Agents::setHostedReady(bool ready) {
  if (hostedReady_ == ready) return;
  hostedReady_ = ready;
  Q_EMIT changed();
}

std::optional<Brain> Agents::chosen() const {
  const QString raw = QSettings().value(u"producer.brain"_s).toString();
  if (raw == u"builtIn"_s) return Brain::builtIn;
  if (raw == u"claudeCode"_s) return Brain::claudeCode;
  if (raw == u"codex"_s) return Brain::codex;
  if (raw == u"hosted"_s) return Brain::hosted;
  return std::nullopt;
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

Brain Agents::brain() const {
  if (const auto brain = chosen()) return *brain;
  if (ready(Brain::claudeCode)) return Brain::claudeCode;
  if (ready(Brain::codex)) return Brain::codex;
  return Brain::hosted;
}

}  // namespace Corvane
