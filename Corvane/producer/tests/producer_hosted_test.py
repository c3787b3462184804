#!/usr/bin/env python3
"""The Producer panel of the studio as built on the hosted brain, signed in against the scripted
test backend, with the fake realtime server carrying the chat's live topic (both behind the one
address of the client document, through hosted_front.py): a message typed and sent makes the
thread's chat, the reply streams in from the chat's events, the rename the service asks for runs
on the studio tool as one undo step with its card and is answered, and the card's Undo takes it
back; a second turn goes to the same chat. What the thread shows is read by OCR (tesseract).
Screenshots dark and light at 1512x982 in $CORVANE_ARTIFACTS.

  own-network.sh HOST... -- under-xvfb.sh dbus-run-session -- python3 producer_hosted_test.py \
      CORVANE MAKE_EPISODE DOCUMENT BACKEND REALTIME_SERVER FRONT
"""
import base64
import json
import os
import socket
import subprocess
import sys
import unittest
from urllib.parse import urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_window import PanelWindow  # noqa: E402
from driven import Driven, eventually, scratch  # noqa: E402
from test_backend import (Backend, answer, click_until_focused, logged_in, start_keyring,  # noqa: E402
                          studio_environment)

STUDIO, MAKE_EPISODE, DOCUMENT, BACKEND, REALTIME, FRONT = sys.argv[1:7]
HELD = {}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Realtime:
    """The fake realtime server, driven over its standard input."""

    def __init__(self, names, folder):
        os.makedirs(folder)
        self.process = subprocess.Popen([sys.executable, REALTIME, "--dir", folder, "--names", ",".join(names)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline()
        assert ready.startswith("READY"), ready
        self.port = int(ready.split()[1])

    def command(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def joined(self, topic):
        frames = [json.loads(text) for text in self.command({"cmd": "received"})["frames"]]
        return any(frame[3] == "phx_join" and frame[2] == topic for frame in frames)

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def setUpModule():
    folder = scratch()
    problem = start_keyring(os.path.join(folder, "keyring"))
    assert problem is None, problem
    with open(DOCUMENT) as text:
        config = json.load(text)
    hosts = [urlsplit(config["url"]).hostname] + [urlsplit(b["url"]).hostname for b in config.get("backends", [])]
    port = urlsplit(config["url"]).port or 443
    # The backend on a port of its own, named as the document's hosts; the front at their address.
    moved = dict(config, url=f"https://{hosts[0]}:{free_port()}")
    moved["backends"] = [dict(b, url=f"https://{urlsplit(b['url']).hostname}:{urlsplit(moved['url']).port}")
                         for b in config.get("backends", [])]
    document = os.path.join(folder, "document.json")
    with open(document, "w") as out:
        json.dump(moved, out)
    backend = Backend(document, BACKEND, os.path.join(folder, "backend"))
    realtime = Realtime(hosts, os.path.join(folder, "realtime"))
    front = subprocess.Popen([sys.executable, FRONT, "--port", str(port), "--cert", os.path.join(folder, "backend"),
                              "--backend", str(urlsplit(moved["url"]).port), "--realtime", str(realtime.port)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready = front.stdout.readline()
    assert ready.startswith("READY"), ready
    HELD.update(backend=backend, realtime=realtime, front=front)

    # Signed in once through the welcome screen; the session stays in the test's keyring.
    backend.answer(logged_in())
    env = studio_environment(backend, folder)
    driven = Driven([STUDIO, "--drive", "--home", os.path.join(folder, "home")], env=env)
    try:
        fields = eventually(lambda: [line for line in driven.whole("controls").split("\n")
                                     if line.startswith("drive control TextField") and not line.endswith(" at 0 0")],
                            tries=200)
        assert len(fields) == 2, fields
        for line, text in zip(fields, ["ada@example.com", "secret words 1"]):
            click_until_focused(driven, line)
            assert driven.ask("type " + text).startswith("drive typed")
        driven.ask("key 36")
        assert eventually(lambda: not any(line.startswith('drive control TextField "Email"') and not line.endswith(" at 0 0")
                                          for line in driven.whole("controls").split("\n")),
                          tries=200), "the sign-in never ended"
    finally:
        driven.close()


def tearDownModule():
    for name in ("front",):
        if name in HELD:
            HELD[name].stdin.close()
            HELD[name].wait()
    for name in ("realtime", "backend"):
        if name in HELD:
            HELD[name].close()


class HostedPanel(PanelWindow):
    STUDIO, MAKE_EPISODE = STUDIO, MAKE_EPISODE
    seq = 0

    def brain_settings(self):
        return "producer.brain=hosted\n"

    def setUp(self):
        super().setUp()
        self.env["SSL_CERT_FILE"] = HELD["backend"].ca
        self.backend, self.realtime = HELD["backend"], HELD["realtime"]
        self.backend.command({"cmd": "reset"})
        self.realtime.command({"cmd": "reset"})

    def say(self, chat, kind, data):
        HostedPanel.seq += 1
        event = {"type": kind, "id": HostedPanel.seq, "data": data}
        self.realtime.command({"cmd": "send", "frames": [[None, None, "realtime:producer:" + chat, "broadcast",
                                                           {"event": "chat", "seq": HostedPanel.seq, "payload": event}]]})

    def bodies(self, path):
        found = []
        for request in self.backend.command({"cmd": "requests"})["requests"]:
            if request["target"].split("?")[0] == path:
                body = base64.b64decode(request["body_b64"]).decode()
                found.append(json.loads(body) if body else None)
        return found

    def turn_begins(self, chat, sends):
        self.assertTrue(eventually(lambda: self.realtime.joined("realtime:producer:" + chat), tries=200),
                        "the chat's topic was never joined")
        self.assertTrue(eventually(lambda: len(self.bodies(f"/producer/chats/{chat}/send")) >= sends, tries=200),
                        "the text was never sent")

    def test_a_hosted_turn_streams_renames_and_is_taken_back(self):
        self.backend.answer(answer(200, {"chatId": "c_1"}, "/producer/chats"),
                            answer(200, {"ok": True}, "/producer/chats/c_1/send"),
                            answer(200, {"ok": True}, "/producer/chats/c_1/send"),
                            dict(answer(200, {"accepted": True}, "/producer/chats/c_1/answer"), sticky=True))
        studio = self.open("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Hosted Producer")), "the brain is not named")
            self.send(studio, "Give it a better title")
            self.turn_begins("c_1", 1)
            self.say("c_1", "turn", {"response_id": "r1", "status": "running", "user_id": "u1"})
            self.say("c_1", "text", {"response_id": "r1", "offset": 0, "text": "Let me look at it."})
            self.assertTrue(self.reads(studio, "Let me look at it"), self.last)
            self.say("c_1", "tool", {"call_id": "o1", "response_id": "r1", "status": "awaiting_output",
                                     "name": "rename_episode", "input": {"title": "Night trains"}, "text_offset": 18})
            self.assertTrue(eventually(lambda: self.title() == "Night trains", tries=200), self.title())
            self.assertTrue(eventually(lambda: self.bodies("/producer/chats/c_1/answer"), tries=200), "no answer")
            answered = self.bodies("/producer/chats/c_1/answer")[0]
            self.assertEqual(answered["callId"], "o1")
            self.assertFalse(answered["isError"])
            self.say("c_1", "tool", {"call_id": "o1", "response_id": "r1", "status": "completed",
                                     "name": "rename_episode", "text_offset": 18})
            self.say("c_1", "text", {"response_id": "r1", "offset": 18, "text": " Renamed it to Night trains."})
            self.say("c_1", "turn", {"response_id": "r1", "status": "completed", "end": "completed"})
            self.assertTrue(self.reads(studio, "Renamed it to Night trains"), self.last)
            self.assertTrue(eventually(lambda: studio.shown("Undo", "Button")), "the change has no Undo")
            self.assertTrue(eventually(lambda: studio.shown("Send", "Button")), "the turn never ended")
            self.shot("producer-hosted-change-dark-1512x982")
            studio.click("Undo", "Button")
            self.assertTrue(eventually(lambda: self.title() == "Kitchen radio"), self.title())

            # The second turn goes to the same chat: nothing new is made.
            self.send(studio, "Thanks")
            self.turn_begins("c_1", 2)
            self.say("c_1", "turn", {"response_id": "r2", "status": "running", "user_id": "u1"})
            self.say("c_1", "text", {"response_id": "r2", "offset": 0, "text": "Any time."})
            self.say("c_1", "turn", {"response_id": "r2", "status": "completed", "end": "completed"})
            self.assertTrue(self.reads(studio, "Any time"), self.last)
            self.assertEqual(len(self.bodies("/producer/chats")), 1)
            sent = self.bodies("/producer/chats/c_1/send")
            self.assertEqual([b["job"] for b in sent], ["chat", "chat"])
            self.assertEqual([b["scope"] for b in sent], ["episode", "episode"])
        finally:
            studio.close()

    def test_a_hosted_reply_stopped_light(self):
        self.backend.answer(answer(200, {"chatId": "c_2"}, "/producer/chats"),
                            answer(200, {"ok": True}, "/producer/chats/c_2/send"),
                            answer(200, {"stopped": True}, "/producer/chats/c_2/stop"))
        studio = self.open("light", "1512x982")
        try:
            self.send(studio, "Tell me everything")
            self.turn_begins("c_2", 1)
            self.say("c_2", "turn", {"response_id": "r", "status": "running", "user_id": "u1"})
            self.say("c_2", "text", {"response_id": "r", "offset": 0, "text": "Here is a long story about trains"})
            self.assertTrue(self.reads(studio, "long story about trains"), self.last)
            self.assertTrue(eventually(lambda: studio.shown("Stop", "Button")), "no Stop while working")
            self.shot("producer-hosted-working-light-1512x982")
            studio.click("Stop", "Button")
            self.assertTrue(eventually(lambda: studio.shown("Send", "Button"), tries=200), "the turn never stopped")
            self.assertTrue(eventually(lambda: self.bodies("/producer/chats/c_2/stop") != [], tries=200),
                            "the service was not told to stop")
            self.assertTrue(self.reads(studio, "Stopped"), self.last)
            self.shot("producer-hosted-stopped-light-1512x982")
        finally:
            studio.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
