#!/usr/bin/env python3
"""A stand-in for the XDG desktop portal's file chooser on the session bus, as a desktop offers it:
it answers the interface's version, and each OpenFile with the files named on its command line
(a cancel without any), half a second after handing out the request. Each call is written to
standard output as one line: "open TITLE|FOLDER|MULTIPLE", FOLDER the folder the dialog was asked
to open in. "ready" once the name is taken.

  fake_portal.py [FILE...]
"""
import sys
import urllib.parse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
CHOOSER = "org.freedesktop.portal.FileChooser"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, files):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.uris = ["file://" + urllib.parse.quote(path) for path in files]
        self.requests = []

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == CHOOSER and name == "version":
            return dbus.UInt32(3)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"version": dbus.UInt32(3)} if interface == CHOOSER else {}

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
    portal = Portal(bus, sys.argv[1:])
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del portal, name


if __name__ == "__main__":
    main()
