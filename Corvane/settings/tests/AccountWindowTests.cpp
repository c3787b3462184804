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
#include "Session.hpp"
#include "SettingsData.hpp"
#include "SettingsTexts.hpp"
#include "ShowStore.hpp"
#include "Theme.hpp"
#include "WelcomeData.hpp"
#include "WindowShot.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <QtQml/qqmlextensionplugin.h>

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

class OneShow : public ShowStore {
 public:
  bool hasShows() const override { return true; }
};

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
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  int ink = 0;
  for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y)
    for (int x = int(box.left() * scale); x < int(box.right() * scale); ++x)
      ink += !near(image.pixelColor(x, y), behind, 40);
  return ink;
}

class AccountWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  }
  void SetUp() override {
    (void)DesignFonts::registered();
    Theme::shared()->setDark(true);
    Icons::install(&engine);
    engine.addImportPath(u"qrc:/"_s);
    engine.setInitialProperties({{u"welcome"_s, QVariant::fromValue<QObject*>(&welcome)},
                                 {u"router"_s, QVariant::fromValue<QObject*>(&router)},
                                 {u"settings"_s, QVariant::fromValue<QObject*>(&settings)}});
    engine.load(QUrl(u"qrc:/Corvane/SettingsWindowTest/tests/AccountTestWindow.qml"_s));
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settings.setDevices([] { return QList<SettingsData::Device>{{u"Desk mic"_s, 1, true}}; });
    settings.setOpener([](const QUrl&) { return true; });
    QTest::qWait(700);  // the entrances settle
  }
  void TearDown() override { Theme::shared()->setDark(true); }

  QQuickItem* item(const QString& name) {
    auto* found = window->findChild<QQuickItem*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QQuickItem* visibleNamed(const QString& name) {
    for (auto* found : named(window->contentItem(), name))
      if (found->isVisible()) return found;
    ADD_FAILURE() << "no visible " << name.toStdString();
    return nullptr;
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(30);
  }
  void typeInto(const QString& field, const QString& text) {
    click(item(field));
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    QTest::qWait(30);
  }
  void settle(int ms = 400) { QTest::qWait(ms); }
  QString text(const QString& name) { return item(name) ? item(name)->property("text").toString() : QString(); }

  FakeAuth auth;
  Session session{&auth};
  OneShow shows;
  AppRouter router{Route::to(Route::Kind::settings), &session, &shows};
  Agents agents{u"/tmp/corvane-account-window-agents"_s, std::nullopt};
  FakeSocial social;
  WelcomeData welcome{&auth};
  SettingsData settings{&agents, &session, &router, &social};
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(AccountWindow, WelcomeLightAndDark) {
  for (const bool dark : {true, false}) {
    Theme::shared()->setDark(dark);
    const QImage image = shot(window, dark ? u"welcome-dark"_s : u"welcome-light"_s);
    const qreal scale = window->effectiveDevicePixelRatio();
    const QColor bg = Theme::shared()->design(u"$bg"_s);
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
  typeInto(u"emailField"_s, u" ana@example.com"_s);
  typeInto(u"passwordField"_s, u"longenough"_s);
  QTest::keyClick(window, Qt::Key_Return);
  settle();
  EXPECT_EQ(auth.operations(), QStringList{u"signUp"_s});
  EXPECT_EQ(text(u"heading"_s), AccountTexts::headingCode);
  EXPECT_TRUE(item(u"codeField"_s)->isVisible());
  EXPECT_FALSE(item(u"emailField"_s)->isVisible());
  shot(window, u"welcome-code-dark"_s);

  typeInto(u"codeField"_s, u"123 456"_s);
  click(item(u"primaryButton"_s));
  settle();
  EXPECT_EQ(auth.operations(), (QStringList{u"signUp"_s, u"verifyEmail"_s, u"signIn"_s}));
  EXPECT_TRUE(session.isSignedIn());
  EXPECT_NE(window->findChild<QQuickItem*>(u"showChoice"_s), nullptr) << "the show card replaces the sign-in card";
  EXPECT_EQ(window->findChild<QQuickItem*>(u"signInCard"_s), nullptr);
}

TEST_F(AccountWindow, AWrongPasswordIsSaidOnTheCard) {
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
  EXPECT_TRUE(auth.calls.empty());
  shot(window, u"welcome-problems-dark"_s);
}

TEST_F(AccountWindow, SettingsShowsTheSignedInRowAndSignsOut) {
  auth.setSignedIn(true, u"ana@example.com"_s);
  social.accountAnswers = {FakeSocial::Items{{u"i1"_s, u"instagram"_s, u"@ana"_s, u"Creator account"_s, u"connected"_s},
                                             {u"y1"_s, u"youtube"_s, u"@ana"_s, {}, u"reauth"_s}}};
  window->resize(1280, 960);
  window->setProperty("shown", u"settings"_s);
  // The accounts load once the first look for agents has ended.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !social.calls.isEmpty(); }, 20'000));
  settle(600);
  EXPECT_EQ(social.calls, QStringList{u"accounts"_s});
  EXPECT_EQ(text(u"address"_s), u"ana@example.com"_s);
  EXPECT_TRUE(item(u"signedInAs"_s)->isVisible());
  EXPECT_EQ(named(window->contentItem(), u"socialRow"_s).size(), 3);
  EXPECT_EQ(named(window->contentItem(), u"brainRow"_s).size(), 4);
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
  EXPECT_EQ(router.route().kind, Route::Kind::home);
  EXPECT_EQ(router.place().kind, Route::Kind::welcome);
  EXPECT_FALSE(item(u"signedInAs"_s)->isVisible()) << "no address once signed out";
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
