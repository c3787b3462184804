// Which brains can run and which is in effect: one look at a time, the readiness rules, the
// precedence of the brain in effect, the stored choice, the rows' texts and states, and the
// local model's settings.
#include "Agents.hpp"
#include "AgentTexts.hpp"

#include "SignInState.hpp"
#include "StudioSettings.hpp"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>
#include <vector>
#include <gtest/gtest.h>

using namespace Corvane;
using A = Agents::Availability;

namespace {

// Sign-in state under the test's control. Writing the field directly changes it silently, for use
// before an Agents follows it; set() also emits the signal that Agents passes on as changed.
class Session : public SignInState {
 public:
  bool isSignedIn() const override { return in; }
  bool hasHostedService() const override { return hosted; }
  void set(bool value) {
    in = value;
    Q_EMIT signedInChanged();
  }
  bool in = false;
  bool hosted = true;
};

// The tables below fill this by position: local model, providers, programs. An empty pair of
// braces in the second place therefore means a failed request, not a request that returned no
// providers.
struct World {
  A local = A::ready;
  std::optional<std::map<QString, bool>> providers;  // none: the engine's request fails
  Agents::Found found;
};

// The fixture's members outlive the Agents a test makes, which matters because the callbacks
// capture the fixture and the session is followed by pointer. The callbacks read the world when
// they are called, so a test can change it between two looks of the same object.
class AgentsTest : public ::testing::Test {
 protected:
  // Qt's test mode points the standard paths at separate test locations for the whole process.
  static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
  // The constructor reads the stored choice and the local model's address, so whatever one test
  // stored would otherwise shape the next one.
  void SetUp() override { StudioSettings().clear(); }
  // Agents over a world that a test sets, with or without the engine.
  std::unique_ptr<Agents> make(bool engine) {
    // Passing an engine path makes look() ask for providers at all; the answer itself comes from
    // the world through setProviders(). With no engine, world.providers is never read.
    auto agents = std::make_unique<Agents>(dir.path(), engine ? std::optional(QStringLiteral("/bin/false")) : std::nullopt);
    agents->setLocalCheck([this](Agents::LocalModel) -> QCoro::Task<A> { co_return world.local; });
    agents->setProviders([this]() -> QCoro::Task<std::optional<std::map<QString, bool>>> { co_return world.providers; });
    agents->setLookup([this]() -> QCoro::Task<Agents::Looked> { co_return Agents::Looked{{}, world.found}; });
    // Following emits changed, but this happens before a test can connect its counter, so it is
    // never counted.
    agents->follow(&session);
    return agents;
  }
  // Runs the event loop until the look is finished, so the assertions after it see the final
  // state.
  static void look(Agents& agents) { QCoro::waitFor(agents.look()); }

  QTemporaryDir dir;
  Session session;
  World world;
};

// Both serve for Codex too, although the path names the other program: readiness and rows depend
// on the sign-in flag and on the key in the map, not on the path.
const Agents::Program inProgram{QStringLiteral("/usr/bin/claude"), true};
const Agents::Program outProgram{QStringLiteral("/usr/bin/claude"), false};

TEST_F(AgentsTest, TheBrainInEffect) {
  // The last field lists the full set of ready brains: a brain missing from it is expected not to
  // be ready.
  struct Case {
    const char* name;
    std::optional<Brain> chosen;
    World world;
    bool signedIn;
    Brain brain;
    std::vector<Brain> ready;
  };
  // The two cases with a chosen hosted brain show the fallback. Signed out with codex signed in,
  // hosted is skipped, claudeCode is not ready and codex is taken. Without codex the result is
  // builtIn, although the local model is off and the list of ready brains is empty.
  const Case cases[] = {
      {"nothing but the local model", std::nullopt, {A::ready, {}, {}}, false, Brain::builtIn, {Brain::builtIn}},
      {"both agents ready", std::nullopt, {A::off, {}, {{Brain::claudeCode, inProgram}, {Brain::codex, inProgram}}}, false,
       Brain::claudeCode, {Brain::claudeCode, Brain::codex}},
      {"codex before hosted", std::nullopt, {A::off, {}, {{Brain::codex, inProgram}}}, true, Brain::codex,
       {Brain::codex, Brain::hosted}},
      {"hosted when signed in", std::nullopt, {A::unavailable, {}, {{Brain::claudeCode, outProgram}}}, true,
       Brain::hosted, {Brain::hosted}},
      {"nothing ready at all", std::nullopt, {A::unavailable, {}, {}}, false, Brain::builtIn, {}},
      {"a chosen local brain holds, ready or not", Brain::codex, {A::ready, {}, {}}, true, Brain::codex,
       {Brain::builtIn, Brain::hosted}},
      {"chosen hosted while signed out", Brain::hosted, {A::off, {}, {{Brain::codex, inProgram}}}, false, Brain::codex,
       {Brain::codex}},
      {"chosen hosted while signed out, nothing else", Brain::hosted, {A::off, {}, {}}, false, Brain::builtIn, {}},
      {"the engine vouches for a program not found", std::nullopt,
       {A::off, std::map<QString, bool>{{QStringLiteral("claude-code"), true}}, {}}, false, Brain::claudeCode,
       {Brain::claudeCode}},
      {"the engine says no but the program is signed in", std::nullopt,
       {A::off, std::map<QString, bool>{{QStringLiteral("codex"), false}}, {{Brain::codex, inProgram}}}, false,
       Brain::codex, {Brain::codex}},
  };
  for (const auto& c : cases) {
    world = c.world;
    session.in = c.signedIn;
    // A new object for each case, so that no providers or programs from the case before remain in
    // it.
    auto agents = make(true);
    // Settings are cleared once per test, not per case, and the constructor has just read what the
    // last case stored. Setting the choice each time, even to none, removes that dependence.
    agents->setChosen(c.chosen);
    look(*agents);
    EXPECT_EQ(agents->brain(), c.brain) << c.name;
    for (const Brain brain : Brains::all) {
      const bool expected = std::find(c.ready.begin(), c.ready.end(), brain) != c.ready.end();
      EXPECT_EQ(agents->ready(brain), expected) << c.name << ": " << Brains::rawValue(brain);
    }
  }
  // Signing out and in again moves a chosen hosted brain away and back without a new choice.
  world = {A::off, {}, {}};
  session.in = true;
  // No look is made and no address is stored, so the local model is unavailable and no agent is
  // known. That leaves builtIn as the plain last resort while signed out.
  auto agents = make(false);
  agents->setChosen(Brain::hosted);
  // Connected after setChosen(), so only the two sign-in changes below are counted, one signal for
  // each.
  int told = 0;
  QObject::connect(agents.get(), &Agents::changed, [&] { ++told; });
  session.set(false);
  EXPECT_EQ(agents->brain(), Brain::builtIn);
  session.set(true);
  EXPECT_EQ(agents->brain(), Brain::hosted);
  EXPECT_EQ(told, 2);
}

TEST_F(AgentsTest, OneLookAtATimeAndAFailedProviderRequestEmptiesTheProviders) {
  world.providers = std::map<QString, bool>{{QStringLiteral("codex"), true}};
  auto agents = make(true);
  EXPECT_FALSE(agents->looked());
  Session gate;  // the look's programs are found once it tells a change
  int lookups = 0;
  // Suspends inside the look until the gate is signalled, which holds looking() at true for as
  // long as the test needs. The counter proves that the second call never got this far.
  agents->setLookup([&]() -> QCoro::Task<Agents::Looked> {
    ++lookups;
    co_await qCoro(&gate, &SignInState::signedInChanged);
    co_return Agents::Looked{{{QStringLiteral("PATH"), QStringLiteral("/bin")}}, {}};
  });
  auto first = agents->look();
  // The gate's signal is not remembered, so the lookup has to be waiting for it before it is sent.
  // The loop gives it that chance but stops after 20 rounds, so a look that never gets there fails
  // the test instead of hanging it.
  for (int i = 0; i < 20 && lookups == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(agents->looking());
  // If this call queued behind the first look it would never finish, because the gate opens only
  // afterwards.
  QCoro::waitFor(agents->look());  // returns at once
  EXPECT_TRUE(agents->looking());
  gate.set(true);
  QCoro::waitFor(std::move(first));
  EXPECT_EQ(lookups, 1);
  EXPECT_FALSE(agents->looking());
  EXPECT_TRUE(agents->looked());
  // The lookup returned no programs, so this readiness rests on the engine's provider alone.
  EXPECT_TRUE(agents->ready(Brain::codex));
  EXPECT_EQ(agents->environment().value(QStringLiteral("PATH")), QStringLiteral("/bin"));

  world.providers = std::nullopt;
  // The gated lookup would wait for another signal, so it is replaced before the second look.
  // Finding no programs also leaves nothing but the providers that could make codex ready.
  agents->setLookup([]() -> QCoro::Task<Agents::Looked> { co_return Agents::Looked{}; });
  look(*agents);
  EXPECT_TRUE(agents->ostrelProviders().empty());
  EXPECT_FALSE(agents->ready(Brain::codex));
}

TEST_F(AgentsTest, TheStoredChoice) {
  StudioSettings().setValue(QStringLiteral("producer.brain"), QStringLiteral("hosted"));
  EXPECT_EQ(make(false)->chosen(), Brain::hosted);
  // Raw names must match exactly: "Codex" and "builtin" differ from valid names only in the case
  // of a letter, and are still dropped.
  for (const char* stale : {"Codex", "builtin", "onDevice", ""}) {
    StudioSettings().setValue(QStringLiteral("producer.brain"), QString::fromUtf8(stale));
    EXPECT_EQ(make(false)->chosen(), std::nullopt) << stale;
    // The key is gone because the constructor passes the unreadable choice, now none, back through
    // setChosen().
    EXPECT_FALSE(StudioSettings().contains(QStringLiteral("producer.brain"))) << stale;
  }
  auto agents = make(false);
  agents->setChosen(Brain::codex);
  EXPECT_EQ(StudioSettings().value(QStringLiteral("producer.brain")).toString(), QStringLiteral("codex"));
  // The same choice again is written again, without telling anyone.
  StudioSettings().setValue(QStringLiteral("producer.brain"), QStringLiteral("x"));
  // Counting starts after the first choice of codex, which was a real change and did emit.
  int told = 0;
  QObject::connect(agents.get(), &Agents::changed, [&] { ++told; });
  agents->setChosen(Brain::codex);
  EXPECT_EQ(StudioSettings().value(QStringLiteral("producer.brain")).toString(), QStringLiteral("codex"));
  EXPECT_EQ(told, 0);
  agents->setChosen(std::nullopt);
  EXPECT_FALSE(StudioSettings().contains(QStringLiteral("producer.brain")));
}

TEST_F(AgentsTest, RowsReadTheirState) {
  // The hosted service flag comes last and defaults to true, so only the case without such a
  // service has to name it.
  struct Case {
    const char* name;
    bool look;
    World world;
    bool signedIn;
    std::vector<AgentsRow> rows;
    bool hostedService = true;
  };
  using namespace Texts;
  const QString laptop = QStringLiteral("sf:laptopcomputer"), terminal = QStringLiteral("sf:terminal"),
                cloud = QStringLiteral("sf:cloud");
  const AgentsRow localReady{Brain::builtIn, builtInReady, laptop, onThisComputer, true};
  const AgentsRow hostedOut{Brain::hosted, hostedDetail, cloud, hostedSignedOut, false};
  // The engine case gives the two agents different sources: Claude Code has a program that is
  // signed out, while Codex has no program but a ready provider, so its row shows the account and
  // not "not found".
  const Case cases[] = {
      {"before the first look",
       false,
       {A::ready, {}, {}},
       false,
       {localReady, AgentsRow{Brain::claudeCode, notLookedFor, terminal, notFound, false},
        AgentsRow{Brain::codex, notLookedFor, terminal, notFound, false}, hostedOut}},
      {"after a look that found nothing",
       true,
       {A::off, {}, {}},
       true,
       {AgentsRow{Brain::builtIn, builtInOff, laptop, notReady, false},
        AgentsRow{Brain::claudeCode, agentNotFound, terminal, notFound, false},
        AgentsRow{Brain::codex, agentNotFound, terminal, notFound, false},
        AgentsRow{Brain::hosted, hostedDetail, cloud, hostedStatus, true}}},
      {"signed out of Claude Code, Codex through the engine",
       true,
       {A::preparing, std::map<QString, bool>{{QStringLiteral("codex"), true}}, {{Brain::claudeCode, outProgram}}},
       false,
       {AgentsRow{Brain::builtIn, builtInPreparing, laptop, notReady, false},
        AgentsRow{Brain::claudeCode, agentSignedOut, terminal, signedOut, false},
        AgentsRow{Brain::codex, codexSignedIn, terminal, yourAccount, true}, hostedOut}},
      {"no local model named, Claude Code signed in",
       true,
       {A::unavailable, {}, {{Brain::claudeCode, inProgram}}},
       false,
       {AgentsRow{Brain::builtIn, builtInUnavailable, laptop, notAvailable, false},
        AgentsRow{Brain::claudeCode, claudeSignedIn, terminal, yourAccount, true},
        AgentsRow{Brain::codex, agentNotFound, terminal, notFound, false}, hostedOut}},
      // Without a hosted service to sign in to, the hosted brain is not offered at all.
      {"a copy without a hosted service",
       true,
       {A::unavailable, {}, {{Brain::claudeCode, inProgram}}},
       false,
       {AgentsRow{Brain::builtIn, builtInUnavailable, laptop, notAvailable, false},
        AgentsRow{Brain::claudeCode, claudeSignedIn, terminal, yourAccount, true},
        AgentsRow{Brain::codex, agentNotFound, terminal, notFound, false}},
       false},
  };
  for (const auto& c : cases) {
    world = c.world;
    session.in = c.signedIn;
    session.hosted = c.hostedService;
    auto agents = make(true);
    if (c.look) {
      look(*agents);
    } else {
      // Before any look the local model's answer is not known; give it as a look would.
      StudioSettings().setValue(QStringLiteral("producer.localModel.url"), QStringLiteral("http://127.0.0.1:8080/v1"));
      // Starts a check that the world answers with ready, but does not set looked(), so the
      // agents' rows still say they were not looked for. The address stays stored for the later
      // cases, whose local model then begins as off until their own look replaces that.
      agents->setLocalModel(QStringLiteral("http://127.0.0.1:8080/v1"), {});
      QCoreApplication::processEvents();
    }
    const auto rows = agents->rows();
    // Stops the test on a different length, because the loop below indexes rows by the expected
    // count.
    ASSERT_EQ(std::size_t(rows.size()), c.rows.size()) << c.name;
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(rows[qsizetype(i)], c.rows[i]) << c.name << ", row " << i;
    for (const auto& row : rows) {
      EXPECT_FALSE(row.detail.contains(QStringLiteral("Apple")) || row.detail.contains(QStringLiteral("Mac")))
          << row.detail.toStdString();
    }
  }
}

TEST_F(AgentsTest, TheLocalModelsAddress) {
  auto agents = make(false);
  EXPECT_EQ(agents->builtIn(), A::unavailable);
  // A returned value is the sentence of refusal, so "not none" means the address was turned down.
  EXPECT_NE(agents->setLocalModel(QStringLiteral("file:///x"), QStringLiteral("m")), std::nullopt);
  // The scheme and path match the accepted address below; only the host differs, and it is not the
  // loopback one.
  EXPECT_NE(agents->setLocalModel(QStringLiteral("http://10.0.0.2:8080/v1"), QStringLiteral("m")), std::nullopt);
  // Both refusals happened before any write, so the key was never created.
  EXPECT_FALSE(StudioSettings().contains(QStringLiteral("producer.localModel.url")));
  // The spaces around both values are there on purpose: the next line expects them trimmed in what
  // is stored.
  EXPECT_EQ(agents->setLocalModel(QStringLiteral(" http://127.0.0.1:8080/v1 "), QStringLiteral(" qwen ")), std::nullopt);
  EXPECT_EQ(agents->localModel(), (Agents::LocalModel{QStringLiteral("http://127.0.0.1:8080/v1"), QStringLiteral("qwen")}));
  // setLocalModel() does not wait for its check, so the state may still be off here. Events are
  // processed for at most ten rounds until the answer arrives.
  for (int i = 0; i < 10 && agents->builtIn() != A::ready; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(agents->builtIn(), A::ready);
  EXPECT_EQ(agents->setLocalModel(QString(), QString()), std::nullopt);
  // No events are processed first: removing the address sets the state before setLocalModel()
  // returns.
  EXPECT_EQ(agents->builtIn(), A::unavailable);
  EXPECT_FALSE(StudioSettings().contains(QStringLiteral("producer.localModel.url")));
}

}  // namespace
