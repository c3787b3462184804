#include "ProducerData.hpp"

#include "Agents.hpp"
#include "OpenEpisode.hpp"
#include "ResearchTools.hpp"

#include "Producer/Instructions.hpp"
#include "Producer/OstrelEngine.hpp"

#include <QDir>

namespace Corvane {

namespace {

// A job turn on the agent engine with the brain in use; brains the engine does not drive (the
// on-device model, the hosted service) run no turn here.
QCoro::Task<bool> engineTurn(QPointer<Agents> agents, Brain brain, QString prompt,
                             std::shared_ptr<OpenEpisode> episode) {
  if (!agents || !agents->ostrel() || !episode) co_return false;
  if (brain != Brain::claudeCode && brain != Brain::codex) co_return false;
  Producer::OstrelTurn turn;
  turn.prompt = std::move(prompt);
  turn.model = brain == Brain::claudeCode ? QStringLiteral("claude-code") : QStringLiteral("codex");
  // The agent's own files stay in the Producer's work folder, never in the package.
  turn.folder = QDir(agents->folder()).filePath(QStringLiteral("Work"));
  QDir().mkpath(turn.folder);
  turn.instructions = Producer::Instructions::ostrelProducer();
  turn.tools = ResearchTools::make(episode);
  turn.webSearch = true;
  Producer::AgentStream events = agents->ostrel()->run(std::move(turn));
  bool ok = false;
  while (auto event = co_await events.next())
    if (event->kind == Producer::AgentEvent::Kind::finished) ok = !event->failure;
  co_return ok;
}

}  // namespace

ProducerData::ProducerData(Agents* agents, QObject* parent) : QObject(parent), agents_(agents) {
  turn_ = [this](ProducerJob, QString prompt, std::shared_ptr<OpenEpisode> episode) {
    return engineTurn(agents_, brain(), std::move(prompt), std::move(episode));
  };
}

Agents* ProducerData::agents() const { return agents_; }

Brain ProducerData::brain() const {
  if (brain_) return brain_();
  return agents_ ? agents_->brain() : Brain::builtIn;
}

void ProducerData::setWorking(std::optional<QString> working) {
  if (working_ == working) return;
  working_ = std::move(working);
  Q_EMIT workingChanged();
}

QCoro::Task<bool> ProducerData::run(ProducerJob job, QString prompt, std::optional<QString> asked,
                                    std::shared_ptr<OpenEpisode> episode) {
  if (working_ || !episode) co_return false;
  QPointer<ProducerData> self(this);
  setWorking(episode->url().toLocalFile());
  asked_ = asked.value_or(QString());
  const Turn turn = turn_;
  const bool ok = co_await turn(job, std::move(prompt), episode);
  if (self) self->setWorking(std::nullopt);
  co_return ok;
}

}  // namespace Corvane
