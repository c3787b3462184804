#!/usr/bin/env python3
"""A stand-in for the XDG desktop portal's file chooser and settings on the session bus, as a
desktop offers them: it answers the interfaces' versions, and each OpenFile with the files named on
its command line (a cancel without any), half a second after handing out the request. Each call is
written to standard output as one line: "open TITLE|FOLDER|MULTIPLE", FOLDER the folder the dialog
was asked to open in. "ready" once the name is taken.

With --color-scheme N the settings answer `org.freedesktop.appearance` `color-scheme` with N
(0 no preference, 1 dark, 2 light); a line "color-scheme N" on standard input changes it and
sends SettingChanged, as a desktop does when the person switches. Without it the setting is
not found, as on a desktop that keeps none.

  fake_portal.py [--color-scheme N] [FILE...]
"""
import sys
import urllib.parse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
CHOOSER = "org.freedesktop.portal.FileChooser"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, files, scheme):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.uris = ["file://" + urllib.parse.quote(path) for path in files]
        self.requests = []
        self.scheme = scheme

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == CHOOSER and name == "version":
            return dbus.UInt32(3)
        if interface == SETTINGS and name == "version":
            return dbus.UInt32(2)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"version": dbus.UInt32(3 if interface == CHOOSER else 2)} if interface in (CHOOSER, SETTINGS) else {}

    def setting(self, namespace, key):
        if namespace == APPEARANCE and key == "color-scheme" and self.scheme is not None:
            return dbus.UInt32(self.scheme)
        raise dbus.exceptions.DBusException("Requested setting not found", name="org.freedesktop.portal.Error.NotFound")

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        return self.setting(namespace, key)

    # The first version's Read wraps the value in one more variant.
    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        return dbus.UInt32(self.setting(namespace, key), variant_level=2)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    def change(self, scheme):
        self.scheme = scheme
        self.SettingChanged(APPEARANCE, "color-scheme", dbus.UInt32(scheme))

    @dbus.service.method(CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        folder = bytes(options.get("current_folder", b"")).rstrip(b"\0").decode()
        print(f"open {title}|{folder}|{bool(options.get('multiple', False))}", flush=True)
        token = str(options.get("handle_token", f"fake{len(self.requests)}"))
        path = f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{token}"
        request = Request(self.bus, path)
        self.requests.append(request)

        def answer():
            if self.uris:
                request.Response(dbus.UInt32(0), {"uris": dbus.Array(self.uris, signature="s")})
            else:
                request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            return False

        GLib.timeout_add(500, answer)
        return dbus.ObjectPath(path)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    arguments = sys.argv[1:]
    scheme = None
    if arguments[:1] == ["--color-scheme"]:
        scheme = int(arguments[1])
        arguments = arguments[2:]
    portal = Portal(bus, arguments, scheme)

    def told(source, condition):
        line = sys.stdin.readline()
        if not line:
            return False
        words = line.split()
        if len(words) == 2 and words[0] == "color-scheme":
            portal.change(int(words[1]))
            print("changed", flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, told)
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del portal, name


if __name__ == "__main__":
    main()
