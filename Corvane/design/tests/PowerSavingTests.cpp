#include "PowerSaving.hpp"

#include "StopProcess.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <functional>

using namespace Corvane;

namespace {

// power-profiles-daemon as Debian 12 has it: its profile as a property, its changes announced.
class FakeProfiles : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
  Q_PROPERTY(QString ActiveProfile READ activeProfile)

 public:
  explicit FakeProfiles(QDBusConnection bus) : bus_(std::move(bus)) {}
  QString activeProfile() const { return profile_; }
  // QtDBus does not announce property changes by itself, so the signal is built by hand. The
  // profile is stored first, so a listener that reads the property on hearing the signal gets the
  // new value.
  void change(const QString& profile) {
    profile_ = profile;
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/net/hadess/PowerProfiles"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    // The standard signal carries three arguments in this order: interface name, changed values,
    // and names of invalidated properties, here none.
    changed << QStringLiteral("net.hadess.PowerProfiles") << QVariantMap{{QStringLiteral("ActiveProfile"), profile}}
            << QStringList();
    bus_.send(changed);
  }
  QString profile_ = QStringLiteral("power-saver");

 private:
  QDBusConnection bus_;
};

// Returns as soon as the condition holds, or after about 5 seconds with its last result, so a
// failure costs time but does not hang.
bool waitFor(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A message bus of the test's own, so that nothing of the machine's is read or changed.
class PowerSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without forking, the daemon stays this process's child and can be stopped in TearDown. It
    // prints its address to standard output, which SetUp reads as one line.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // Skipping in SetUp keeps the test body from running, but TearDown still runs.
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) GTEST_SKIP() << "no dbus-daemon";
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  void TearDown() override {
    // Qt keeps connections by name and connectToBus returns an existing one. Without this, the
    // next test's studio would still be tied to this test's bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("daemon"));
    QDBusConnection::disconnectFromBus(QStringLiteral("studio"));
    CorvaneTesting::stopProcess(daemon_);
  }
  QDBusConnection bus(const QString& name) { return QDBusConnection::connectToBus(address_, name); }
  QProcess daemon_;
  QString address_;
};

}  // namespace

TEST_F(PowerSavingTest, FollowsTheDaemonsProfile) {
  QDBusConnection side = bus(QStringLiteral("daemon"));
  ASSERT_TRUE(side.isConnected());
  FakeProfiles profiles(side);
  ASSERT_TRUE(side.registerObject(QStringLiteral("/net/hadess/PowerProfiles"), &profiles,
                                  QDBusConnection::ExportAllProperties));
  // The name is claimed after the object is in place, so whoever sees the service appear can read
  // its profile.
  ASSERT_TRUE(side.registerService(QStringLiteral("net.hadess.PowerProfiles")));

  PowerSaving saving(bus(QStringLiteral("studio")));
  EXPECT_TRUE(waitFor([&] { return saving.on(); })) << "the profile at start is read";
  int changes = 0;
  QObject::connect(&saving, &PowerSaving::onChanged, [&] { ++changes; });
  profiles.change(QStringLiteral("balanced"));
  EXPECT_TRUE(waitFor([&] { return !saving.on(); }));
  // Balanced to performance leaves saving off and only power-saver turns it on, so three
  // announcements make two changes.
  profiles.change(QStringLiteral("performance"));
  profiles.change(QStringLiteral("power-saver"));
  EXPECT_TRUE(waitFor([&] { return saving.on(); }));
  EXPECT_EQ(changes, 2);  // only real changes are told
  side.unregisterService(QStringLiteral("net.hadess.PowerProfiles"));
  EXPECT_TRUE(waitFor([&] { return !saving.on(); })) << "a daemon that goes saves nothing";
}

TEST_F(PowerSavingTest, WithoutTheDaemonNothingIsSaved) {
  PowerSaving saving(bus(QStringLiteral("studio")));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_FALSE(saving.on());
  // A name Qt does not know yields an unconnected connection, which must read as off.
  PowerSaving noBus(QDBusConnection(QStringLiteral("never connected")));
  EXPECT_FALSE(noBus.on());
}

#include "PowerSavingTests.moc"
