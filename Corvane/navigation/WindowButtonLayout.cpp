/*
 * Works out which window buttons to draw, and on which side, from the GNOME button-layout setting.
 * desktop() first checks that the session belongs to the GNOME family, then reads the setting and
 * hands the text to parse(), which splits it at the colon and keeps one side. When the desktop,
 * the schema, the key or a known button name is missing, the result is a default-constructed
 * layout.
 */
#include "WindowButtonLayout.hpp"

#include <QByteArray>
#include <algorithm>
#include <gio/gio.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

using Button = WindowButtonLayout::Button;

std::optional<Button> button(const QString& name) {
  if (name == u"close"_s) return Button::close;
  if (name == u"minimize"_s) return Button::minimise;
  if (name == u"maximize"_s) return Button::maximise;
  return std::nullopt;  // "appmenu", "menu", "icon", "spacer"... are not ours to draw
}

// The side's buttons in the order written, from its left end.
QList<Button> buttonsOf(const QString& side) {
  // Unknown names are skipped and a repeated name keeps its first place: "close,icon,close" gives
  // just close.
  QList<Button> found;
  for (const QString& name : side.split(u',', Qt::SkipEmptyParts))
    if (auto b = button(name.trimmed()); b && !found.contains(*b)) found.append(*b);
  return found;
}

// GNOME and the desktops built on its settings.
bool gnomeFamily() {
  // The variable can hold several names, as in "ubuntu:GNOME", so one match among them is enough.
  const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP");
  for (const QByteArray& name : desktops.split(':'))
    if (name == "GNOME" || name == "GNOME-Classic" || name == "GNOME-Flashback" || name == "Unity" ||
        name == "Budgie" || name == "Pantheon")
      return true;
  return false;
}

std::optional<QString> gnomeSetting() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return std::nullopt;
  // A missing schema would make GSettings abort, so it is looked up first.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.wm.preferences", TRUE);
  if (!schema) return std::nullopt;
  std::optional<QString> value;
  // Reading a key the schema lacks would abort the process too, so the key is checked before the
  // read.
  if (g_settings_schema_has_key(schema, "button-layout")) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    gchar* text = g_settings_get_string(settings, "button-layout");
    value = QString::fromUtf8(text);
    g_free(text);
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return value;
}

}  // namespace

WindowButtonLayout WindowButtonLayout::parse(const QString& layout) {
  const qsizetype colon = layout.indexOf(u':');
  const QList<Button> left = buttonsOf(colon < 0 ? layout : layout.left(colon));
  const QList<Button> right = colon < 0 ? QList<Button>{} : buttonsOf(layout.mid(colon + 1));
  // Close on the right wins, even if the left has it too. With close on neither side, a right side
  // with buttons wins. The other side's buttons are dropped: "close:minimize" gives close on the
  // left.
  const bool onRight = right.contains(Button::close) || (!left.contains(Button::close) && !right.isEmpty());
  if (left.isEmpty() && right.isEmpty()) return {};
  WindowButtonLayout made;
  made.right = onRight;
  made.buttons = onRight ? right : left;
  // On the right the corner is the side's far end.
  if (onRight) std::reverse(made.buttons.begin(), made.buttons.end());
  return made;
}

WindowButtonLayout WindowButtonLayout::desktop() {
  if (!gnomeFamily()) return {};
  const auto setting = gnomeSetting();
  return setting ? parse(*setting) : WindowButtonLayout{};
}

QStringList WindowButtonLayout::names() const {
  QStringList names;
  for (const Button b : buttons)
    names.append(b == Button::close ? u"close"_s : b == Button::minimise ? u"minimise"_s : u"maximise"_s);
  return names;
}

}  // namespace Corvane
