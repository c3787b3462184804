#!/usr/bin/python3
"""A stand-in file manager on the session bus: answers org.freedesktop.FileManager1.ShowItems,
noting each call as one line in $FAKE_FILE_MANAGER_LOG (the URIs, then the startup id). A call
whose first URI holds "refuse" is answered with an error, as a file manager that cannot show it."""
import os

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.FileManager1"


class FileManager(dbus.service.Object):
    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup):
        with open(os.environ["FAKE_FILE_MANAGER_LOG"], "a") as log:
            log.write(" ".join(uris) + " |" + startup + "\n")
        if uris and "refuse" in uris[0]:
            raise dbus.exceptions.DBusException("cannot show", name="org.freedesktop.DBus.Error.Failed")

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowFolders(self, uris, startup):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(NAME, bus)
FileManager(bus, "/org/freedesktop/FileManager1")
GLib.MainLoop().run()
