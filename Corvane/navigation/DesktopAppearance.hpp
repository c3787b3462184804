#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

typedef struct _GSettings GSettings;

class QDBusVariant;

namespace Corvane {

// The desktop's light or dark preference, and its changes while the studio runs: the XDG desktop
// portal's `org.freedesktop.appearance` `color-scheme` (read through org.freedesktop.portal.Settings
// and followed through its SettingChanged signal), else GNOME's `color-scheme` setting where its
// schema is installed (followed as it changes). A desktop that states no preference, or none that
// answers, gives `none`.
class DesktopAppearance : public QObject {
  Q_OBJECT
 public:
  enum class Scheme { none, dark, light };
  Q_ENUM(Scheme)

  // The desktop on the session bus.
  explicit DesktopAppearance(QObject* parent = nullptr);
  // The portal on this bus (a test's private one); GNOME's setting where it does not answer.
  DesktopAppearance(const QDBusConnection& bus, QObject* parent);
  ~DesktopAppearance() override;

  // The preference as it is now, read once and not followed: for any thread. The portal on
  // `bus`, else GNOME's setting.
  static Scheme read(const QDBusConnection& bus);
  static Scheme read();

  Scheme scheme() const { return scheme_; }
  // Whether the portal answered the setting (else GNOME's setting, if any, is followed).
  bool fromPortal() const { return fromPortal_; }

  // The portal's value (0 no preference, 1 dark, 2 light; anything else counts as none) and
  // GNOME's ("default", "prefer-dark", "prefer-light").
  static Scheme portalScheme(uint value);
  static Scheme gnomeScheme(const QString& value);

 Q_SIGNALS:
  void schemeChanged(Corvane::DesktopAppearance::Scheme scheme);

 private Q_SLOTS:
  void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

 private:
  void set(Scheme scheme);
  void followGnome();
  static void gnomeChanged(GSettings* settings, const char* key, void* self);

  QDBusConnection bus_;
  Scheme scheme_ = Scheme::none;
  bool fromPortal_ = false;
  GSettings* gnome_ = nullptr;
};

}  // namespace Corvane
