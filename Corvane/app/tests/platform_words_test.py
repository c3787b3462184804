#!/usr/bin/env python3
"""The texts people read name this system's own things: no words of another platform (its file
manager, its recording programs, its keychain and error codes, its keys) in any quoted text of the
application's sources, views included. Tests are not read: they may say what must not appear."""
import os
import re
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOREIGN = re.compile(r"\b(Finder|GarageBand|Logic Pro|QuickTime|iMovie|Keychain|OSStatus|macOS|Spotlight"
                     r"|System Settings|System Preferences)\b|⌘")
QUOTED = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def texts():
    for folder, folders, files in os.walk(ROOT):
        folders[:] = [f for f in folders if f not in ("tests", "testing", "gallery")]
        for name in files:
            if name.endswith((".cpp", ".hpp", ".qml")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        for quoted in QUOTED.findall(line):
                            yield os.path.relpath(path, ROOT), number, quoted


class PlatformWords(unittest.TestCase):
    def test_no_quoted_text_names_another_platform(self):
        found = [f"{path}:{number}: {text}" for path, number, text in texts() if FOREIGN.search(text)]
        self.assertEqual(found, [])

    def test_the_check_sees_such_a_word(self):
        self.assertTrue(FOREIGN.search('"Or drag any audio from Finder"'))
        self.assertFalse(FOREIGN.search('"Or drag any audio from your file manager"'))


if __name__ == "__main__":
    unittest.main()
