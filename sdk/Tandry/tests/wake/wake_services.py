#!/usr/bin/env python3
"""Stand-ins of logind and NetworkManager on the bus at DBUS_SYSTEM_BUS_ADDRESS (python3-dbus).

They take the names org.freedesktop.login1 and org.freedesktop.NetworkManager, print "READY", and
emit a signal for each command line on standard input: "sleep" (PrepareForSleep true), "wake"
(PrepareForSleep false), "network N" (StateChanged N), "impostor" (a PrepareForSleep false from a
connection that owns neither name); each is answered with "sent". Closing standard input stops them.
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop


class Login(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.login1.Manager", signature="b")
    def PrepareForSleep(self, start):
        pass


class Network(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.NetworkManager", signature="u")
    def StateChanged(self, state):
        pass


def main():
    # Exported objects need a main loop set, though signals are only sent here.
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    names = [dbus.service.BusName("org.freedesktop.login1", bus),
             dbus.service.BusName("org.freedesktop.NetworkManager", bus)]
    login = Login(bus, "/org/freedesktop/login1")
    network = Network(bus, "/org/freedesktop/NetworkManager")
    other = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    impostor = Login(other, "/org/freedesktop/login1")
    print("READY", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "sleep":
            login.PrepareForSleep(True)
        elif words[0] == "wake":
            login.PrepareForSleep(False)
        elif words[0] == "network":
            network.StateChanged(dbus.UInt32(int(words[1])))
        elif words[0] == "impostor":
            impostor.PrepareForSleep(False)
        bus.flush()
        other.flush()
        print("sent", flush=True)
    del names


if __name__ == "__main__":
    main()
