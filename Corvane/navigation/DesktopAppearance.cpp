/*
 * Finds the desktop's colour scheme by asking the portal over D-Bus and, only when that yields no
 * number, GNOME's GSettings. The constructor picks one source and stays with it: either
 * SettingChanged from the portal or the "changed" signal of a GSettings object that the instance
 * owns until it is destroyed. Both paths map their raw value to a Scheme and pass later changes
 * through set(), which drops repeats. The static read() takes the same two steps without
 * subscribing or keeping anything.
 */
#include "DesktopAppearance.hpp"

#include <QDBusMessage>
#include <QDBusVariant>
#include <gio/gio.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceSpace = u"org.freedesktop.appearance"_s;
const QString schemeKey = u"color-scheme"_s;
// A portal started on demand answers within this; a bus without one says so at once.
constexpr int portalWait = 3000;

// The first version's Read wraps the value in one variant more than ReadOne does.
QVariant unwrapped(QVariant value) {
  // A loop covers both depths: ReadOne's value takes one pass and Read's takes two, while a plain
  // value passes through untouched.
  while (value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}

// An empty result means that the portal gave no usable answer. A reply of 0 is still an answer, so
// GNOME's setting is not consulted then.
std::optional<uint> portalValue(const QDBusConnection& bus) {
  if (!bus.isConnected()) return std::nullopt;
  for (const QString& method : {u"ReadOne"_s, u"Read"_s}) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << appearanceSpace << schemeKey;
    // Blocks the calling thread until the reply, an error or the timeout.
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalWait);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      bool number = false;
      const uint value = unwrapped(reply.arguments().constFirst()).toUInt(&number);
      if (number) return value;
      return std::nullopt;
    }
    // Only a portal too old for ReadOne is asked again; one that knows no such setting is not.
    if (reply.errorName() != u"org.freedesktop.DBus.Error.UnknownMethod"_s) return std::nullopt;
  }
  return std::nullopt;
}

// Returns a reference the caller must release with g_object_unref(), or null where the schema or
// its key is not installed.
GSettings* gnomeInterfaceSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  // A missing schema or key would make GSettings abort, so both are looked up first.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return nullptr;
  GSettings* settings = g_settings_schema_has_key(schema, "color-scheme") ? g_settings_new_full(schema, nullptr, nullptr)
                                                                           : nullptr;
  // The settings object keeps its own reference to the schema, so the one from the lookup is
  // released on both outcomes.
  g_settings_schema_unref(schema);
  return settings;
}

QString gnomeValue(GSettings* settings) {
  gchar* text = g_settings_get_string(settings, "color-scheme");
  QString value = QString::fromUtf8(text);
  // GSettings hands over a newly allocated string, freed once QString has copied it.
  g_free(text);
  return value;
}

}  // namespace

DesktopAppearance::DesktopAppearance(QObject* parent) : DesktopAppearance(QDBusConnection::sessionBus(), parent) {}

DesktopAppearance::Scheme DesktopAppearance::read(const QDBusConnection& bus) {
  if (const auto value = portalValue(bus)) return portalScheme(*value);
  GSettings* gnome = gnomeInterfaceSettings();
  if (!gnome) return Scheme::none;
  const Scheme scheme = gnomeScheme(gnomeValue(gnome));
  g_object_unref(gnome);
  return scheme;
}

DesktopAppearance::Scheme DesktopAppearance::read() { return read(QDBusConnection::sessionBus()); }

DesktopAppearance::DesktopAppearance(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (const auto value = portalValue(bus_)) {
    fromPortal_ = true;
    scheme_ = portalScheme(*value);
    bus_.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Leaves gnome_ null, so the two sources are never followed together and the destructor has
    // nothing to release.
    return;
  }
  followGnome();
}

DesktopAppearance::~DesktopAppearance() {
  if (!gnome_) return;
  // The handler holds a bare pointer to this object, so it is cut before the reference goes; the
  // settings object could outlive it if referenced elsewhere.
  g_signal_handlers_disconnect_by_data(gnome_, this);
  g_object_unref(gnome_);
}

DesktopAppearance::Scheme DesktopAppearance::portalScheme(uint value) {
  if (value == 1) return Scheme::dark;
  if (value == 2) return Scheme::light;
  return Scheme::none;
}

DesktopAppearance::Scheme DesktopAppearance::gnomeScheme(const QString& value) {
  if (value == u"prefer-dark"_s) return Scheme::dark;
  if (value == u"prefer-light"_s) return Scheme::light;
  return Scheme::none;
}

void DesktopAppearance::settingChanged(const QString& space, const QString& key, const QDBusVariant& value) {
  // The signal reports changes of other settings too, so anything but the colour scheme is
  // ignored.
  if (space != appearanceSpace || key != schemeKey) return;
  bool number = false;
  const uint told = unwrapped(value.variant()).toUInt(&number);
  set(number ? portalScheme(told) : Scheme::none);
}

void DesktopAppearance::set(Scheme scheme) {
  if (scheme == scheme_) return;
  scheme_ = scheme;
  Q_EMIT schemeChanged(scheme);
}

void DesktopAppearance::followGnome() {
  gnome_ = gnomeInterfaceSettings();
  if (!gnome_) return;
  // Stored directly rather than through set(), so construction emits no schemeChanged; the
  // starting value is read from scheme().
  scheme_ = gnomeScheme(gnomeValue(gnome_));
  g_signal_connect(gnome_, "changed::color-scheme", G_CALLBACK(&DesktopAppearance::gnomeChanged), this);
}

void DesktopAppearance::gnomeChanged(GSettings* settings, const char*, void* self) {
  // The last argument is the instance given to g_signal_connect(), which lets a static function
  // reach the object.
  static_cast<DesktopAppearance*>(self)->set(gnomeScheme(gnomeValue(settings)));
}

}  // namespace Corvane

#include "moc_DesktopAppearance.cpp"
