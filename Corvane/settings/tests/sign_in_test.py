#!/usr/bin/env python3
"""The studio as built, signing in against the scripted test backend and driven from outside as a
test script would: an account made with its e-mail code and signed in, the signed-in row on the
settings page, signing out back to the welcome; a wrong password said on the sign-in card; signing
in on a desktop that has no keyring to keep it.
Screenshots of the welcome and the settings page, dark and light, in $CORVANE_ARTIFACTS.

The backend answers at the addresses of the client document the studio was built with, in a
network of the test's own; the studio trusts its authority through SSL_CERT_FILE:
  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 sign_in_test.py CORVANE DOCUMENT BACKEND
"""
import os
import subprocess
import sys
import time
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
import driven  # noqa: E402
from driven import centre, eventually  # noqa: E402
from test_backend import (Backend, USER, answer, click_until_focused, logged_in, start_keyring,  # noqa: E402
                          studio_environment)

STUDIO, DOCUMENT, BACKEND = sys.argv[1], sys.argv[2], sys.argv[3]
ARTIFACTS = driven.artifacts()

def reddish(x, y, width, height):
    """How many pixels of that part of the window are red rather than grey."""
    # Eight bits a sample, as read below: ImageMagick otherwise writes the depth it judges the
    # picture to need, sixteen bits for some screens.
    grab = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "ppm:-"],
                          capture_output=True, check=False).stdout
    if not grab.startswith(b"P6"):
        return 0
    fields = grab.split(maxsplit=4)
    pixels = fields[4]
    count = 0
    for i in range(0, len(pixels) - 2, 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if r > g + 12 and r > b + 12:
            count += 1
    return count


class Studio(driven.Studio):
    """The studio, with its errors kept in a log, and its fields filled by name."""

    def __init__(self, command, env, log):
        with open(log, "w") as errors:
            super().__init__(command, env=env, errors=errors)

    def type(self, text):
        assert self.ask("type " + text).startswith("drive typed"), text

    def focus(self, line):
        click_until_focused(self, line)

    def fill(self, name, text):
        line = self.control(name, "TextField")
        assert line, f"no text field {name} in\n" + self.ask("controls")
        self.focus(line)
        self.type(text)

    def fill_password(self, text):
        self.fill("Password", text)


class SignIn(unittest.TestCase):
    def setUp(self):
        self.folder = driven.scratch()
        self.backend = Backend(DOCUMENT, BACKEND, os.path.join(self.folder, "backend"))
        # A show exists, so signing in leads into the studio, where the settings page is.
        self.home = driven.studio_home(os.path.join(self.folder, "home"))[0]

        problem = start_keyring(os.path.join(self.folder, "keyring"))
        self.assertIsNone(problem, problem)

    def tearDown(self):
        self.backend.close()

    def open(self, appearance):
        env = studio_environment(self.backend, self.folder)
        return Studio([STUDIO, "--drive", "--window", "1440x1000", "--home", self.home, "--appearance", appearance],
                      env, os.path.join(ARTIFACTS, "studio-" + appearance + ".log"))

    def shot(self, name):
        # The welcome's texts fade in after its card.
        time.sleep(1.5)
        subprocess.run(["import", "-window", "root", "-crop", "1440x1000+0+0", os.path.join(ARTIFACTS, name + ".png")],
                       check=False)

    def settings(self, studio):
        """Opens the settings page from the command palette; the backend lists one account."""
        account = {"id": "c1", "platform": "youtube", "handle": "@nightshift", "detail": "1.2K subscribers",
                   "status": "connected"}
        listing = answer(200, {"accounts": [account]}, "/social/accounts", "GET")
        listing["sticky"] = True
        self.backend.answer(listing)
        self.assertTrue(eventually(lambda: studio.shown("Night Shift")), "the studio never showed")
        studio.ask("key 40 cmd")
        self.assertTrue(eventually(lambda: studio.shown("Settings, ")))
        studio.click("Settings, ")
        self.assertTrue(eventually(lambda: studio.shown("Sign out", "Button")), "the settings page never showed")
        # The Producer's panel aside, so the whole page shows.
        if studio.shown("Hide Producer", "Button"):
            studio.click("Hide Producer", "Button")

    def test_sign_up_with_a_code_then_the_signed_in_row_and_sign_out(self):
        self.backend.answer(answer(201, {"user": USER}, "/auth/signup"),
                            answer(200, {"status": "verified"}, "/auth/verify-email"), logged_in(),
                            answer(200, {"success": True}, "/auth/logout"))
        studio = self.open("dark")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Email", "TextField")), "the welcome never showed")
            self.shot("welcome-dark")
            studio.click("New here? Create an account", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Create account", "Button")))
            studio.fill("Email", "ada@example.com")
            studio.fill_password("secret words 1")
            studio.click("Create account", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Code", "TextField")), "the code step never showed")
            self.assertFalse(studio.shown("Email", "TextField"), "the code step asks for the code alone")
            studio.fill("Code", "123 456")
            studio.click("Confirm", "Button")

            self.settings(studio)
            # The backend's account is the YouTube row, connected.
            self.assertTrue(eventually(lambda: studio.shown("Disconnect", "Button")), "the social rows never came")
            self.shot("settings-dark")
            studio.click("Sign out", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Email", "TextField")), "signing out never led to the welcome")
        finally:
            studio.close()
        made = self.backend.requests()
        self.assertEqual([(method, path) for method, path, _ in made],
                         [("POST", "/auth/signup"), ("POST", "/auth/verify-email"), ("POST", "/auth/login"),
                          ("POST", "/auth/logout")])
        self.assertEqual(made[0][2]["email"], "ada@example.com")
        self.assertEqual(made[1][2], {"code": "123456", "email": "ada@example.com"})
        self.assertEqual(made[2][2], {"email": "ada@example.com", "password": "secret words 1"})

    def test_a_wrong_password_is_said_on_the_card(self):
        self.backend.answer(answer(401, {"error": "invalid_credentials", "error_description": "no match"},
                                   "/auth/login"))
        studio = self.open("light")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Email", "TextField")), "the welcome never showed")
            self.shot("welcome-light")
            studio.fill("Email", "ada@example.com")
            studio.fill_password("not the right one")
            studio.click("Sign in", "Button")
            # The card's status line (red, under the mode link) says why: its words are in the
            # screenshot, and the model's tests hold the sentence for the service's code.
            x, y = centre(studio.control("New here? Create an account", "Button"))
            said = eventually(lambda: reddish(x - 200, y - 60, 600, 200) > 400, tries=80, pause=0.25)
            self.shot("welcome-wrong-password-light")
            self.assertTrue(said, "the card never said why")
            self.assertTrue(studio.shown("Sign in", "Button"), "a wrong password stays on the welcome")

            # The right one then signs in.
            self.backend.answer(logged_in(), answer(200, {"success": True}, "/auth/logout"))
            # Switching the mode there and back lets the typed password go; the address stays.
            studio.click("New here? Create an account", "Button")
            self.assertTrue(eventually(lambda: studio.shown("I already have an account", "Button")))
            studio.click("I already have an account", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Sign in", "Button")))
            studio.fill_password("secret words 1")
            studio.ask("key 36")
            self.settings(studio)
            self.shot("settings-light")
            studio.click("Sign out", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Email", "TextField")))
        finally:
            studio.close()
        made = self.backend.requests()
        self.assertEqual(made[0][2], {"email": "ada@example.com", "password": "not the right one"})
        self.assertEqual(made[1][2], {"email": "ada@example.com", "password": "secret words 1"})

    def test_without_a_default_keyring_signing_in_works_for_the_run(self):
        problem = start_keyring(os.path.join(self.folder, "no-keyring"), unlocked=False)
        self.assertIsNone(problem, problem)
        self.backend.answer(logged_in())
        studio = self.open("dark")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Email", "TextField")), "the welcome never showed")
            studio.fill("Email", "ada@example.com")
            studio.fill_password("secret words 1")
            studio.click("Sign in", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Night Shift")), "signing in never led into the studio")
        finally:
            studio.close()
        self.assertEqual([(method, path) for method, path, _ in self.backend.requests()], [("POST", "/auth/login")])
        # Nothing could keep the session, so the next start asks again.
        studio = self.open("dark")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Email", "TextField")), "the next start kept a sign-in")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
