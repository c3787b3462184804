"""The SDK's scripted test backend for tests of the studio as built, and signing the studio in
against it. The backend answers at the addresses of the studio's client document, so the test runs
in a network of its own (own-network.sh naming the document's hosts); the studio trusts the
backend's authority through SSL_CERT_FILE and keeps its session in an unlocked keyring of the
test's own on the test's session bus."""
import base64
import json
import os
import re
import subprocess
from urllib.parse import urlsplit

import dbus

from driven import Driven, centre, eventually, private_xdg, scratch

USER = {"created_at": "2026-01-01T00:00:00Z", "email": "ada@example.com", "email_verified": True, "id": "u1",
        "is_anonymous": False, "roles": []}
SECRETS = "org.freedesktop.secrets"
ACCESS = "h." + base64.urlsafe_b64encode(b'{"sub":"u1"}').decode().rstrip("=") + ".s"


def answer(status, body, path, method="POST"):
    return {"status": status, "method": method, "path": path, "headers": [["Content-Type", "application/json"]],
            "body": json.dumps(body)}


def logged_in():
    return answer(200, {"access_token": ACCESS, "expires_in": 3600, "refresh_token": "r1", "token_type": "Bearer",
                        "user": USER}, "/auth/login")


class Backend:
    """The scripted backend on the port of the document's addresses, for each host it names."""

    def __init__(self, document, script, folder):
        with open(document) as text:
            config = json.load(text)
        addresses = [urlsplit(config["url"])] + [urlsplit(b["url"]) for b in config.get("backends", [])]
        ports = {a.port or 443 for a in addresses}
        assert len(ports) == 1, "one listener answers every address of the document"
        names = []
        for a in addresses:
            names += ["--name", a.hostname]
        os.makedirs(folder)
        self.ca = os.path.join(folder, "ca.pem")
        self.process = subprocess.Popen(["python3", script, "--dir", folder, "--port", str(ports.pop())] + names,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline()
        assert ready.startswith("READY"), ready

    def command(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def answer(self, *answers):
        self.command({"cmd": "answer", "answers": list(answers)})

    def requests(self):
        """The auth service's requests so far, as (method, path, JSON body)."""
        made = []
        for request in self.command({"cmd": "requests"})["requests"]:
            if not request["target"].startswith("/auth/"):
                continue
            body = base64.b64decode(request["body_b64"]).decode()
            made.append((request["method"], request["target"], json.loads(body) if body else None))
        return made

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def secret_service_owner(bus):
    """The bus name now answering as the Secret Service, or None; asking starts none."""
    names = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    try:
        return str(names.GetNameOwner(SECRETS, dbus_interface="org.freedesktop.DBus"))
    except dbus.DBusException:
        return None  # nobody holds the name


def start_keyring(folder, unlocked=True):
    """An unlocked keyring answering as the Secret Service on the test's session bus (in place of
    any earlier one); not `unlocked`, a service with no keyring at all, as on a desktop where none
    was ever made. Gives the error text when it did not start. It returns once the new daemon
    holds the Secret Service's name: the daemon takes the name a moment after its starter ends,
    and a studio asking meanwhile would have the bus start a locked keyring of its own."""
    os.makedirs(folder, exist_ok=True)
    bus = dbus.SessionBus()
    earlier = secret_service_owner(bus)
    started = subprocess.run(["gnome-keyring-daemon", "--replace", "--unlock" if unlocked else "--start",
                              "--components=secrets"], input="pw" if unlocked else "", text=True, capture_output=True, timeout=30,
                             env=dict(os.environ, HOME=folder, XDG_DATA_HOME=folder))
    if started.returncode != 0:
        return started.stderr
    if not eventually(lambda: secret_service_owner(bus) not in (None, earlier), tries=200):
        return "the keyring daemon started but never answered as the Secret Service"
    return None


def studio_environment(backend, folder):
    """The studio's environment: the backend's authority trusted, its settings in the folder."""
    return private_xdg(dict(os.environ, SSL_CERT_FILE=backend.ca), folder)


def signed_in(studio, document, script):
    """Signs the studio in once through its welcome screen, so that every later start in this
    test's keyring finds the session kept. Gives the environment to start the studio with and the
    backend, still answering (close it when done)."""
    folder = scratch()
    problem = start_keyring(os.path.join(folder, "keyring"))
    assert problem is None, problem
    backend = Backend(document, script, os.path.join(folder, "backend"))
    env = studio_environment(backend, folder)
    backend.answer(logged_in())
    driven = Driven([studio, "--drive", "--home", os.path.join(folder, "home")], env=env)
    try:
        fields = eventually(lambda: [line for line in driven.whole("controls").split("\n")
                                     if line.startswith("drive control TextField") and not line.endswith(" at 0 0")],
                            tries=200)
        assert len(fields) == 2, fields  # the address, then the password
        for line, text in zip(fields, ["ada@example.com", "secret words 1"]):
            click_until_focused(driven, line)
            assert driven.ask("type " + text).startswith("drive typed")
        driven.ask("key 36")
        assert eventually(lambda: not any(line.startswith('drive control TextField "Email"') and not line.endswith(" at 0 0")
                                          for line in driven.whole("controls").split("\n")),
                          tries=200), "the sign-in never ended"
    finally:
        driven.close()
    return env, backend


def signed_in_module(studio, document, script):
    """A window test module's sign-in, once for all its tests: the dictionary that holds `env`
    and `backend` meanwhile, and the module's setUpModule and tearDownModule to bind:
      SIGNED_IN, setUpModule, tearDownModule = signed_in_module(STUDIO, DOCUMENT, BACKEND)"""
    held = {}

    def set_up():
        held["env"], held["backend"] = signed_in(studio, document, script)

    def tear_down():
        if "backend" in held:
            held["backend"].close()
    return held, set_up, tear_down


def click_until_focused(driven, line):
    x, y = centre(line)
    for _ in range(10):
        driven.ask(f"drag {x} {y} {x} {y}")
        if eventually(lambda: re.match(r"drive focus \S*Field\S* key=true", driven.ask("focus")), tries=10):
            return
    raise AssertionError("the field never took the focus")
