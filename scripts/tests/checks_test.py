#!/usr/bin/env python3
"""The suite's own checks: every test CTest knows has a home of its own (cmake/TestHomes.cmake), what
scripts/home-check says a run left in a home, and the closing line scripts/summary makes of the
results files.

    checks_test.py BUILD
"""
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = None


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


class TestHomes(unittest.TestCase):
    def test_every_test_has_a_home_of_its_own_in_the_build_folder(self):
        # Listed from a folder of its own, which takes the build's tests in: CTest writes its log
        # (Testing/) where it runs, and the build's own is the running suite's.
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "CTestTestfile.cmake"), "w") as f:
                f.write(f'subdirs("{BUILD}")\n')
            listed = run("ctest", "--show-only=json-v1", cwd=work)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        tests = json.loads(listed.stdout)["tests"]
        self.assertGreater(len(tests), 1)
        homes = {}
        for test in tests:
            changes = next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT_MODIFICATION"), [])
            own = dict(change.split("=set:", 1) for change in changes if "=set:" in change)
            home = own.get("HOME")
            self.assertIsNotNone(home, f"{test['name']} runs in the home of whoever runs the suite")
            self.assertTrue(home.startswith(os.path.join(BUILD, "test-homes") + os.sep), home)
            for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
                self.assertTrue(own.get(variable, "").startswith(home + os.sep), f"{test['name']}: {variable}")
            self.assertNotIn(home, homes, f"{test['name']} shares its home with {homes.get(home)}")
            homes[home] = test["name"]


class HomeCheck(unittest.TestCase):
    def test_names_what_a_run_made_or_changed_and_nothing_kept(self):
        with tempfile.TemporaryDirectory() as work:
            home = os.path.join(work, "home")
            for folder in (".config/mine", ".mozilla", "src/checkout"):
                os.makedirs(os.path.join(home, folder))
            with open(os.path.join(home, ".config/mine/settings"), "w") as f:
                f.write("before")
            keep = ["--keep", os.path.join(home, ".cache/ccache"), "--keep", os.path.join(home, "src/checkout")]
            listing = os.path.join(work, "before.json")
            self.assertEqual(run(f"{SCRIPTS}/home-check", "list", home, listing, *keep).returncode, 0)
            made = {
                ".config/mine/settings": "changed",          # a file changed
                ".local/share/TandryConsole/x/manifest.json": "new",  # a file made, and its folders
                ".config/corvane": None,                       # an empty folder made
                "Music": None,
            }
            for path, text in made.items():
                full = os.path.join(home, path)
                if text is None:
                    os.makedirs(full)
                else:
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    with open(full, "w") as f:
                        f.write(text)
            # Kept or not looked into: a shared cache (and the .cache it made), the checkout, a profile.
            for path in (".cache/ccache/0/result", "src/checkout/build/x.o", ".mozilla/cookies"):
                os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
                open(os.path.join(home, path), "w").close()
            compared = run(f"{SCRIPTS}/home-check", "compare", home, listing, *keep)
            self.assertEqual(compared.returncode, 1)
            named = {line.strip()[len(home) + 1:] for line in compared.stderr.splitlines()}
            self.assertEqual(named, {".config/mine/settings", ".local", ".local/share", ".local/share/TandryConsole",
                                     ".local/share/TandryConsole/x", ".local/share/TandryConsole/x/manifest.json",
                                     ".config/corvane", "Music"})
            # Nothing new since: nothing named.
            self.assertEqual(run(f"{SCRIPTS}/home-check", "list", home, listing, *keep).returncode, 0)
            compared = run(f"{SCRIPTS}/home-check", "compare", home, listing, *keep)
            self.assertEqual((compared.returncode, compared.stderr), (0, ""))


class Summary(unittest.TestCase):
    CTEST = textwrap.dedent("""\
        <?xml version="1.0" encoding="UTF-8"?>
        <testsuite name="(empty)" tests="4" failures="1" disabled="0" skipped="2">
          <testcase name="a" classname="a" status="run"><system-out></system-out></testcase>
          <testcase name="b" classname="b" status="fail"><failure message=""/><system-out></system-out></testcase>
          <testcase name="c" classname="c" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
            <system-out>with-pipewire: skipped: no PipeWire here</system-out></testcase>
          <testcase name="d" classname="d" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
            <system-out>[ RUN      ] S.C
        x.cpp:4: Skipped
        no user namespaces

        [  SKIPPED ] S.C (0 ms)</system-out></testcase>
        </testsuite>
        """)
    GTEST = textwrap.dedent("""\
        <?xml version="1.0" encoding="UTF-8"?>
        <testsuites tests="2" failures="0" disabled="0" errors="0" name="AllTests">
          <testsuite name="Consent" tests="2" failures="0" skipped="1" errors="0">
            <testcase name="A" status="run" result="completed" classname="Consent" />
            <testcase name="B" status="run" result="skipped" classname="Consent">
              <skipped message="x.cpp:20&#x0A;no user namespaces"/></testcase>
          </testsuite>
        </testsuites>
        """)

    def summary(self, *parts):
        return run(f"{SCRIPTS}/summary", *parts)

    def test_one_line_over_every_part(self):
        with tempfile.TemporaryDirectory() as work:
            ctest, gtest = os.path.join(work, "suite.xml"), os.path.join(work, "tsan.xml")
            for path, text in ((ctest, self.CTEST), (gtest, self.GTEST)):
                with open(path, "w") as f:
                    f.write(text)
            cases = [
                # parts, exit status, what the line says
                ([f"suite=8={ctest}", f"TSan=0={gtest}", "libc++=skipped:clang++-19 is not installed", "home check=0"], 1,
                 "scripts/test: 2 passed, 1 failed, 3 skipped (2× no user namespaces; with-pipewire: skipped: no PipeWire"
                 " here) — passed/failed/skipped: suite 1/1/2, TSan 1/0/1; libc++ skipped (clang++-19 is not installed),"
                 " home check passed"),
                # A part that failed without results (its build) is a failure; so is the home check.
                ([f"TSan=0={gtest}", "ASan=1=", "home check=1"], 1,
                 "scripts/test: 1 passed, 2 failed, 1 skipped (no user namespaces) — passed/failed/skipped: TSan 1/0/1;"
                 " ASan failed, home check failed"),
                ([f"TSan=0={gtest}", "home check=0"], 0,
                 "scripts/test: 1 passed, 0 failed, 1 skipped (no user namespaces) — passed/failed/skipped: TSan 1/0/1;"
                 " home check passed"),
                # Results that are not there or do not read: the part's own status speaks.
                ([f"suite=2={work}/none.xml", "home check=0"], 1,
                 "scripts/test: 0 passed, 1 failed, 0 skipped — suite failed, home check passed"),
            ]
            for parts, status, line in cases:
                with self.subTest(parts=parts):
                    made = self.summary(*parts)
                    self.assertEqual((made.returncode, made.stdout), (status, line + "\n"))


if __name__ == "__main__":
    BUILD = os.path.realpath(sys.argv.pop(1))
    unittest.main()
