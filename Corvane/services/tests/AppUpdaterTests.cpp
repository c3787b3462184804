// The "Check for Updates…" command's state: on only for the release identifier with a signing
// key and a framework; disabled on this system.
#include "AppUpdater.hpp"
#include "UpdateController.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// Counts the calls the updater makes, so a test can tell a command that was passed on from one
// that was held back.
class FakeController : public UpdateController {
 public:
  void startUpdater() override { ++starts; }
  void checkForUpdates() override { ++checks; }
  bool canCheckForUpdates() const override { return can; }
  void setCan(bool value) {
    can = value;
    Q_EMIT canCheckForUpdatesChanged();
  }
  int starts = 0, checks = 0;
  bool can = true;
};

}  // namespace

TEST(AppUpdater, SelfUpdatingNeedsTheReleaseIdentifierAndAKey) {
  struct Case {
    QString identifier;
    QVariant key;
    bool on;
  };
  // A key of only white space counts as none. The number 42 would convert to the text "42", so its
  // row shows that a key of another type is not accepted by conversion.
  const std::vector<Case> cases = {
      {u"app.corvane.mac"_s, u"pk-1"_s, true},
      {u"app.corvane.mac"_s, u" \n\t "_s, false},
      {u"app.corvane.mac"_s, u""_s, false},
      {u"app.corvane.mac"_s, QVariant(42), false},
      {u"app.corvane.mac"_s, QVariant(), false},
      {u"app.corvane.dev"_s, u"pk-1"_s, false},
      {u""_s, u"pk-1"_s, false},
  };
  for (const auto& c : cases) {
    // A new controller for each row, so its counts start at zero.
    FakeController controller;
    AppUpdater updater(c.identifier, c.key, &controller);
    EXPECT_EQ(updater.isOn(), c.on) << c.identifier.toStdString() << " " << c.key.toString().toStdString();
    EXPECT_EQ(controller.starts, c.on ? 1 : 0);
    EXPECT_EQ(updater.canCheckForUpdates(), c.on);
    // Called in the disabled rows too, where the count has to stay 0.
    updater.checkForUpdates();
    EXPECT_EQ(controller.checks, c.on ? 1 : 0) << "a disabled command checked";
  }
}

TEST(AppUpdater, FollowsTheFrameworkWhileOn) {
  FakeController controller;
  AppUpdater updater(u"app.corvane.mac"_s, u"pk-1"_s, &controller);
  // Changes the value and emits the signal, so the updater may either ask anew or keep a copy that
  // it refreshes.
  controller.setCan(false);  // a check runs
  EXPECT_FALSE(updater.canCheckForUpdates());
  controller.setCan(true);
  EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST(AppUpdater, ThisSystemOffersNoUpdates) {
  AppUpdater& updater = AppUpdater::shared();
  EXPECT_FALSE(updater.isOn());
  EXPECT_FALSE(updater.canCheckForUpdates());
  // Identifier and key are those of the enabled row above, so the null controller alone turns the
  // command off.
  EXPECT_FALSE(AppUpdater(u"app.corvane.mac"_s, u"pk-1"_s, nullptr).canCheckForUpdates()) << "no framework here";
}
