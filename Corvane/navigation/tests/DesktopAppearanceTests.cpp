// The desktop's light or dark preference: the portal's setting on a private bus where the stand-in
// portal serves it, followed as the person switches; GNOME's setting where the portal keeps none
// (its memory backend, so nothing of the user's is read or written).
#include "DesktopAppearance.hpp"

#include "StopProcess.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <thread>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Scheme = DesktopAppearance::Scheme;

namespace {

// A bus of the test's own, and on it the stand-in portal started with these arguments.
class PrivateBus {
 public:
  PrivateBus() {
    daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return;
    address = daemon.readLine().trimmed();
  }
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus(name);
    for (QProcess* process : {&portal, &daemon}) CorvaneTesting::stopProcess(*process);
  }
  bool startPortal(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address));
    portal.setProcessEnvironment(environment);
    portal.start(u"/usr/bin/python3"_s, QStringList{QString::fromUtf8(CORVANE_FAKE_PORTAL)} + arguments);
    return portal.waitForStarted(5000) && portal.waitForReadyRead(20'000) && portal.readLine().trimmed() == "ready";
  }
  QDBusConnection connection() { return QDBusConnection::connectToBus(QString::fromUtf8(address), name); }

  QProcess daemon, portal;
  QByteArray address;
  QString name = u"appearance-test"_s;
};

// Waits by time for the scheme to become the one asked for.
bool becomes(const DesktopAppearance& desktop, Scheme scheme) {
  QDeadlineTimer deadline(10'000);
  while (desktop.scheme() != scheme && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return desktop.scheme() == scheme;
}

GSettings* gnomeSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
  if (!schema) return nullptr;
  const bool has = g_settings_schema_has_key(schema, "color-scheme");
  g_settings_schema_unref(schema);
  if (!has) return nullptr;
  qputenv("GSETTINGS_BACKEND", "memory");
  return g_settings_new("org.gnome.desktop.interface");
}

}  // namespace

TEST(DesktopAppearance, ThePortalsAndGnomesWordsForTheScheme) {
  const struct {
    uint value;
    Scheme scheme;
  } portal[] = {{0, Scheme::none}, {1, Scheme::dark}, {2, Scheme::light}, {7, Scheme::none}};
  for (const auto& c : portal) EXPECT_EQ(DesktopAppearance::portalScheme(c.value), c.scheme) << c.value;
  EXPECT_EQ(DesktopAppearance::gnomeScheme(u"prefer-dark"_s), Scheme::dark);
  EXPECT_EQ(DesktopAppearance::gnomeScheme(u"prefer-light"_s), Scheme::light);
  EXPECT_EQ(DesktopAppearance::gnomeScheme(u"default"_s), Scheme::none);
  EXPECT_EQ(DesktopAppearance::gnomeScheme(u""_s), Scheme::none);
}

TEST(DesktopAppearance, ThePortalsPreferenceIsReadAndFollowedAsItChanges) {
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  ASSERT_TRUE(bus.startPortal({u"--color-scheme"_s, u"2"_s})) << bus.portal.readAllStandardError().toStdString();

  // Read once, as start-up reads it on a thread of its own.
  Scheme read = Scheme::none;
  std::thread([&] { read = DesktopAppearance::read(bus.connection()); }).join();
  EXPECT_EQ(read, Scheme::light);

  DesktopAppearance desktop(bus.connection(), nullptr);
  EXPECT_TRUE(desktop.fromPortal());
  EXPECT_EQ(desktop.scheme(), Scheme::light);

  QSignalSpy changed(&desktop, &DesktopAppearance::schemeChanged);
  bus.portal.write("color-scheme 1\n");
  EXPECT_TRUE(becomes(desktop, Scheme::dark));
  bus.portal.write("color-scheme 0\n");
  EXPECT_TRUE(becomes(desktop, Scheme::none));
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).value<Scheme>(), Scheme::dark);
}

TEST(DesktopAppearance, WhereThePortalKeepsNoPreferenceGnomesSettingIsFollowed) {
  GSettings* settings = gnomeSettings();
  if (!settings) GTEST_SKIP() << "the desktop schemas are not installed";
  ASSERT_TRUE(g_settings_set_string(settings, "color-scheme", "prefer-light"));

  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  {
    // A bus with no portal at all.
    DesktopAppearance desktop(bus.connection(), nullptr);
    EXPECT_FALSE(desktop.fromPortal());
    EXPECT_EQ(desktop.scheme(), Scheme::light);
  }
  // A portal that keeps no such setting.
  ASSERT_TRUE(bus.startPortal({})) << bus.portal.readAllStandardError().toStdString();
  Scheme read = Scheme::none;
  std::thread([&] { read = DesktopAppearance::read(bus.connection()); }).join();
  EXPECT_EQ(read, Scheme::light);
  DesktopAppearance desktop(bus.connection(), nullptr);
  EXPECT_FALSE(desktop.fromPortal());
  EXPECT_EQ(desktop.scheme(), Scheme::light);
  ASSERT_TRUE(g_settings_set_string(settings, "color-scheme", "prefer-dark"));
  EXPECT_TRUE(becomes(desktop, Scheme::dark));
  ASSERT_TRUE(g_settings_set_string(settings, "color-scheme", "default"));
  EXPECT_TRUE(becomes(desktop, Scheme::none));
  g_object_unref(settings);
}
