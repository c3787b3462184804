// The window's own buttons as the desktop's layout places them, and GNOME's setting read for real
// through GSettings (its memory backend, so nothing of the user's is read or written).
#include "WindowButtonLayout.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Button = WindowButtonLayout::Button;

TEST(WindowButtonLayout, TheSideHoldingCloseTakesTheButtonsInItsOrder) {
  const struct {
    const char* layout;
    bool right;
    QList<Button> fromCorner;
  } cases[] = {
      {"appmenu:minimize,maximize,close", true, {Button::close, Button::maximise, Button::minimise}},
      {"close,minimize,maximize:appmenu", false, {Button::close, Button::minimise, Button::maximise}},
      {"appmenu:close", true, {Button::close}},
      {":close,maximize", true, {Button::maximise, Button::close}},
      {"icon,menu:spacer,minimize,maximize,close", true, {Button::close, Button::maximise, Button::minimise}},
      {"close", false, {Button::close}},                       // no colon: all on the left
      {"maximize:close", true, {Button::close}},               // only the close button's side
      {"minimize,maximize:", false, {Button::minimise, Button::maximise}},
      {"close,close:minimize", false, {Button::close}},
  };
  for (const auto& c : cases) {
    const auto made = WindowButtonLayout::parse(QString::fromUtf8(c.layout));
    EXPECT_EQ(made.right, c.right) << c.layout;
    EXPECT_EQ(made.buttons, c.fromCorner) << c.layout;
  }
  // Nothing to go by: the usual layout, on the right.
  for (const char* layout : {"", ":", "appmenu:", "menu:spacer"})
    EXPECT_EQ(WindowButtonLayout::parse(QString::fromUtf8(layout)), WindowButtonLayout{}) << layout;
  EXPECT_EQ(WindowButtonLayout{}.names(), (QStringList{u"close"_s, u"maximise"_s, u"minimise"_s}));
}

TEST(WindowButtonLayout, GnomesSettingIsReadOnAGnomeDesktopOnly) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.wm.preferences", TRUE) : nullptr;
  if (!schema) GTEST_SKIP() << "the desktop schemas are not installed";
  g_settings_schema_unref(schema);
  qputenv("GSETTINGS_BACKEND", "memory");
  GSettings* settings = g_settings_new("org.gnome.desktop.wm.preferences");
  ASSERT_TRUE(g_settings_set_string(settings, "button-layout", "close,minimize:appmenu"));

  qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  const auto gnome = WindowButtonLayout::desktop();
  EXPECT_FALSE(gnome.right);
  EXPECT_EQ(gnome.buttons, (QList<Button>{Button::close, Button::minimise}));

  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  EXPECT_EQ(WindowButtonLayout::desktop(), WindowButtonLayout{});
  qunsetenv("XDG_CURRENT_DESKTOP");
  EXPECT_EQ(WindowButtonLayout::desktop(), WindowButtonLayout{});
  g_object_unref(settings);
}
