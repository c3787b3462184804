#!/usr/bin/env python3
"""The driven program's gate: a stand-in for the studio that answers "drive ready" and prints what a
case gives on its standard error; `close` fails on a QML TypeError or ReferenceError, a binding
loop or a QString::arg with an argument missing, and on nothing else. A program that ends fails
the next answer at once. Run inside a private session bus:

  dbus-run-session -- python3 driven_faults_test.py
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import driven  # noqa: E402

CASES = [
    ("qrc:/Corvane/Mix/qml/ListenRow.qml:56: TypeError: Cannot read property 'readingSerial' of null", True),
    ("qrc:/Corvane/App/qml/StudioWindow.qml:12:5: ReferenceError: studio is not defined", True),
    ('qrc:/Corvane/Package/qml/PackageScreen.qml:70:21: QML ShowCover: Binding loop detected for property "name"',
     True),
    ("QString::arg: Argument missing: , Night Shift", True),
    ("corvane engine: cannot connect to the PipeWire audio server (is it running?)", False),
    ("TypeError in a sentence that names no QML file", False),
]


def stand_in(folder, line, then_end=False):
    """A program that answers as the driver does, prints the line on its standard error, and then
    waits (or ends, with then_end). Its script is written in folder."""
    handle, script = tempfile.mkstemp(suffix=".py", dir=folder)
    with os.fdopen(handle, "w") as file:
        file.write("import sys, time\n"
                   "print('drive ready', flush=True)\n"
                   f"print({line!r}, file=sys.stderr, flush=True)\n"
                   + ("sys.exit(3)\n" if then_end else "time.sleep(60)\n"))
    return [sys.executable, script]


def read(path):
    with open(path) as file:
        return file.read()


class Faults(unittest.TestCase):
    def setUp(self):
        # The stand-ins' scripts and logs, gone with the test.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def test_close_fails_on_the_faults_and_only_on_them(self):
        for number, (line, fault) in enumerate(CASES):
            with self.subTest(line=line):
                log = os.path.join(self.folder, f"errors-{number}.txt")
                with open(log, "w") as errors:
                    program = driven.Driven(stand_in(self.folder, line), errors=errors)
                # The line comes through before the program is ended.
                self.assertTrue(driven.eventually(lambda: line in read(log)), read(log))
                if fault:
                    with self.assertRaisesRegex(AssertionError, "printed faults"):
                        program.close()
                else:
                    program.close()

    def test_a_program_that_ends_fails_its_next_answer_at_once(self):
        program = driven.Driven(stand_in(self.folder, "ending", then_end=True))
        with self.assertRaisesRegex(AssertionError, r"the program ended \(3\)"):
            program.next(timeout=30)
        program.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
