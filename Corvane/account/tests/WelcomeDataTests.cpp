// The welcome model against a fake sign-in service: field checks, the three modes, every
// answer's sentence and analytics, and one request at a time.
#include "AccountTexts.hpp"
#include "EventRecorder.hpp"
#include "Events.hpp"
#include "FakeAuth.hpp"
#include "Session.hpp"
#include "WelcomeData.hpp"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Kind = WelcomeData::StateKind;
using Mode = WelcomeData::Mode;

namespace {

// Sends analytics to a recorder through the process-wide `Events` hook, so forms built inside a
// test report to `events` just as `data` does. `TearDown` takes the pointer back before the
// recorder is destroyed.
class Welcome : public ::testing::Test {
 protected:
  void SetUp() override { Events::setAnalytics(&events); }
  void TearDown() override { Events::setAnalytics(nullptr); }

  void type(const QString& email, const QString& password) {
    data.setEmail(email);
    data.setPassword(password);
  }
  // Blocks in an event loop until the task ends, so a call the fake is holding must not be run
  // this way: nothing would release it.
  void run(QCoro::Task<> task) { QCoro::waitFor(task); }
  // Event names with their reason, if any: "sign_in_failed:network".
  QStringList sent() const {
    QStringList names;
    for (const auto& event : events.events()) {
      const QString reason = event.properties.value(u"reason"_s).toString();
      names << (reason.isEmpty() ? event.name : event.name + u":"_s + reason);
      // Checked on each read, so a test that uses `sent()` also verifies that its events carry the
      // way `email`.
      EXPECT_EQ(event.properties.value(u"way"_s).toString(), u"email"_s);
    }
    return names;
  }

  EventRecorder events;
  FakeAuth auth;
  // Declared after `auth`, which it points to, so that it is destroyed first.
  WelcomeData data{&auth};
};

}  // namespace

TEST_F(Welcome, StartsReadyInSignInWithNothingTyped) {
  EXPECT_EQ(data.mode(), Mode::signIn);
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_TRUE(data.email().isEmpty() && data.password().isEmpty() && data.code().isEmpty());
  EXPECT_FALSE(data.submitted());
  EXPECT_FALSE(data.emailProblem() || data.passwordProblem());
}

TEST_F(Welcome, AnEmptySubmitShowsBothProblemsSendsNothingAndKeepsTheStatus) {
  run(data.sendPasswordReset());  // no address: a failure that stays in place
  const auto status = data.state();
  ASSERT_EQ(status.kind, Kind::failed);
  // Both checks fail before any request, and the refused submit neither clears nor replaces the
  // reset failure in `state()`.
  run(data.submit());
  EXPECT_EQ(data.emailProblem(), QString(AccountTexts::enterEmail));
  EXPECT_EQ(data.passwordProblem(), QString(AccountTexts::enterPassword));
  EXPECT_EQ(data.state(), status);
  EXPECT_TRUE(auth.calls.empty());
  EXPECT_TRUE(events.events().isEmpty());
}

TEST_F(Welcome, FieldProblemsInBothModes) {
  struct Case {
    QString email, password;
    std::optional<QString> emailProblem, passwordProblem;
  };
  // The passwords sit on the edge of the length rule: `seven77` has 7 characters and is too short,
  // while seven spaces and an x make 8 and pass, which also shows that a password isn't trimmed
  // before counting. The address is: three spaces count as nothing typed, so the problem is
  // `enterEmail`, not `notAnEmail`.
  const std::vector<Case> cases = {
      {u"ana@"_s, u"longenough"_s, QString(AccountTexts::notAnEmail), std::nullopt},
      {u"   "_s, u"longenough"_s, QString(AccountTexts::enterEmail), std::nullopt},
      {u"ana@example.com"_s, u"seven77"_s, std::nullopt, QString(AccountTexts::shortPassword)},
      // Eight code units but four user-perceived characters.
      {u"ana@example.com"_s, u"e\u0301e\u0301e\u0301e\u0301"_s, std::nullopt, QString(AccountTexts::shortPassword)},
      {u"ana@example.com"_s, u"       x"_s, std::nullopt, std::nullopt},
  };
  for (const Mode mode : {Mode::signIn, Mode::create}) {
    for (const auto& c : cases) {
      FakeAuth fresh;
      WelcomeData form(&fresh);
      if (mode == Mode::create) form.switchMode();
      form.setEmail(c.email);
      form.setPassword(c.password);
      QCoro::waitFor(form.submit());
      EXPECT_EQ(form.emailProblem(), c.emailProblem) << c.email.toStdString();
      EXPECT_EQ(form.passwordProblem(), c.passwordProblem) << c.password.toStdString();
      EXPECT_EQ(fresh.calls.empty(), c.emailProblem || c.passwordProblem);
    }
  }
}

TEST_F(Welcome, TheAddressIsSentTrimmedAndThePasswordAsTyped) {
  type(u"  ana@example.com \n"_s, u"secret pass "_s);
  run(data.submit());
  ASSERT_EQ(auth.calls.size(), 1u);
  EXPECT_EQ(auth.calls[0].arguments, (QStringList{u"ana@example.com"_s, u"secret pass "_s}));
}

TEST_F(Welcome, SignInAnswers) {
  using Answer = AuthService::Result<AuthService::SignInAnswer>;
  struct Case {
    const char* name;
    Answer answer;
    QString text;
    QStringList events;
  };
  // Wraps a failure in the `Result` type, so the rows can hold it beside `mfaRequired`, which
  // arrives as a successful result although the form treats it as a failure.
  const auto failure = [](AuthFailure f) { return Answer(std::unexpected(f)); };
  // A code the form knows is kept as the event's reason. An unknown one such as `teapot`, and a
  // failure without details, are both reported as `refused`, so an unfamiliar code doesn't reach
  // analytics.
  const std::vector<Case> cases = {
      {"second factor",
       Answer(AuthService::SignInAnswer::mfaRequired),
       AccountTexts::didNotGoThrough,
       {u"sign_in_started"_s, u"sign_in_failed:second_factor"_s}},
      {"wrong password",
       failure(serviceFailure("invalid_credentials")),
       AccountTexts::noMatch,
       {u"sign_in_started"_s, u"sign_in_failed:invalid_credentials"_s}},
      {"offline",
       failure(networkFailure()),
       AccountTexts::offline,
       {u"sign_in_started"_s, u"sign_in_failed:network"_s}},
      {"locked",
       failure(serviceFailure("account_locked")),
       AccountTexts::tooManyTries,
       {u"sign_in_started"_s, u"sign_in_failed:account_locked"_s}},
      {"the keyring would not keep it",
       failure(serviceFailure("keychain_unavailable")),
       AccountTexts::keyringRefused,
       {u"sign_in_started"_s, u"sign_in_failed:keychain_unavailable"_s}},
      {"unknown code",
       failure(serviceFailure("teapot")),
       AccountTexts::didNotGoThrough,
       {u"sign_in_started"_s, u"sign_in_failed:refused"_s}},
      {"not the backend client's",
       failure(AuthFailure{}),
       AccountTexts::didNotGoThrough,
       {u"sign_in_started"_s, u"sign_in_failed:refused"_s}},
  };
  for (const auto& c : cases) {
    FakeAuth fresh;
    fresh.signIns = {c.answer};
    WelcomeData form(&fresh);
    form.setOnline([] { return false; });  // what a failure without an answer means then
    // The recorder is shared by all rows, unlike `fresh` and `form`, so the events of the row
    // before are dropped first.
    events.clear();
    form.setEmail(u"ana@example.com"_s);
    form.setPassword(u"longenough"_s);
    QCoro::waitFor(form.submit());
    EXPECT_EQ(form.state(), (WelcomeData::State{Kind::failed, c.text})) << c.name;
    EXPECT_EQ(sent(), c.events) << c.name;
    EXPECT_EQ(form.email(), u"ana@example.com"_s) << c.name;
    EXPECT_EQ(form.password(), u"longenough"_s) << c.name << ": kept for another try";
  }
}

TEST_F(Welcome, ASignInThatWorksStaysWorkingAndLetsThePasswordGo) {
  type(u"ana@example.com"_s, u"longenough"_s);
  run(data.submit());
  // There is no step back to ready after success: the fake has already signed in when `submit()`
  // ends, and the form keeps `working` as its last state.
  EXPECT_EQ(data.state().kind, Kind::working);
  EXPECT_TRUE(auth.isSignedIn());
  EXPECT_TRUE(data.password().isEmpty());
  EXPECT_EQ(sent(), (QStringList{u"sign_in_started"_s, u"sign_in_finished"_s}));
}

TEST_F(Welcome, AnUnconfirmedAddressGoesToTheCodeStepEvenWhenTheResendFails) {
  for (const bool resendFails : {false, true}) {
    FakeAuth fresh;
    fresh.signIns = {std::unexpected(serviceFailure("email_not_confirmed"))};
    // In the second round the resend gets no answer. That failure is not shown: the form still
    // reaches the code step as ready, where `sendCode()` can ask for another code.
    if (resendFails) fresh.resends = {std::unexpected(networkFailure())};
    WelcomeData form(&fresh);
    form.setOnline([] { return false; });  // what a failure without an answer means then
    events.clear();
    form.setEmail(u"ana@example.com"_s);
    form.setPassword(u"longenough"_s);
    // A leftover code, so that the empty `code()` below proves the step clears it.
    form.setCode(u"99"_s);
    QCoro::waitFor(form.submit());
    EXPECT_EQ(fresh.operations(), (QStringList{u"signIn"_s, u"resendVerification"_s}));
    EXPECT_EQ(form.mode(), Mode::code);
    EXPECT_TRUE(form.code().isEmpty());
    EXPECT_EQ(form.state().kind, Kind::ready);
    EXPECT_EQ(sent(), QStringList{u"sign_in_started"_s}) << "no failure counted";
  }
}

TEST_F(Welcome, CreatingAnAccount) {
  data.switchMode();
  type(u"ana@example.com"_s, u"longenough"_s);
  run(data.submit());
  EXPECT_EQ(auth.operations(), QStringList{u"signUp"_s});
  EXPECT_EQ(data.mode(), Mode::code);
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_EQ(data.password(), u"longenough"_s) << "needed to sign in after the code";
  EXPECT_EQ(sent(), QStringList{u"sign_up_started"_s});
}

TEST_F(Welcome, AnAddressWithAnAccountSwitchesToSignInKeepingBothFields) {
  auth.signUps = {std::unexpected(serviceFailure("signup_failed"))};
  data.switchMode();
  type(u"ana@example.com"_s, u"longenough"_s);
  run(data.submit());
  EXPECT_EQ(data.mode(), Mode::signIn);
  // The failure has to survive the move to sign-in, although a mode change by itself leaves the
  // state ready. The password stays here too, whereas `switchMode()` called in the code step drops
  // it.
  EXPECT_EQ(data.state(), (WelcomeData::State{Kind::failed, AccountTexts::hasAccount}));
  EXPECT_EQ(data.email(), u"ana@example.com"_s);
  EXPECT_EQ(data.password(), u"longenough"_s);
  EXPECT_EQ(sent(), (QStringList{u"sign_up_started"_s, u"sign_up_failed:signup_failed"_s}));
}

TEST_F(Welcome, TheCodeStep) {
  data.switchMode();
  type(u"ana@example.com "_s, u"longenough"_s);
  run(data.submit());
  events.clear();
  // Five digits: nothing sent, no event.
  data.setCode(u"12-34x5"_s);
  // Only digits count: `12-34x5` leaves 12345, one short of six, so the form refuses it itself
  // with the sentence for a wrong code.
  run(data.submit());
  EXPECT_EQ(data.state(), (WelcomeData::State{Kind::failed, AccountTexts::wrongCode}));
  EXPECT_EQ(auth.operations(), QStringList{u"signUp"_s});
  EXPECT_TRUE(events.events().isEmpty());
  // Six digits with a space: verified, then signed in with the password typed before.
  data.setCode(u"123 456"_s);
  run(data.submit());
  EXPECT_EQ(auth.operations(), (QStringList{u"signUp"_s, u"verifyEmail"_s, u"signIn"_s}));
  // Call 0 is the sign-up. The code goes out without its space, and the address without the space
  // typed after it.
  EXPECT_EQ(auth.calls[1].arguments, (QStringList{u"123456"_s, u"ana@example.com"_s}));
  EXPECT_EQ(auth.calls[2].arguments, (QStringList{u"ana@example.com"_s, u"longenough"_s}));
  // The sign-in that follows the code belongs to the sign-up: neither `sign_in_started` nor
  // `sign_in_finished` is sent.
  EXPECT_EQ(sent(), QStringList{u"sign_up_finished"_s});
  EXPECT_TRUE(auth.isSignedIn());
  EXPECT_TRUE(data.password().isEmpty());
}

TEST_F(Welcome, CodeStepFailuresCountAgainstSignUp) {
  struct Case {
    const char* name;
    AuthService::Result<void> verified;
    AuthService::Result<AuthService::SignInAnswer> signedIn;
    QString text;
    QStringList operations, events;
  };
  // An empty `{}` for `verified` is a successful `Result<void>`, which lets the row reach the
  // sign-in. In the first two rows the code itself is refused, so their scripted sign-in answer is
  // not taken and `operations` ends at `verifyEmail`.
  const std::vector<Case> cases = {
      {"expired code",
       std::unexpected(serviceFailure("token_expired")),
       AuthService::SignInAnswer::signedIn,
       AccountTexts::codeGone,
       {u"verifyEmail"_s},
       {u"sign_up_failed:token_expired"_s}},
      {"wrong code",
       std::unexpected(serviceFailure("invalid_token")),
       AuthService::SignInAnswer::signedIn,
       AccountTexts::wrongCode,
       {u"verifyEmail"_s},
       {u"sign_up_failed:invalid_token"_s}},
      {"second factor",
       {},
       AuthService::SignInAnswer::mfaRequired,
       AccountTexts::didNotGoThrough,
       {u"verifyEmail"_s, u"signIn"_s},
       {u"sign_up_failed:second_factor"_s}},
      {"sign-in refused",
       {},
       std::unexpected(networkFailure()),
       AccountTexts::offline,
       {u"verifyEmail"_s, u"signIn"_s},
       {u"sign_up_failed:network"_s}},
  };
  for (const auto& c : cases) {
    FakeAuth fresh;
    WelcomeData form(&fresh);
    form.setOnline([] { return false; });  // what a failure without an answer means then
    form.switchMode();
    form.setEmail(u"ana@example.com"_s);
    form.setPassword(u"longenough"_s);
    QCoro::waitFor(form.submit());
    // The sign-up above succeeded by default and only brings the form to the code step. Its call
    // is dropped here, so `operations()` lists what the code step alone asked for.
    fresh.calls.clear();
    fresh.verifies = {c.verified};
    fresh.signIns = {c.signedIn};
    events.clear();
    form.setCode(u"123456"_s);
    QCoro::waitFor(form.submit());
    EXPECT_EQ(form.state(), (WelcomeData::State{Kind::failed, c.text})) << c.name;
    EXPECT_EQ(fresh.operations(), c.operations) << c.name;
    EXPECT_EQ(sent(), c.events) << c.name;
    EXPECT_EQ(form.mode(), Mode::code) << c.name;
  }
}

TEST_F(Welcome, NewCodesAndResetLinks) {
  run(data.sendCode());  // the address is not checked first
  EXPECT_EQ(data.state(), (WelcomeData::State{Kind::notice, AccountTexts::codeSent}));
  // One scripted refusal: the next call takes it, and the one after finds the script empty and
  // succeeds.
  auth.resends = {std::unexpected(serviceFailure("rate_limited"))};
  run(data.sendCode());
  EXPECT_EQ(data.state(), (WelcomeData::State{Kind::failed, AccountTexts::tooManyTries}));
  run(data.sendCode());  // no timer or count of its own
  EXPECT_EQ(data.state().kind, Kind::notice);

  data.setEmail(u"not an address"_s);
  // Unlike `sendCode()`, a reset checks the address first. It fails with its own sentence in the
  // state, and `submitted()` stays false, so the form doesn't count as sent.
  run(data.sendPasswordReset());
  EXPECT_EQ(data.state(), (WelcomeData::State{Kind::failed, AccountTexts::resetNeedsEmail}));
  EXPECT_FALSE(data.submitted());
  data.setEmail(u" ana@example.com"_s);
  run(data.sendPasswordReset());
  EXPECT_EQ(data.state(), (WelcomeData::State{Kind::notice, AccountTexts::resetSent}));
  EXPECT_EQ(auth.calls.back().arguments, QStringList{u"ana@example.com"_s});
  EXPECT_EQ(auth.operations(), (QStringList{u"resendVerification"_s, u"resendVerification"_s, u"resendVerification"_s,
                                            u"requestPasswordReset"_s}));
  EXPECT_TRUE(events.events().isEmpty());
}

TEST_F(Welcome, OneRequestAtATime) {
  type(u"ana@example.com"_s, u"longenough"_s);
  auth.holding = true;
  // The task starts at once and runs up to the fake's hold, so the state is already working when
  // the call returns.
  auto first = data.submit();
  EXPECT_EQ(data.state().kind, Kind::working);
  // These three must finish on their own while the first request is held. If one reached the fake
  // it would be parked, and `waitFor` would hang.
  run(data.submit());
  run(data.sendCode());
  run(data.sendPasswordReset());
  EXPECT_EQ(auth.operations(), QStringList{u"signIn"_s});
  // Releasing only continues the parked sign-in; with `holding` still set, a further call would be
  // parked again.
  auth.holding = false;
  auth.release();
  QCoro::waitFor(first);
  EXPECT_TRUE(auth.isSignedIn());
}

TEST_F(Welcome, SwitchingModesStartsTheFormAfresh) {
  data.switchMode();
  type(u"ana@example.com"_s, u"longenough"_s);
  run(data.submit());
  ASSERT_EQ(data.mode(), Mode::code);
  data.setCode(u"1"_s);
  // One digit fails the check, so there is a failed state and a submitted form for the switch to
  // reset.
  run(data.submit());
  data.switchMode();  // "Use another address"
  EXPECT_EQ(data.mode(), Mode::signIn);
  EXPECT_EQ(data.state().kind, Kind::ready);
  EXPECT_FALSE(data.submitted());
  // The password is empty by now, so this holds only because the form no longer counts as
  // submitted; after a submit an empty password is a problem.
  EXPECT_FALSE(data.emailProblem() || data.passwordProblem());
  EXPECT_EQ(data.email(), u"ana@example.com"_s);
  EXPECT_EQ(data.code(), u"1"_s);
  EXPECT_TRUE(data.password().isEmpty()) << "the password belonged to the sign-up that was left";
  // From the code step the switch leads to sign-in, and from there to create. The code step itself
  // is reached by a request, not by switching.
  data.switchMode();
  EXPECT_EQ(data.mode(), Mode::create);
}

TEST(WelcomeTexts, EveryReasonHasItsSentence) {
  // Several codes share one sentence: `rate_limited` and `account_locked` both read as
  // `tooManyTries`. Called with the reason alone, `message()` reads `network` as offline; the
  // second argument, tested further down, changes that.
  const std::vector<std::pair<const char*, QString>> cases = {
      {"network", AccountTexts::offline},
      {"rate_limited", AccountTexts::tooManyTries},
      {"account_locked", AccountTexts::tooManyTries},
      {"invalid_credentials", AccountTexts::noMatch},
      {"signup_failed", AccountTexts::hasAccount},
      {"password_too_short", AccountTexts::weakPassword},
      {"password_breached", AccountTexts::weakPassword},
      {"invalid_token", AccountTexts::wrongCode},
      {"wrong_code", AccountTexts::wrongCode},
      {"token_expired", AccountTexts::codeGone},
      {"token_used", AccountTexts::codeGone},
      {"max_attempts_exceeded", AccountTexts::codeGone},
      {"keychain_unavailable", AccountTexts::keyringRefused},
      {"refused", AccountTexts::didNotGoThrough},
      {"second_factor", AccountTexts::didNotGoThrough},
  };
  for (const auto& [reason, text] : cases)
    EXPECT_EQ(WelcomeData::message(QString::fromUtf8(reason)), QString(text)) << reason;
  // A network failure reads as such whatever code came with it.
  EXPECT_EQ(WelcomeData::reason({u"timeout"_s, true}), u"network"_s);
  EXPECT_EQ(WelcomeData::reason({u"max_attempts_exceeded"_s, false}), u"max_attempts_exceeded"_s);
}

TEST(WelcomeTexts, TheFormFollowsTheMode) {
  FakeAuth auth;
  WelcomeData data(&auth);
  struct Case {
    QString heading, primary, link, prompt;
  };
  const std::vector<Case> cases = {
      {AccountTexts::headingSignIn, AccountTexts::signIn, AccountTexts::linkSignIn, AccountTexts::passwordPrompt},
      {AccountTexts::headingCreate, AccountTexts::createAccount, AccountTexts::linkCreate,
       AccountTexts::newPasswordPrompt},
  };
  // The switch at the end of each round pairs the rows with the modes: sign-in first, then create.
  // After two rounds the form is back at sign-in, hence one more switch before the sign-up that
  // leads to the code step.
  for (const auto& c : cases) {
    EXPECT_EQ(data.heading(), c.heading);
    EXPECT_EQ(data.primaryTitle(), c.primary);
    EXPECT_EQ(data.linkTitle(), c.link);
    EXPECT_EQ(data.passwordPrompt(), c.prompt);
    data.switchMode();
  }
  data.switchMode();  // create
  data.setEmail(u"ana@example.com"_s);
  data.setPassword(u"longenough"_s);
  QCoro::waitFor(data.submit());
  EXPECT_EQ(data.heading(), QString(AccountTexts::headingCode));
  EXPECT_EQ(data.primaryTitle(), QString(AccountTexts::confirm));
  EXPECT_EQ(data.linkTitle(), QString(AccountTexts::linkCode));
}

TEST_F(Welcome, NoAnswerSaysOfflineOnlyWhileTheComputerIsOffline) {
  // A service whose host does not exist, or that does not answer, on a computer that is online.
  for (const bool online : {true, false}) {
    FakeAuth fresh;
    fresh.signIns = {std::unexpected(networkFailure())};
    WelcomeData form(&fresh);
    form.setOnline([online] { return online; });
    form.setEmail(u"ana@example.com"_s);
    form.setPassword(u"longenough"_s);
    QCoro::waitFor(form.submit());
    // The same failure gives two sentences, and only the answer of the online check decides which.
    EXPECT_EQ(form.state(),
              (WelcomeData::State{Kind::failed, online ? AccountTexts::unreachable : AccountTexts::offline}))
        << online;
  }
  // Were the two texts equal, the loop above would pass without telling the cases apart.
  EXPECT_NE(AccountTexts::unreachable, AccountTexts::offline);
  EXPECT_EQ(WelcomeData::message(u"network"_s, true), AccountTexts::unreachable);
}

TEST(WelcomeLocalUse, TheCardOffersLocalUseAndACopyWithoutAServiceOffersOnlyThat) {
  for (const bool hosted : {true, false}) {
    FakeAuth auth;
    Session session(&auth, nullptr, hosted);
    WelcomeData card;
    // The card is built without a service, so the one it reports has to come from the session.
    card.setSession(&session);
    EXPECT_EQ(card.auth(), &auth) << "the session's service signs in";
    EXPECT_EQ(card.hostedService(), hosted);
    // The fake is there in both rounds, so it is the flag that decides the heading, not whether
    // the session has a service.
    EXPECT_EQ(card.heading(), hosted ? AccountTexts::headingSignIn : AccountTexts::headingLocal);
    EXPECT_EQ(card.texts().value(u"useLocally"_s).toString(), AccountTexts::useLocally);
    card.pressUseLocally();
    EXPECT_TRUE(session.localUse());
    EXPECT_TRUE(session.opensStudio());
    EXPECT_TRUE(auth.calls.empty()) << "local use asks nothing of the service";
  }
}
