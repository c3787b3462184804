/*
 * Decides, before Qt starts, whether file dialogs should come from the desktop portal.
 * chooseFileDialogs() finds the bus address, probes the portal there with GLib's D-Bus calls and,
 * on an answer, sets the environment variable Qt reads for its platform theme.
 */
#include "DesktopPortal.hpp"

#include <QFileInfo>
#include <gio/gio.h>

namespace Corvane::DesktopPortal {

bool fileChooserAnswers(const QByteArray& address, int waitMs) {
  if (address.isEmpty()) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.constData(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // Reading the version property shows that the interface itself is present; an error reply or a
  // timeout gives null.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Properties",
      "Get", g_variant_new("(ss)", "org.freedesktop.portal.FileChooser", "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, waitMs, nullptr, &error);
  const bool answered = reply != nullptr;
  if (reply) g_variant_unref(reply);
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return answered;
}

QByteArray sessionAddress() {
  QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QFileInfo(QString::fromLocal8Bit(runtime + "/bus")).exists()) return {};
  // With XDG_RUNTIME_DIR=/run/user/1000 this gives unix:path=/run/user/1000/bus.
  return "unix:path=" + runtime + "/bus";
}

void chooseFileDialogs() {
  // A variable that is set, even to nothing, keeps its value and spares the probe.
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME")) return;
  // A portal started on demand answers within this; a desktop without one says so at once.
  constexpr int wait = 3000;
  if (fileChooserAnswers(sessionAddress(), wait)) qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
}

}  // namespace Corvane::DesktopPortal
