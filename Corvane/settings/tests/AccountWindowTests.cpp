// The welcome screen and the settings page drawn for real (Xvfb, Mesa's OpenGL) over a fake
// sign-in service: sign up with a code, sign in, a wrong password, the signed-in row and signing
// out; screenshots light and dark kept in $CORVANE_ARTIFACTS.
#include "AccountTexts.hpp"
#include "Agents.hpp"
#include "AppRouter.hpp"
#include "DesignFonts.hpp"
#include "FakeAuth.hpp"
#include "FakeSocial.hpp"
#include "Icons.hpp"
#include "QmlFaults.hpp"
#include "Session.hpp"
#include "SettingsData.hpp"
#include "SettingsTexts.hpp"
#include "SpeechModelsData.hpp"
#include "ShowStore.hpp"
#include "Theme.hpp"
#include "WelcomeData.hpp"
#include "WindowShot.hpp"

#include <algorithm>

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

// Drives the welcome and settings pages in a live window through mouse and key events, then checks
// the models behind them, the text shown and the pixels drawn. Each test gets its own fixture,
// which builds fake services, a session, a router and page data, hands them to a fresh QML engine
// as initial properties and waits for the window to settle. Tests act through the fixture's
// helpers, which scroll, click and type like a person. Theme is shared by the whole process, so it
// is put back to dark around each test. The imports come first because statically linked QML
// modules must be referenced by name to be registered.
Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShowsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)

using namespace Corvane;
using namespace Qt::StringLiterals;
using WindowShot::near;
using WindowShot::shot;

namespace {

// Answers that a show exists with no storage behind it. The fixture's router and the router of the
// local-use settings test are built on it.
class OneShow : public ShowStore {
 public:
  bool hasShows() const override { return true; }
};

// The opposite answer, for the test in which choosing local use has to lead on to the show card.
class NoShows : public ShowStore {
 public:
  bool hasShows() const override { return false; }
};

// How far apart two colours are, channel by channel.
int distance(const QColor& a, const QColor& b) {
  // Sums the channel differences and ignores alpha. For example (10, 20, 30) against (40, 20, 15)
  // gives 30 + 0 + 15 = 45, just enough for the field edge check further down.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Walks the visual tree depth first, a parent before its children, and returns every match, where
// findChild gives one. The root itself is not tested. Repeated rows are counted this way, and
// hidden duplicates stay in the list for the caller to sort out.
QList<QQuickItem*> named(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> found;
  for (QQuickItem* item : root->childItems()) {
    if (item->objectName() == name) found.append(item);
    found.append(named(item, name));
  }
  return found;
}

// Pixels inside the item that differ from the colour behind it.
int inkIn(const QImage& image, QQuickItem* item, const QColor& behind, qreal scale) {
  // Scene coordinates are in logical points while the image is in device pixels, hence the scale
  // below. An item spanning 10 to 30 across at scale 2 is read from pixel 20 up to, not including,
  // pixel 60.
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  int ink = 0;
  for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
    for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
      ink += !near(image.pixelColor(x, y), behind, 40);
  return ink;
}

class AccountWindow : public ::testing::Test {
 protected:
  // Runs once, before the first fixture and its members are constructed, so settings that Qt
  // places under the config folder go to a temporary one and not the developer's own. The
  // directory is static because the variable must name an existing folder until the last test
  // ends.
  static void SetUpTestSuite() {
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  }
  void SetUp() override {
    (void)DesignFonts::registered();
    // The theme object outlives the fixture, and several tests finish their loop in light, so the
    // starting look is set here and not assumed.
    Theme::shared()->setDark(true);
    Icons::install(&engine);
    engine.addImportPath(u"qrc:/"_s);
    // Given before the window loads, so the page's first bindings already read the test's own
    // models folder.
    settings.setSpeechModels(&speech);
    // Initial properties reach the root object as it is created, so they have to be set before
    // load. A later change goes through setProperty on the window, as the local-use tests do.
    engine.setInitialProperties({{u"welcome"_s, QVariant::fromValue<QObject*>(&welcome)},
                                 {u"router"_s, QVariant::fromValue<QObject*>(&router)},
                                 {u"settings"_s, QVariant::fromValue<QObject*>(&settings)}});
    engine.load(QUrl(u"qrc:/Corvane/SettingsWindowTest/tests/AccountTestWindow.qml"_s));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a null
    // window.
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settings.setDevices([] { return QList<SettingsData::Device>{{u"Desk mic"_s, 1, true}}; });
    // Reports success without opening anything, so a link pressed on the page starts no browser.
    settings.setOpener([](const QUrl&) { return true; });
    QTest::qWait(700);  // the entrances settle
  }
  void TearDown() override { Theme::shared()->setDark(true); }

  // Searches the object tree, hidden items included, which lets tests check that something is not
  // visible. A missing name is recorded as a failure and null is returned.
  QQuickItem* item(const QString& name) {
    auto* found = window->findChild<QQuickItem*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // isVisible also takes the ancestors into account, so a field on a hidden page is passed over
  // even if it was never hidden itself.
  QQuickItem* visibleNamed(const QString& name) {
    for (auto* found : named(window->contentItem(), name))
      if (found->isVisible()) return found;
    ADD_FAILURE() << "no visible " << name.toStdString();
    return nullptr;
  }
  // A page taller than the window is scrolled until the target is in sight, as a person would.
  void bringIntoView(QQuickItem* target) {
    for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
      // The type is matched by class name because QQuickFlickable is not in Qt's public headers.
      // The walk ends at the nearest one, so an outer scroller is left as it is.
      if (!up->inherits("QQuickFlickable")) continue;
      const auto* content = up->property("contentItem").value<QQuickItem*>();
      // Measured against the scrolled content and not the viewport, so it can be compared with
      // contentY directly.
      const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
      // Never below zero, because std::clamp needs its upper bound to be at least the lower one,
      // and content shorter than the view would give a negative value.
      const qreal most = std::max(0.0, up->property("contentHeight").toReal() - up->height());
      const qreal y = up->property("contentY").toReal();
      // Scrolls if any part of the target is cut off, and places its top a third of the way down.
      // With a view of 900, content of 2000 and a target at 1300, contentY becomes 1000; for a
      // target at 1700 the wanted 1400 is held to 1100.
      if (top < y || top + target->height() > y + up->height())
        up->setProperty("contentY", std::clamp(top - up->height() / 3, 0.0, most));
      QTest::qWait(30);
      break;
    }
  }
  void click(QQuickItem* target) {
    // A fatal assertion leaves this helper alone: the test that called it is marked failed but
    // carries on.
    ASSERT_NE(target, nullptr);
    bringIntoView(target);
    // Taken after the scroll, since scrolling moves the target in the scene.
    const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(30);
  }
  // Into the field of that name that is shown (the welcome screen stands hidden behind settings).
  void typeInto(const QString& field, const QString& text) {
    // Keys go to the window and from there to whichever item has focus, so the click must come
    // first.
    click(visibleNamed(field));
    // Each character is sent as Latin-1, so text outside that range can't be typed with this
    // helper.
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    QTest::qWait(30);
  }
  void settle(int ms = 400) { QTest::qWait(ms); }
  // A missing item gives an empty string along with the failure recorded by item().
  QString text(const QString& name) { return item(name) ? item(name)->property("text").toString() : QString(); }

  // Order matters from here down. Members are built top to bottom, and the later ones take
  // pointers or paths from the earlier: session needs auth, router needs session and shows, speech
  // needs the models folder. Destruction runs in reverse, so the engine goes first, taking the QML
  // objects with it while the data they bind to still exists.
  FakeAuth auth;
  Session session{&auth};
  OneShow shows;
  AppRouter router{Route::to(Route::Kind::settings), &session, &shows};
  Agents agents{u"/tmp/corvane-account-window-agents"_s, std::nullopt};
  FakeSocial social;
  WelcomeData welcome{&auth};
  SettingsData settings{&agents, &session, &router, &social};
  // The page's speech models in a folder of the test's own, with no hub to reach.
  QTemporaryDir models;
  SpeechModelsData speech{StudioAudio::Models::Store(models.path().toStdString()), {.endpoint = "http://127.0.0.1:1"}};
  QQmlApplicationEngine engine;
  // Not owned here: it is the engine's root object and goes with the engine.
  QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(AccountWindow, WelcomeLightAndDark) {
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const QImage image = shot(window, dark ? u"welcome-dark"_s : u"welcome-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    const QColor bg = Theme::shared()->design(u"$bg"_s);
    // A point near the corner, clear of the content, proves that the theme's background was
    // painted. The ink counts below are measured against that same colour.
    EXPECT_TRUE(near(image.pixelColor(int(20 * scale), int(20 * scale)), bg));
    for (const auto& name : {u"headline"_s, u"heading"_s, u"legal"_s, u"primaryButton"_s, u"mark"_s})
      EXPECT_GT(inkIn(image, item(name), bg, scale), 40) << name.toStdString() << " is not drawn";
    EXPECT_EQ(text(u"heading"_s), AccountTexts::headingSignIn);
  }
}

TEST_F(AccountWindow, SignUpWithACodeThenTheShowCard) {
  click(item(u"modeLink"_s));
  EXPECT_EQ(welcome.mode(), WelcomeData::Mode::create);
  EXPECT_EQ(text(u"heading"_s), AccountTexts::headingCreate);
  // The leading space is deliberate input: the form has to accept the address and send the sign-up
  // all the same.
  typeInto(u"emailField"_s, u" ana@example.com"_s);
  typeInto(u"passwordField"_s, u"longenough"_s);
  QTest::keyClick(window, Qt::Key_Return);
  settle();
  // Return in the password field submitted the form, and at this point nothing but the sign-up has
  // reached the service.
  EXPECT_EQ(auth.operations(), QStringList{u"signUp"_s});
  EXPECT_EQ(text(u"heading"_s), AccountTexts::headingCode);
  EXPECT_TRUE(item(u"codeField"_s)->isVisible());
  EXPECT_FALSE(item(u"emailField"_s)->isVisible());
  shot(window, u"welcome-code-dark"_s);

  // The space inside the code must not stop it from being submitted.
  typeInto(u"codeField"_s, u"123 456"_s);
  click(item(u"primaryButton"_s));
  settle();
  // A confirmed code is followed by a sign-in without the person typing the password again.
  EXPECT_EQ(auth.operations(), (QStringList{u"signUp"_s, u"verifyEmail"_s, u"signIn"_s}));
  EXPECT_TRUE(session.isSignedIn());
  EXPECT_NE(window->findChild<QQuickItem*>(u"showChoice"_s), nullptr) << "the show card replaces the sign-in card";
  // The card must be gone from the tree, not merely hidden.
  EXPECT_EQ(window->findChild<QQuickItem*>(u"signInCard"_s), nullptr);
}

TEST_F(AccountWindow, AWrongPasswordIsSaidOnTheCard) {
  // A single refusal is queued, which the first click uses up; the second attempt below succeeds.
  auth.signIns = {std::unexpected(serviceFailure("invalid_credentials"))};
  typeInto(u"emailField"_s, u"ana@example.com"_s);
  typeInto(u"passwordField"_s, u"notthepassword"_s);
  click(item(u"primaryButton"_s));
  settle();
  auto* failed = item(u"failedLine"_s);
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->isVisible());
  EXPECT_EQ(named(failed, u"statusText"_s).value(0)->property("text").toString(), AccountTexts::noMatch);
  EXPECT_FALSE(item(u"noticeLine"_s)->isVisible());
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const QImage image = shot(window, dark ? u"welcome-wrong-password-dark"_s : u"welcome-wrong-password-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    // The message stands on its own tinted strip, so its ink is measured against that tint and not
    // the window's background.
    const QColor ground = Theme::shared()->design(u"$destructiveSoft"_s);
    EXPECT_GT(inkIn(image, named(failed, u"statusText"_s).value(0), ground, scale), 40);
  }
  // The next try, which the service accepts, signs in.
  click(item(u"primaryButton"_s));
  settle();
  EXPECT_TRUE(session.isSignedIn());
}

TEST_F(AccountWindow, EmptySubmitShowsTheFieldProblems) {
  click(item(u"primaryButton"_s));
  settle();
  EXPECT_EQ(text(u"emailProblem"_s), AccountTexts::enterEmail);
  EXPECT_EQ(text(u"passwordProblem"_s), AccountTexts::enterPassword);
  // Empty fields are caught by the form itself, before any call to the service.
  EXPECT_TRUE(auth.calls.empty());
  shot(window, u"welcome-problems-dark"_s);
}

TEST_F(AccountWindow, SettingsShowsTheSignedInRowAndSignsOut) {
  auth.setSignedIn(true, u"ana@example.com"_s);
  // Set before the page is shown, because showing it is what leads to the accounts being asked
  // for. One account is connected and the other needs signing in again.
  social.accountAnswers = {FakeSocial::Items{{u"i1"_s, u"instagram"_s, u"@ana"_s, u"Creator account"_s, u"connected"_s},
                                             {u"y1"_s, u"youtube"_s, u"@ana"_s, {}, u"reauth"_s}}};
  window->resize(1280, 960);
  window->setProperty("shown", u"settings"_s);
  // The accounts load once the first look for agents has ended.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !social.calls.isEmpty(); }, 20'000));
  settle(600);
  // Checked after the extra wait, so a second load of the accounts would show up here as well.
  EXPECT_EQ(social.calls, QStringList{u"accounts"_s});
  EXPECT_EQ(text(u"address"_s), u"ana@example.com"_s);
  EXPECT_TRUE(item(u"signedInAs"_s)->isVisible());
  // Three rows from two answered accounts: the list is not limited to what the service returned.
  EXPECT_EQ(named(window->contentItem(), u"socialRow"_s).size(), 3);
  EXPECT_EQ(named(window->contentItem(), u"brainRow"_s).size(), 4);
  // The shot covers just what is in the window, so the address has to be scrolled into it before
  // its pixels are counted.
  bringIntoView(item(u"address"_s));
  settle(300);
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const QImage image = shot(window, dark ? u"settings-dark"_s : u"settings-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    const QColor raised = Theme::shared()->design(u"$surfaceRaised"_s);
    EXPECT_GT(inkIn(image, item(u"address"_s), raised, scale), 40) << "the address is not drawn";
    EXPECT_GT(inkIn(image, visibleNamed(u"cardValue"_s), raised, scale), 40);
  }
  Theme::shared()->setDark(true);
  click(item(u"signOutButton"_s));
  settle();
  EXPECT_FALSE(session.isSignedIn());
  // The route is what was asked for and the place is what is shown. Signed out with no local use,
  // a route to home leads to the welcome; the local-use test at the end expects home for both.
  EXPECT_EQ(router.route().kind, Route::Kind::home);
  EXPECT_EQ(router.place().kind, Route::Kind::welcome);
  EXPECT_FALSE(item(u"signedInAs"_s)->isVisible()) << "no address once signed out";
}

TEST_F(AccountWindow, TheSignInCardStandsInBalanceAndItsFormFillsItsColumn) {
  for (const QSize size : {QSize(1280, 800), QSize(1512, 982)}) {
    window->resize(size);
    settle(300);
    auto* card = item(u"signInCard"_s);
    auto* intro = item(u"welcomeIntro"_s);
    ASSERT_TRUE(card && intro);
    const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    const QRectF left = intro->mapRectToScene(QRectF(0, 0, intro->width(), intro->height()));
    const QString at = u"%1x%2"_s.arg(size.width()).arg(size.height());
    // Its own width: the 420-point column and its sides, centred in the side beside the intro.
    EXPECT_EQ(box.width(), 516) << at.toStdString();
    // The 8 points are taken off at both ends of the space. If the intro ended at 640 in a 1280
    // window, the space would run from 648 to 1272, or 624; less the card's 516 that leaves 108,
    // so 54 on each side.
    const qreal before = box.left() - left.right() - 8, after = size.width() - 8 - box.right();
    EXPECT_NEAR(before, after, 1) << at.toStdString();
    EXPECT_GE(after, 40) << "the card runs to the window's right edge at " << at.toStdString();
    EXPECT_GE(size.height() - box.bottom(), 40) << "the card runs to the window's foot at " << at.toStdString();
    EXPECT_NEAR(box.center().y(), left.center().y(), 1) << at.toStdString();
    // The fields, the explanation and the caption share the column.
    for (const auto& name : {u"emailField"_s, u"passwordField"_s, u"explanation"_s, u"legal"_s})
      EXPECT_EQ(item(name)->width(), 420) << name.toStdString() << " at " << at.toStdString();
  }
  shot(window, u"welcome-card-1512-dark"_s);
}

TEST_F(AccountWindow, TheFieldsStandOutOfTheCardAndThePasswordIsNamed) {
  for (const bool dark : {false, true}) {
    Theme::shared()->setDark(dark);
    settle(200);
    const QImage image = shot(window, dark ? u"welcome-fields-dark"_s : u"welcome-fields-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    for (const auto& name : {u"emailField"_s, u"passwordField"_s}) {
      auto* field = item(name);
      ASSERT_NE(field, nullptr);
      // The field's edge against the card just outside it, at the middle of its left side.
      const QPointF edge = field->mapToScene({0.5, field->height() / 2});
      // Half a point inside lands on the field's border, and 4 points outside lands on the card.
      // With the field's left at 100 and scale 1, pixels 100 and 96 are compared.
      const QPointF outside = field->mapToScene({-4, field->height() / 2});
      const auto pixel = [&](QPointF at) { return image.pixelColor(int(at.x() * scale), int(at.y() * scale)); };
      const int apart = distance(pixel(edge), pixel(outside));
      EXPECT_GE(apart, 45) << name.toStdString() << (dark ? " dark" : " light") << ": the field melts into the card";
    }
  }
  // No screen reader is attached during the run, so accessibility is switched on by hand before
  // the fields are queried.
  QAccessible::setActive(true);
  for (const auto& [name, label] : {std::pair{u"emailField"_s, u"Email"_s}, std::pair{u"passwordField"_s, u"Password"_s}}) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(item(name));
    ASSERT_NE(field, nullptr) << name.toStdString();
    EXPECT_EQ(field->text(QAccessible::Name), label) << name.toStdString();
  }
  typeInto(u"passwordField"_s, u"secret words"_s);
  QAccessibleInterface* password = QAccessible::queryAccessibleInterface(item(u"passwordField"_s));
  EXPECT_EQ(password->text(QAccessible::Name), u"Password"_s) << "typing keeps the name";
  EXPECT_FALSE(password->text(QAccessible::Value).contains(u"secret"_s)) << "the password is not read out";
}

TEST_F(AccountWindow, ACopyWithoutAHostedServiceOffersLocalUseAndItOpensTheShowCard) {
  FakeAuth none;
  // The last argument is what sets this session apart from the next test's, which passes true:
  // here the welcome offers local use with no form, there the settings page still offers a
  // sign-in.
  Session here(&none, nullptr, false);
  NoShows shows;
  AppRouter start(Route::to(Route::Kind::home), &here, &shows);
  WelcomeData card;
  card.setSession(&here);
  // The window is already loaded, so the test's own objects replace the fixture's through its
  // properties, and the bindings follow.
  window->setProperty("welcome", QVariant::fromValue<QObject*>(&card));
  window->setProperty("router", QVariant::fromValue<QObject*>(&start));
  window->resize(1512, 982);
  settle(800);
  EXPECT_EQ(text(u"heading"_s), AccountTexts::headingLocal);
  EXPECT_EQ(text(u"explanation"_s), AccountTexts::noHostedService);
  const QList<QQuickItem*> fields = named(window->contentItem(), u"emailField"_s);
  // Looks at every field of that name, since a hidden one may remain in the tree; an empty list
  // passes too.
  EXPECT_TRUE(std::ranges::none_of(fields, [](QQuickItem* field) { return field->isVisible(); }))
      << "no form without a service";
  EXPECT_TRUE(item(u"useLocally"_s)->isVisible());
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const QImage image = shot(window, dark ? u"welcome-local-dark"_s : u"welcome-local-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    EXPECT_GT(inkIn(image, item(u"useLocally"_s), Theme::shared()->design(u"$bg"_s), scale), 40);
  }
  click(item(u"useLocally"_s));
  settle();
  EXPECT_TRUE(here.localUse());
  // Choosing local use is settled on this computer, with no call to the service.
  EXPECT_TRUE(none.calls.empty());
  EXPECT_NE(window->findChild<QQuickItem*>(u"showChoice"_s), nullptr) << "the show card follows local use";
  EXPECT_EQ(window->findChild<QQuickItem*>(u"signInCard"_s), nullptr);
  // The window outlives this test's card and router, which are locals, so it gets the fixture's
  // objects back before they are destroyed.
  window->setProperty("router", QVariant::fromValue<QObject*>(&router));
  window->setProperty("welcome", QVariant::fromValue<QObject*>(&welcome));
}

TEST_F(AccountWindow, InLocalUseTheAccountCardSignsInAndSigningOutKeepsTheStudio) {
  FakeAuth here;
  Session local(&here, nullptr, true);
  // Done before the router and the page are built, so both start out in local use.
  local.useLocally();
  AppRouter studio(Route::to(Route::Kind::settings), &local, &shows);
  // The page is tied to the router made here, while the window keeps the fixture's own. Where
  // signing out leads is therefore read from studio at the end.
  SettingsData page(&agents, &local, &studio, &social);
  page.setDevices([] { return QList<SettingsData::Device>{{u"Desk mic"_s, 1, true}}; });
  window->resize(1280, 960);
  window->setProperty("settings", QVariant::fromValue<QObject*>(&page));
  window->setProperty("shown", u"settings"_s);
  settle(800);
  EXPECT_EQ(text(u"cardValue"_s), SettingsTexts::accountLocal);
  EXPECT_TRUE(visibleNamed(u"accountSignIn"_s));
  EXPECT_TRUE(visibleNamed(u"socialNeedsAccount"_s)) << "posting needs the account";
  // Without an account the rows are absent altogether, and the note takes their place.
  EXPECT_TRUE(named(window->contentItem(), u"socialRow"_s).isEmpty());
  // So does the hosted Producer: its row says so, with the sign-in.
  QQuickItem* hosted = visibleNamed(u"hostedNeedsAccount"_s);
  ASSERT_NE(hosted, nullptr);
  const auto sentence = hosted->findChild<QQuickItem*>(u"needsAccountText"_s);
  ASSERT_NE(sentence, nullptr);
  EXPECT_EQ(sentence->property("text").toString(), u"The hosted Producer needs a Corvane account: sign in to use it."_s);
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    shot(window, dark ? u"settings-local-dark"_s : u"settings-local-light"_s);
  }
  Theme::shared()->setDark(true);
  typeInto(u"emailField"_s, u"ana@example.com"_s);
  typeInto(u"passwordField"_s, u"longenough"_s);
  QTest::keyClick(window, Qt::Key_Return);
  settle();
  // Moving from local use to an account takes one plain sign-in.
  EXPECT_EQ(here.operations(), QStringList{u"signIn"_s});
  EXPECT_TRUE(local.isSignedIn());
  EXPECT_TRUE(item(u"signedInAs"_s)->isVisible());
  EXPECT_FALSE(item(u"accountSignIn"_s)->isVisible()) << "signed in: the row in place of the form";
  // The rows may be made anew: every note of that name is hidden.
  for (QQuickItem* note : named(window->contentItem(), u"hostedNeedsAccount"_s))
    EXPECT_FALSE(note->isVisible()) << "signed in, the hosted Producer needs nothing more";
  click(item(u"signOutButton"_s));
  settle();
  EXPECT_FALSE(local.isSignedIn());
  EXPECT_EQ(studio.place().kind, Route::Kind::home) << "back to local use, not the welcome";
  // The settings page is left before its data is swapped back, and both happen while page, studio
  // and local still exist.
  window->setProperty("shown", u"welcome"_s);
  window->setProperty("settings", QVariant::fromValue<QObject*>(&settings));
}

// A main of its own, because windows and fonts need a QGuiApplication, which must exist before the
// first fixture and outlive the last.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Called before the tests run, so that it is in place when the first window loads its QML.
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
