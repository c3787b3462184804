// The settings model: the default microphone, the language's own name, sign-out, and the social
// accounts against a fake backend (merges, refusals, failures, the secure-address rule).
#include "Agents.hpp"
#include "AppRouter.hpp"
#include "EventRecorder.hpp"
#include "Events.hpp"
#include "FakeAuth.hpp"
#include "FakeSocial.hpp"
#include "Session.hpp"
#include "SettingsData.hpp"
#include "SettingsTexts.hpp"
#include "ShowStore.hpp"
#include "StudioSetup.hpp"
#include "AgentTexts.hpp"
#include "WelcomeData.hpp"
#include "AccountTexts.hpp"
#include "StudioSettings.hpp"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

class OneShow : public ShowStore {
 public:
  bool hasShows() const override { return true; }
};

// Status stands before handle and detail here, unlike in the initializer below, so that a test can
// leave the last two out.
SocialAccountItem item(const char* id, const char* platform, const char* status, const char* handle = "",
                       const char* detail = "") {
  return {QString::fromUtf8(id), QString::fromUtf8(platform), QString::fromUtf8(handle), QString::fromUtf8(detail),
          QString::fromUtf8(status)};
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    Events::setAnalytics(&events);
    // The stored choice lives outside the fixture, so one left by another test or run is removed
    // before the body looks at it.
    StudioSettings().remove(u"producer.brain"_s);
    auth.setSignedIn(true, u"ana@example.com"_s);
    // The opener only notes the address and reports success, so no browser starts and a test can
    // compare what would have been opened.
    data.setOpener([this](const QUrl& url) {
      opened << url.toString();
      return true;
    });
    data.setIdentifier(u"app.corvane.mac"_s);
  }
  // The recorder is a member of the fixture and dies with it, so the global pointer to it has to
  // be cleared first.
  void TearDown() override { Events::setAnalytics(nullptr); }
  // Spins the event loop until the task ends. A task parked in a fake must be released first, or
  // this does not return.
  void run(QCoro::Task<> task) { QCoro::waitFor(task); }

  EventRecorder events;
  FakeAuth auth;
  // The session, the router and the settings data take pointers to members declared above them.
  // This order builds those first and destroys them last.
  Session session{&auth};
  OneShow shows;
  AppRouter router{Route::to(Route::Kind::settings), &session, &shows};
  Agents agents{u"/tmp/corvane-settings-agents"_s, std::nullopt};
  FakeSocial social;
  SettingsData data{&agents, &session, &router, &social};
  QStringList opened;
};

}  // namespace

TEST_F(Settings, StartsWithPlaceholdersAndNoMicrophone) {
  EXPECT_EQ(data.socialAccounts(), SocialAccount::placeholders());
  EXPECT_EQ(data.input(), std::nullopt);
  EXPECT_EQ(data.microphone(), SettingsTexts::noMicrophone);
  const auto rows = data.socialRows();
  ASSERT_EQ(rows.size(), 3);
  // The rows have a fixed order, Instagram, TikTok, YouTube, and the tests below index them by it.
  EXPECT_EQ(rows[0].toMap()[u"name"_s], u"Instagram"_s);
  EXPECT_EQ(rows[1].toMap()[u"detail"_s], SettingsTexts::tiktokAbout);
  EXPECT_EQ(rows[2].toMap()[u"status"_s], SettingsTexts::connect);
}

TEST_F(Settings, TheDefaultInputWithChannelsNamesTheMicrophone) {
  struct Case {
    const char* name;
    QList<SettingsData::Device> devices;
    std::optional<QString> input;
  };
  // A device is its name, its number of input channels and whether it is the default. Speakers is
  // the default but has 0 channels, and USB mic has a channel but is not the default, so neither
  // counts. In the last case Out is passed over for its 0 channels, and First comes before Second.
  const std::vector<Case> cases = {
      {"no devices", {}, std::nullopt},
      {"default without inputs", {{u"Speakers"_s, 0, true}, {u"USB mic"_s, 1, false}}, std::nullopt},
      {"two claim the default", {{u"Out"_s, 0, true}, {u"First"_s, 2, true}, {u"Second"_s, 1, true}}, u"First"_s},
  };
  for (const auto& c : cases) {
    data.setDevices([&] { return c.devices; });
    // The devices are set first and input() is read after appear(), so each case goes through the
    // same steps as a page being shown.
    run(data.appear());
    EXPECT_EQ(data.input(), c.input) << c.name;
  }
  // A kept sound check wins over the default input.
  data.setDevices([] { return QList<SettingsData::Device>{{u"Desk mic"_s, 1, true}}; });
  run(data.appear());
  EXPECT_EQ(data.microphone(), u"Desk mic"_s);
  // A kept sound check of the show store names the microphone, whatever the default input is.
  QTemporaryDir library;
  // An ini file in the temporary folder keeps the kept sound check out of the user's own settings.
  QSettings defaults(library.filePath(u"defaults.ini"_s), QSettings::IniFormat);
  StudioSetup setup(library.path(), &defaults);
  // The fixture's router stands on OneShow, which keeps no sound check. A second router over a
  // real StudioSetup is swapped in so that a kept one can be found.
  AppRouter withStore(Route::to(Route::Kind::settings), &session, &setup);
  data.setRouterObject(&withStore);
  // The store is there but holds no check yet, so the name still comes from the default input.
  EXPECT_EQ(data.microphone(), u"Desk mic"_s);
  VezuveVor::SoundCheck check{};
  check.mic = "usb-1";
  check.micName = "Studio mic";
  setup.keep(check);
  // The name shown is micName, not the id in mic. No appear() runs between keeping the check and
  // this read, so the check has to take effect without one.
  EXPECT_EQ(data.microphone(), u"Studio mic"_s);
}

TEST(SettingsLanguage, NamedInItsOwnLanguage) {
  const QLocale user(u"en_GB"_s);
  // An empty list of languages falls back to the user's locale, here en_GB, and the region is not
  // part of the name.
  EXPECT_EQ(SettingsData::languageName({}, user), u"English"_s);
  EXPECT_EQ(SettingsData::languageName({u"en"_s}, user), u"English"_s);
  // Only the first code counts: with tr before en the answer is Turkish, although the user's
  // locale is English.
  EXPECT_EQ(SettingsData::languageName({u"tr"_s, u"en"_s}, user), u"Türkçe"_s);
  // The capital is expected even though French writes the names of languages in lower case.
  EXPECT_EQ(SettingsData::languageName({u"fr"_s}, user), u"Français"_s);
  EXPECT_EQ(SettingsData::languageName({u"zz"_s}, user), u"zz"_s) << "no name: the code itself";
}

TEST_F(Settings, SignOutEndsTheSessionAndGoesHomeWhichShowsTheWelcome) {
  // Holding parks the sign-out inside the fake, the only way to observe signingOut() while it is
  // true.
  auth.holding = true;
  auto task = data.signOut();
  EXPECT_TRUE(data.signingOut());
  auth.holding = false;
  auth.release();
  QCoro::waitFor(task);
  EXPECT_FALSE(data.signingOut());
  // route() is where the application was sent and place() is what it shows for that: home was
  // asked for, but with nobody signed in the welcome stands there.
  EXPECT_EQ(router.route().kind, Route::Kind::home);
  EXPECT_EQ(router.place().kind, Route::Kind::welcome);
  EXPECT_EQ(auth.operations(), QStringList{u"signOut"_s});
}

TEST_F(Settings, LoadingMergesTheBackendsAccounts) {
  // Four accounts come in and three rows come out. For TikTok the first account, t1, wins over t2;
  // mastodon has no row and is dropped; Instagram is missing from the answer and keeps its
  // placeholder.
  social.accountAnswers = {FakeSocial::Items{
      item("t1", "tiktok", "connected", "@first", ""),
      item("t2", "tiktok", "connected", "@second", "second"),
      item("m1", "mastodon", "connected", "@elsewhere"),
      item("y1", "youtube", "attention", "Night Shift", "Night Shift channel"),
  }};
  run(data.loadSocialAccounts());
  const auto& rows = data.socialAccounts();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], SocialAccount::placeholder(SocialPlatform::instagram));
  EXPECT_EQ(rows[1], (SocialAccount{u"t1"_s, SocialPlatform::tiktok, u"@first"_s, {}, true, false}));
  // The last two fields are the connected flag and the flag for an account that needs a new
  // sign-in. The status "attention" clears the first and sets the second. The handle and detail
  // stay in the row even though accountDetail() then shows the platform's own text.
  EXPECT_EQ(rows[2],
            (SocialAccount{u"y1"_s, SocialPlatform::youtube, u"Night Shift"_s, u"Night Shift channel"_s, false, true}));
  EXPECT_EQ(SettingsData::accountDetail(rows[1]), u"@first"_s) << "the handle when the detail is empty";
  EXPECT_EQ(SettingsData::accountStatus(rows[2]), SettingsTexts::reconnect);
  EXPECT_EQ(SettingsData::accountDetail(rows[2]), SettingsTexts::youtubeAbout) << "not connected";
  EXPECT_FALSE(SettingsData::accountReady(rows[2]));

  // A failed load changes nothing and says nothing.
  social.accountAnswers = {std::unexpected(SocialService::Failure{})};
  run(data.loadSocialAccounts());
  EXPECT_EQ(data.socialAccounts(), rows);
  EXPECT_EQ(data.socialProblem(), std::nullopt);

  // Signed out: the placeholders, and nothing asked of the backend.
  auth.setSignedIn(false);
  // The loads above have left their calls in the list, so it is emptied to make the check below
  // about this load alone.
  social.calls.clear();
  run(data.loadSocialAccounts());
  EXPECT_EQ(data.socialAccounts(), SocialAccount::placeholders());
  EXPECT_TRUE(social.calls.isEmpty());
}

TEST_F(Settings, StatusAndDetailOfARow) {
  struct Case {
    SocialAccount account;
    QString detail, status;
    bool ready;
  };
  // The detail of a connected account is its own detail, then its handle, then the platform's
  // text. The third case sets both flags: it still shows the handle because it is connected, but
  // the need for a new sign-in decides the status and makes it not ready.
  const std::vector<Case> cases = {
      {{u"i"_s, SocialPlatform::instagram, u"@ana"_s, u"Creator"_s, true, false},
       u"Creator"_s,
       SettingsTexts::connected,
       true},
      {{u"i"_s, SocialPlatform::instagram, {}, {}, true, false},
       SettingsTexts::instagramAbout,
       SettingsTexts::connected,
       true},
      {{u"i"_s, SocialPlatform::instagram, u"@ana"_s, {}, true, true}, u"@ana"_s, SettingsTexts::reconnect, false},
      {SocialAccount::placeholder(SocialPlatform::tiktok), SettingsTexts::tiktokAbout, SettingsTexts::connect, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsData::accountDetail(c.account), c.detail);
    EXPECT_EQ(SettingsData::accountStatus(c.account), c.status);
    EXPECT_EQ(SettingsData::accountReady(c.account), c.ready);
  }
}

TEST_F(Settings, OneSyncAtATimeAndItsFailureIsShown) {
  social.holding = true;
  // The call runs until it parks in the fake, so the first sync is under way when the second is
  // asked for.
  auto first = data.syncSocialAccounts();
  EXPECT_TRUE(data.syncingSocial());
  // The second sync must return without calling the service. If it reached the fake it would park
  // too, and waiting for it here would not end.
  run(data.syncSocialAccounts());
  EXPECT_EQ(social.calls, QStringList{u"sync"_s});
  // Scripting the answer now is early enough, because the fake takes it only once the parked call
  // goes on.
  social.syncAnswers = {FakeSocial::Items{item("i1", "instagram", "connected", "@ana")}};
  social.holding = false;
  social.release();
  QCoro::waitFor(first);
  EXPECT_FALSE(data.syncingSocial());
  EXPECT_TRUE(data.socialAccounts()[0].connected);

  social.syncAnswers = {std::unexpected(SocialService::Failure{})};
  run(data.syncSocialAccounts());
  EXPECT_EQ(data.socialProblem(), SettingsTexts::syncFailed);
  EXPECT_TRUE(data.socialAccounts()[0].connected) << "rows stay";
  // The failure used up the one scripted answer, so this sync gets the fake's default, a success
  // with no accounts.
  run(data.syncSocialAccounts());  // the next sync clears the message
  EXPECT_EQ(data.socialProblem(), std::nullopt);
}

TEST_F(Settings, ConnectingOpensOnlySecureAddresses) {
  using Answer = SocialService::ConnectAnswer;
  struct Case {
    const char* name;
    SocialService::Result<Answer> answer;
    std::optional<QString> problem;
    QStringList opened;
  };
  // Two cases carry fields that disagree. The malformed address comes with ok true and a refusal,
  // and the refusal picks the message. The "nope" refusal comes with a good https address, which
  // must stay unopened because ok is false. A refusal with no sentence of its own gets the general
  // one.
  const std::vector<Case> cases = {
      {"sign-in page",
       Answer{true, std::nullopt, u"https://backend.example/social/tiktok?state=1"_s},
       std::nullopt,
       {u"https://backend.example/social/tiktok?state=1"_s}},
      {"no address", Answer{true, std::nullopt, std::nullopt}, SettingsTexts::connectFailed, {}},
      {"empty address", Answer{true, std::nullopt, u""_s}, SettingsTexts::connectFailed, {}},
      {"malformed address",
       Answer{true, u"max_accounts"_s, u"https://exa mple.com/%zz"_s},
       SettingsTexts::tooManyAccounts,
       {}},
      {"not secure", Answer{true, std::nullopt, u"http://backend.example/social"_s}, SettingsTexts::connectFailed, {}},
      {"another program's scheme",
       Answer{true, std::nullopt, u"file:///etc/passwd"_s},
       SettingsTexts::connectFailed,
       {}},
      {"unconfigured", Answer{false, u"provider_unconfigured"_s, std::nullopt}, SettingsTexts::unconfigured, {}},
      {"at the limit", Answer{false, u"max_accounts"_s, std::nullopt}, SettingsTexts::tooManyAccounts, {}},
      {"other refusal", Answer{false, u"nope"_s, u"https://backend.example/"_s}, SettingsTexts::connectFailed, {}},
      {"backend error", std::unexpected(SocialService::Failure{}), SettingsTexts::connectFailed, {}},
  };
  for (const auto& c : cases) {
    social.connectAnswers = {c.answer};
    // The recorders belong to the fixture and would add up over the loop, while the checks below
    // expect one call and one event for each case.
    social.calls.clear();
    events.clear();
    opened.clear();
    run(data.connectSocial(SocialPlatform::tiktok));
    EXPECT_EQ(data.socialProblem(), c.problem) << c.name;
    EXPECT_EQ(opened, c.opened) << c.name;
    EXPECT_EQ(social.calls, QStringList{u"connect tiktok app.corvane.mac://social/return"_s}) << c.name;
    // The event marks the start of a connect, so it is expected once in every case, also where the
    // backend refuses or fails.
    ASSERT_EQ(events.events().size(), 1);
    EXPECT_EQ(events.events()[0].name, u"social_connect_started"_s);
    EXPECT_EQ(data.socialAccounts(), SocialAccount::placeholders()) << "a connect changes no row";
  }
}

TEST_F(Settings, TheReturnAddressNamesTheApplication) {
  // An empty identifier gives the address that begins with app.corvane.mac, so the backend always
  // has somewhere to return to.
  data.setIdentifier({});
  EXPECT_EQ(data.returnAddress(), u"app.corvane.mac://social/return"_s);
  data.setIdentifier(u"app.corvane.dev"_s);
  EXPECT_EQ(data.returnAddress(), u"app.corvane.dev://social/return"_s);
}

TEST_F(Settings, DisconnectingTurnsTheRowBackIntoItsPlaceholder) {
  social.accountAnswers = {
      FakeSocial::Items{item("i1", "instagram", "connected", "@ana"), item("y1", "youtube", "reauth", "@ana")}};
  run(data.loadSocialAccounts());
  // A copy, not a reference, so it still holds the rows as first loaded after the disconnects
  // below have changed the model.
  const auto loaded = data.socialAccounts();

  // A placeholder holds no connection: nothing is sent.
  run(data.disconnectSocial(loaded[1]));
  EXPECT_EQ(social.calls, QStringList{u"accounts"_s});

  // The backend says it removed nothing: a failure, the account still shown connected.
  social.disconnectAnswers = {false};
  run(data.disconnectSocial(loaded[0]));
  EXPECT_EQ(data.socialProblem(), SettingsTexts::disconnectFailed);
  EXPECT_EQ(data.socialAccounts(), loaded);

  social.disconnectAnswers = {std::unexpected(SocialService::Failure{})};
  run(data.disconnectSocial(loaded[0]));
  EXPECT_EQ(data.socialProblem(), SettingsTexts::disconnectFailed);
  EXPECT_EQ(data.socialAccounts(), loaded);

  // Both scripted answers are used up, so the fake answers with its default, true, and the
  // disconnect goes through. It also clears the message left by the failures.
  run(data.disconnectSocial(loaded[0]));
  EXPECT_EQ(data.socialProblem(), std::nullopt);
  EXPECT_EQ(data.socialAccounts()[0], SocialAccount::placeholder(SocialPlatform::instagram));
  // Only the row that was disconnected changes.
  EXPECT_EQ(data.socialAccounts()[2], loaded[2]);
  EXPECT_EQ(social.calls.last(), u"disconnect i1"_s);

  // One that asks for a new sign-in is still held by the backend and can be removed.
  run(data.disconnectSocial(loaded[2]));
  EXPECT_EQ(social.calls.last(), u"disconnect y1"_s);
  EXPECT_EQ(data.socialAccounts()[2], SocialAccount::placeholder(SocialPlatform::youtube));
}

TEST_F(Settings, EveryRowTheBackendHoldsOffersDisconnect) {
  // Three statuses the backend still holds an account under: "connected", "attention" and
  // "reauth". Each must offer a disconnect, although only the first is in working order.
  social.accountAnswers = {FakeSocial::Items{item("i1", "instagram", "connected", "@ana"),
                                             item("t1", "tiktok", "attention", "@ana"),
                                             item("y1", "youtube", "reauth", "@ana")}};
  run(data.loadSocialAccounts());
  // Scripted here but taken by the second load below. An "expired" account offers no disconnect,
  // and Instagram and YouTube, missing from this answer, go back to placeholders.
  social.accountAnswers = {FakeSocial::Items{item("t1", "tiktok", "expired", "@ana")}};
  const auto rows = data.socialRows();
  ASSERT_EQ(rows.size(), 3);
  for (const auto& row : rows) EXPECT_TRUE(row.toMap()[u"disconnectable"_s].toBool()) << row.toMap()[u"id"_s].toString().toStdString();
  run(data.loadSocialAccounts());
  for (const auto& row : data.socialRows()) EXPECT_FALSE(row.toMap()[u"disconnectable"_s].toBool());
}

TEST_F(Settings, BrainRowsBeforeTheFirstLookAndChoosing) {
  const auto rows = agents.rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[1].detail, Texts::notLookedFor);
  EXPECT_EQ(rows[1].status, Texts::notFound);
  EXPECT_EQ(rows[2].detail, Texts::notLookedFor);
  EXPECT_FALSE(rows[0].ready);
  // Nothing chosen and nothing ready: no brain will answer, and no row says it is in use.
  EXPECT_EQ(agents.answering(), std::nullopt);
  for (const auto& row : data.brainRows()) EXPECT_FALSE(row.toMap()[u"selected"_s].toBool());
  // On the settings page the local model is named below its row, not "in Settings".
  EXPECT_EQ(rows[0].status, Texts::notAvailable);
  EXPECT_FALSE(rows[0].detail.contains(u"Settings"_s)) << rows[0].detail.toStdString();
  // The number is the position in agents.rows(), so the order of those rows is part of what
  // chooseBrain() relies on.
  data.chooseBrain(1);  // Claude Code is not ready: nothing changes
  data.chooseBrain(3);  // nor is the hosted brain, with nobody signed in
  EXPECT_EQ(agents.chosen(), std::nullopt);
  // Naming a local model that answers makes the built-in model ready to choose.
  agents.setLocalCheck([](Agents::LocalModel) -> QCoro::Task<Agents::Availability> { co_return Agents::Availability::ready; });
  // An address with the file scheme is refused: a problem is reported and no address is kept.
  data.setLocalModel(u"file:///x"_s, u"m"_s);
  EXPECT_FALSE(data.localModelProblem().isEmpty());
  EXPECT_TRUE(data.localModelUrl().isEmpty());
  data.setLocalModel(u"http://127.0.0.1:8080/v1"_s, u"qwen"_s);
  EXPECT_TRUE(data.localModelProblem().isEmpty());
  EXPECT_EQ(data.localModelUrl(), u"http://127.0.0.1:8080/v1"_s);
  // The check's result arrives through the event loop, so the model is not ready as soon as it is
  // named. The loop stops early once it is, and the limit of ten rounds lets the test fail rather
  // than hang.
  for (int i = 0; i < 10 && !agents.ready(Brain::builtIn); ++i) QCoreApplication::processEvents();
  data.chooseBrain(0);
  EXPECT_EQ(agents.chosen(), Brain::builtIn);
  // The choice is stored by name, not by its row number.
  EXPECT_EQ(StudioSettings().value(u"producer.brain"_s).toString(), u"builtIn"_s);
  // The model and the choice are taken back so that neither carries over into a later test.
  data.setLocalModel({}, {});
  agents.setChosen(std::nullopt);
}

TEST_F(Settings, InLocalUseTheSocialAccountsAskNothingOfTheService) {
  FakeAuth local;
  // The last argument says that a hosted service exists, so the silence checked below comes from
  // local use and not from there being no service to ask.
  Session here(&local, nullptr, true);
  here.useLocally();
  SettingsData page(&agents, &here, &router, &social);
  run(page.loadSocialAccounts());
  run(page.syncSocialAccounts());
  run(page.connectSocial(SocialPlatform::youtube));
  // The connected flag is set by hand because a plain placeholder would send nothing anyway. With
  // it set, only local use can explain why no disconnect is sent.
  SocialAccount account = SocialAccount::placeholder(SocialPlatform::instagram);
  account.connected = true;
  run(page.disconnectSocial(account));
  EXPECT_TRUE(social.calls.isEmpty()) << social.calls.join(u", "_s).toStdString();
  EXPECT_EQ(page.socialProblem(), std::nullopt);
  EXPECT_TRUE(opened.isEmpty());
  // Not even social_connect_started is recorded, which a signed-in connect leaves behind even when
  // it is refused.
  EXPECT_TRUE(events.events().isEmpty());
}

TEST_F(Settings, TheAccountCardInLocalUseThenSignedInFromItAndOutAgain) {
  FakeAuth local;
  Session here(&local, nullptr, true);
  here.useLocally();
  // A router of its own, so that place() follows this session and not the fixture's, which is
  // signed in from the start.
  AppRouter studio(Route::to(Route::Kind::settings), &here, &shows);
  SettingsData page(&agents, &here, &studio, &social);
  EXPECT_FALSE(page.signedIn());
  EXPECT_TRUE(page.hostedService());
  EXPECT_EQ(page.accountValue(), SettingsTexts::accountLocal);
  EXPECT_EQ(page.accountLine(), SettingsTexts::accountLocalDetail);

  // The card's form signs in through the same session the welcome uses.
  WelcomeData form;
  form.setSession(&here);
  form.setEmail(u"ana@example.com"_s);
  form.setPassword(u"longenough"_s);
  run(form.submit());
  // Exactly one operation reached the authentication, and the page sees the result because it
  // shares the session with the form.
  EXPECT_EQ(local.operations(), QStringList{u"signIn"_s});
  EXPECT_TRUE(page.signedIn());
  EXPECT_EQ(page.accountValue(), SettingsTexts::accountSignedIn);
  EXPECT_EQ(page.email(), u"ana@example.com"_s);
  EXPECT_EQ(studio.place().kind, Route::Kind::settings) << "the studio stays where it was";

  // The same sign-out led to the welcome in the earlier test. This session was put into local use
  // before it signed in, and it returns to that.
  run(page.signOut());
  EXPECT_FALSE(here.isSignedIn());
  EXPECT_EQ(studio.place().kind, Route::Kind::home) << "back to local use, not the welcome";
  EXPECT_EQ(page.accountValue(), SettingsTexts::accountLocal);

  // A copy without a hosted service says so on the card.
  Session bare(&local, nullptr, false);
  // This session is in local use like the one above, but was built with false as its last
  // argument. That alone changes the line on the card from the local-use text to the one about the
  // missing service.
  bare.useLocally();
  SettingsData plain(&agents, &bare, &studio, &social);
  EXPECT_FALSE(plain.hostedService());
  EXPECT_EQ(plain.accountLine(), AccountTexts::noHostedService);
}
