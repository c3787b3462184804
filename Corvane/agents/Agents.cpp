/*
 * Keeps what is known about the brains and works out which one is in effect. Its state has three
 * sources: StudioSettings for the stored choice and the local model's endpoint, look() for the
 * engine's providers and the programs, and the followed session for sign-in. ready() turns that
 * state into a yes or no, and brain(), answering() and rows() are computed from it on every call,
 * so no derived value can go stale. Coroutines that use the object may resume after it is gone, so
 * they test a QPointer before touching members again.
 */
#include "Agents.hpp"

#include "SignInState.hpp"
#include "StudioSettings.hpp"
#include "AgentTexts.hpp"

#include "Producer/AgentLookup.hpp"
#include "Producer/LocalModel.hpp"
#include "Producer/OstrelEngine.hpp"

#include "VezuveVor/base/PrivateFolders.hpp"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString brainKey = u"producer.brain"_s;
const QString urlKey = u"producer.localModel.url"_s;
const QString modelKey = u"producer.localModel.model"_s;

// Every brain other than claudeCode maps to codex, so callers must pass only those two; ready()
// sends no other here.
QString providerOf(Brain brain) { return brain == Brain::claudeCode ? u"claude-code"_s : u"codex"_s; }

// There is no default case: unavailable breaks out to the final return, which also takes any value
// outside the enum.
Agents::Availability availabilityOf(Producer::LocalModel::Availability availability) {
  switch (availability) {
    case Producer::LocalModel::Availability::ready:
      return Agents::Availability::ready;
    case Producer::LocalModel::Availability::off:
      return Agents::Availability::off;
    case Producer::LocalModel::Availability::preparing:
      return Agents::Availability::preparing;
    case Producer::LocalModel::Availability::unavailable:
      break;
  }
  return Agents::Availability::unavailable;
}

QCoro::Task<Agents::Availability> askLocalModel(Agents::LocalModel endpoint) {
  // Named, not a temporary inside the co_await: g++ 12 destroys such a temporary twice.
  Producer::LocalModel::Endpoint asked{endpoint.url, endpoint.model};
  const auto availability = co_await Producer::LocalModel::availability(std::move(asked));
  co_return availabilityOf(availability);
}

// Before any answer: none named is unavailable; a named one is not known to answer yet.
Agents::Availability untold(const Agents::LocalModel& endpoint) {
  return endpoint.url.isEmpty() ? Agents::Availability::unavailable : Agents::Availability::off;
}

}  // namespace

// Without an engine program ostrel_ stays null and look() skips the provider request. No query
// starts here: a named local model begins as off, and the agents count as not looked for.
Agents::Agents(QString folder, std::optional<QString> engine, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), lookup_(&Agents::lookOnThisComputer), localCheck_(&askLocalModel) {
  if (engine) {
    const QString data = QDir(folder_).filePath(u"ostrel"_s);
    VezuveVor::makePrivateFolders(data.toStdString());  // a failure shows when the engine starts
    ostrel_ = std::make_unique<Producer::OstrelEngine>(*engine, data, Producer::processEnvironment(),
                                                       std::map<QString, Producer::OstrelAPIProvider>{});
  }
  // Dereferences ostrel_ without a test, so it may run only when there is an engine; look() checks
  // that first. If the engine names a provider twice, the later entry wins.
  providersLookup_ = [this]() -> QCoro::Task<std::optional<std::map<QString, bool>>> {
    QPointer<Agents> self(this);
    auto answer = co_await ostrel_->providers();
    if (!self || !answer) co_return std::nullopt;
    std::map<QString, bool> providers;
    for (const auto& provider : *answer) providers.insert_or_assign(provider.name, provider.ready);
    co_return providers;
  };
  builtIn_ = untold(localModel());
  chosen_ = Brains::fromRaw(StudioSettings().value(brainKey).toString().toStdString());
  // chosen_ already equals the argument, so this only writes or removes the stored key and returns
  // before emitting.
  setChosen(chosen_);
}

Agents::~Agents() = default;

std::unique_ptr<Agents> Agents::live(const QString& folder) {
  return std::make_unique<Agents>(
      folder, Producer::OstrelEngine::locate(QCoreApplication::applicationDirPath(), Producer::processEnvironment()));
}

QCoro::Task<Agents::Looked> Agents::lookOnThisComputer() {
  using Producer::AgentLookup;
  Looked looked;
  looked.environment = co_await AgentLookup::environment();
  // Both programs are asked at once; their answers are kept in a fixed order.
  auto claude = AgentLookup::find(AgentLookup::Kind::claudeCode, looked.environment);
  // A QCoro task starts when it is called, so this search is already under way while the next line
  // waits for the first one.
  auto codex = AgentLookup::find(AgentLookup::Kind::codex, looked.environment);
  // A program that was not found gets no entry at all; rows() relies on that to tell "not found"
  // from "signed out".
  if (const auto found = co_await claude) looked.found[Brain::claudeCode] = {found->executable, found->signedIn};
  if (const auto found = co_await codex) looked.found[Brain::codex] = {found->executable, found->signedIn};
  co_return looked;
}

// Listeners hear of the start, of a changed local model in between, and of the end. looking_ is
// set before the first await, so a second call made while this one is suspended sees it.
QCoro::Task<> Agents::look() {
  if (looking_) co_return;
  QPointer<Agents> self(this);
  looking_ = true;
  Q_EMIT changed();
  co_await checkLocalModel();
  if (!self) co_return;
  if (ostrel_) {
    // A lambda coroutine reads its captures from the closure, not from its own frame. The local
    // copy keeps that closure alive if setProviders() replaces the member, or the object goes
    // away, during the await.
    const Providers ask = providersLookup_;
    auto providers = co_await ask();
    if (!self) co_return;
    // A failed request leaves no provider to vouch for a brain.
    providers_ = providers.value_or(std::map<QString, bool>{});
  }
  const Lookup lookup = lookup_;
  Looked looked = co_await lookup();
  if (!self) co_return;
  // The programs and both flags are stored before the signal, so a slot that reads rows() sees a
  // finished look. The signal also covers providers_, which was replaced earlier without one.
  environment_ = std::move(looked.environment);
  found_ = std::move(looked.found);
  looking_ = false;
  looked_ = true;
  Q_EMIT changed();
}

QCoro::Task<> Agents::checkLocalModel() {
  QPointer<Agents> self(this);
  // Example: look() starts check 1; setLocalModel() then raises the counter to 2 and starts check
  // 3. When check 1 answers, 1 is not 3 and its answer is dropped.
  const int check = ++localChecks_;
  const LocalModel endpoint = localModel();
  const LocalCheck ask = localCheck_;
  const Availability availability = co_await ask(endpoint);
  // A newer address was named meanwhile: its own check decides.
  if (self && check == localChecks_) setBuiltIn(availability);
}

// After construction builtIn_ is written only here, so an answer that repeats the known state
// tells nobody.
void Agents::setBuiltIn(Availability availability) {
  if (builtIn_ == availability) return;
  builtIn_ = availability;
  Q_EMIT changed();
}

Agents::LocalModel Agents::localModel() const {
  StudioSettings settings;
  return {settings.value(urlKey).toString().trimmed(), settings.value(modelKey).toString().trimmed()};
}

// The refusal is tested before any write, so a refused address leaves the old endpoint and its
// state as they were. A return of none means stored, not reachable: the check goes on after this
// returns.
std::optional<QString> Agents::setLocalModel(const QString& url, const QString& model) {
  const QString address = url.trimmed();
  if (!address.isEmpty())
    if (auto refused = Producer::LocalModel::refusal(address)) return refused;
  StudioSettings settings;
  if (address.isEmpty()) {
    settings.remove(urlKey);
    settings.remove(modelKey);
  } else {
    settings.setValue(urlKey, address);
    settings.setValue(modelKey, model.trimmed());
  }
  // Removing the address starts no new check, so without this step a late answer for the old one
  // could turn builtIn_ back to ready.
  ++localChecks_;  // an earlier check's answer is about another address
  setBuiltIn(untold(localModel()));
  if (!address.isEmpty()) QCoro::connect(checkLocalModel(), this, [] {});
  return std::nullopt;
}

void Agents::follow(SignInState* session) {
  if (session_ == session) return;
  // Without this the session followed before would go on triggering changed.
  if (session_) disconnect(session_, nullptr, this, nullptr);
  session_ = session;
  if (session_) connect(session_, &SignInState::signedInChanged, this, &Agents::changed);
  Q_EMIT changed();
}

bool Agents::signedIn() const { return session_ && session_->isSignedIn(); }

// session_ is a QPointer, so a destroyed session counts as none followed: signedIn() turns false
// and this turns true.
bool Agents::offersHosted() const { return !session_ || session_->hasHostedService(); }

void Agents::setChosen(std::optional<Brain> brain) {
  StudioSettings settings;
  if (brain)
    settings.setValue(brainKey, QString::fromUtf8(Brains::rawValue(*brain)));
  else
    settings.remove(brainKey);
  // The comparison comes after the write, so choosing the same brain again repairs a key that was
  // altered elsewhere.
  if (chosen_ == brain) return;
  chosen_ = brain;
  Q_EMIT changed();
}

QList<AgentsRow> Agents::rows() const {
  using namespace Texts;
  QList<AgentsRow> rows;
  // notReady is the preset status, and it stands for off and preparing; the other two states
  // replace it.
  AgentsRow local{Brain::builtIn, {}, u"sf:laptopcomputer"_s, notReady, ready(Brain::builtIn)};
  switch (builtIn_) {
    case Availability::ready:
      local.detail = builtInReady;
      local.status = onThisComputer;
      break;
    case Availability::off:
      local.detail = builtInOff;
      break;
    case Availability::preparing:
      local.detail = builtInPreparing;
      break;
    case Availability::unavailable:
      local.detail = builtInUnavailable;
      local.status = notAvailable;
      break;
  }
  rows.append(local);
  for (const Brain agent : {Brain::claudeCode, Brain::codex}) {
    AgentsRow row{agent, {}, u"sf:terminal"_s, {}, ready(agent)};
    const auto program = found_.find(agent);
    // Readiness is tested before found_, because the engine can vouch for an agent whose program
    // was not found.
    if (row.ready) {
      row.detail = agent == Brain::claudeCode ? claudeSignedIn : codexSignedIn;
      row.status = yourAccount;
    } else if (program == found_.end()) {
      row.detail = looked_ ? agentNotFound : notLookedFor;
      row.status = notFound;
    } else {
      row.detail = agentSignedOut;
      row.status = signedOut;
    }
    rows.append(row);
  }
  // The hosted brain only where this copy has a hosted service to sign in to.
  if (!offersHosted()) return rows;
  const bool hosted = ready(Brain::hosted);
  rows.append({Brain::hosted, hostedDetail, u"sf:cloud"_s, hosted ? hostedStatus : hostedSignedOut, hosted});
  return rows;
}

// Either source is enough and neither can veto the other: with codex reported false by the engine
// but found signed in, the result is true.
bool Agents::agentReady(Brain brain) const {
  const auto provider = providers_.find(providerOf(brain));
  if (provider != providers_.end() && provider->second) return true;
  const auto program = found_.find(brain);
  return program != found_.end() && program->second.signedIn;
}

bool Agents::ready(Brain brain) const {
  switch (brain) {
    case Brain::builtIn:
      return builtIn_ == Availability::ready;
    case Brain::hosted:
      return signedIn();
    case Brain::claudeCode:
    case Brain::codex:
      return agentReady(brain);
  }
  return false;
}

Brain Agents::brain() const {
  if (chosen_ && *chosen_ != Brain::hosted) return *chosen_;
  if (chosen_ == Brain::hosted && ready(Brain::hosted)) return Brain::hosted;
  // From here on either nothing is chosen or hosted is chosen but not ready. The fallback is not
  // stored, so a chosen hosted brain returns once someone signs in.
  if (ready(Brain::claudeCode)) return Brain::claudeCode;
  if (ready(Brain::codex)) return Brain::codex;
  if (!chosen_ && ready(Brain::hosted)) return Brain::hosted;
  return Brain::builtIn;
}

// Does not look for a substitute: with codex chosen but signed out, brain() is codex and this is
// none, even while the local model is ready.
std::optional<Brain> Agents::answering() const {
  const Brain inEffect = brain();
  return ready(inEffect) ? std::optional(inEffect) : std::nullopt;
}

}  // namespace Corvane

#include "moc_Agents.cpp"
