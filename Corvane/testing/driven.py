"""A program started with its automation driver listening, driven from outside as a test script
would: command lines sent as the session-bus signal app.corvane.mac.drive, answers read from the
program's standard output. Used by the window tests that run under dbus-run-session."""
import queue
import re
import subprocess
import threading

import dbus
import dbus.lowlevel


class Driven:
    """A driven program; `ask` sends one line and reads the reply."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.bus = dbus.SessionBus()
        assert self.next() == "drive ready"

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def next(self, timeout=10):
        return self.lines.get(timeout=timeout)

    def send(self, value):
        message = dbus.lowlevel.SignalMessage("/app/corvane/drive", "app.corvane.mac", "drive")
        message.append(value)
        self.bus.send_message(message)
        self.bus.flush()

    def ask(self, line, count=1):
        self.send(dbus.String(line))
        return "\n".join(self.next() for _ in range(count))

    def close(self):
        self.process.kill()
        self.process.wait()


def centre(reply):
    """The point a control line names: "drive control Button "Play" at X Y"."""
    match = re.search(r" at (-?\d+) (-?\d+)$", reply)
    assert match, reply
    return int(match.group(1)), int(match.group(2))
