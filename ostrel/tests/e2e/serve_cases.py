"""End-to-end cases of the line server and its methods. Usage: serve_cases.py OSTREL_BIN CASE"""
import json
import os
import subprocess
import sys
import time

from client import Engine, check

BIN = sys.argv[1]


def case_command_line():
    refusal = b"ostrel is an engine: an application starts it through its SDK. It has no commands of its own.\n"
    table = [
        ([], 2, b"", refusal),
        (["Serve"], 2, b"", refusal),
        (["--help"], 2, b"", refusal),
        (["--version", "x"], 0, b"ostrel 0.1.0\n", b""),
        (["bridge"], 2, b"", b"bridge needs the turn's socket\n"),
    ]
    for args, code, out, err in table:
        done = subprocess.run([BIN, *args], input=b"", capture_output=True, timeout=10)
        check((done.returncode, done.stdout, done.stderr) == (code, out, err), f"{args}: {done}")
    done = subprocess.run([BIN, "bridge", "/nonexistent/socket"], input=b"", capture_output=True, timeout=10)
    check(done.returncode == 2 and done.stderr.startswith(b"the turn's tools could not be reached: "), done)
    # serve with extra arguments, and its input closed at once: ends at once with status 0.
    started = time.monotonic()
    done = subprocess.run([BIN, "serve", "extra"], input=b"", capture_output=True, timeout=10)
    check(done.returncode == 0 and done.stdout == b"" and done.stderr == b"", done)
    check(time.monotonic() - started < 5, "serve took long to stop")


def case_framing():
    e = Engine(BIN)
    e.raw(b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n')
    check(e.line() == b'{"error":{"code":-32601,"message":"ping is not something the engine does"},"id":1,"jsonrpc":"2.0"}',
          "ping")
    e.raw(b'{"jsonrpc":"2.0","method":"ping"}\n')
    e.raw(b'\n   \n[1,2]\n{"id":5,"method":"ping"} {"id":6,"method":"ping"}\nnot json\n"text"\n')
    e.silent()
    for rid in (None, 7, "seven", {"a": 1}):
        e.send({"id": rid, "method": "Start"})
        got = e.message()
        check(got["id"] == rid and got["error"]["code"] == -32601, got)
    # CRLF lines and a request without params.
    e.raw(b'{"id":"crlf","method":"send"}\r\n')
    got = e.message()
    check(got == {"jsonrpc": "2.0", "id": "crlf",
                  "error": {"code": -32000, "message": "the request could not be read: missing field `session`"}}, got)
    # A reply that no question waits for is ignored.
    e.raw(b'{"id":"engine-99","result":{"allow":true}}\n{"id":3,"result":1}\n')
    e.silent()
    # "close" with an id gets no answer; the program ends with 0.
    e.raw(b'{"id":9,"method":"close"}\n')
    check(e.line(5) is None, "close answered")
    check(e.proc.wait(10) == 0, "status")
    e.close()


def case_last_line_without_feed():
    e = Engine(BIN)
    e.raw(b'{"id":1,"method":"nothing"}')
    e.proc.stdin.close()
    got = e.message()
    check(got["error"]["message"] == "nothing is not something the engine does", got)
    check(e.close(10) == 0, "status")


def case_methods():
    e = Engine(BIN)
    data = os.path.join(e.home, "mine")
    r, _ = e.result("start", {"dataDir": data})
    check(r == {"sandboxed": r["sandboxed"], "version": "0.1.0"} and isinstance(r["sandboxed"], bool), r)
    err = e.error("start", None) if False else None
    # params null, a bad provider, a provider without url: refused, the engine stays.
    e.send({"id": "n", "method": "start", "params": None})
    got = e.message()
    check(got["error"] == {"code": -32000, "message": "the request could not be read: invalid type: null, expected struct Start"}, got)
    check(e.error("start", {"providers": {"codex": {"url": "https://x"}}})["message"] == "\"codex\" can't be a provider's name", "codex name")
    check(e.error("start", {"providers": {"a/b": {"url": "https://x"}}})["message"] == "\"a/b\" can't be a provider's name", "slash")
    check(e.error("start", {"providers": {"local": {"url": "ftp://x"}}})["message"]
          == "the provider local needs a url: the address of its OpenAI-compatible API", "url")
    providers, _ = e.result("providers")
    check([p["name"] for p in providers] == ["claude-code", "codex"], providers)
    check(providers[0] == {"detail": "Claude Code is not installed on this machine.", "name": "claude-code",
                           "ready": False, "subscription": True}, providers)
    # A second start with an API provider.
    e.result("start", {"dataDir": data, "providers": {"local": {"url": "http://127.0.0.1:9/v1", "key": "k"}}})
    providers, _ = e.result("providers")
    check([p["name"] for p in providers] == ["claude-code", "codex", "local"], providers)
    check(providers[2] == {"detail": "API key", "name": "local", "ready": True, "subscription": False}, providers)
    # Opening.
    check(e.error("open", {"folder": os.path.join(e.home, "none")})["message"]
          == os.path.join(e.home, "none") + " is not a folder", "folder")
    check(e.error("open", {"folder": e.work})["message"].startswith("No subscription is ready on this machine. Claude Code is not installed"), "no sub")
    check(e.error("open", {"folder": e.work, "model": "x y"})["message"]
          == "\"x y\" is not a model: write it as provider/model, like claude-code/opus", "model")
    state, _ = e.result("open", {"folder": e.work, "model": "nope", "model": "local/m"} if False else
                        json.loads('{"folder": %s, "model": "nope", "model": "local/m", "extra": 1}' % json.dumps(e.work)))
    check(set(state) == {"folder", "model", "session", "turns"} and state["model"] == "local/m"
          and state["folder"] == os.path.realpath(e.work) and state["turns"] == [], state)
    sid = state["session"]
    check(len(sid) == 36 and sid[14] == "4", sid)
    check(os.path.exists(os.path.join(data, "sessions", sid + ".jsonl")), "record file")
    got, _ = e.result("session", {"session": sid})
    check(got == state, got)
    got, _ = e.result("session", [sid])
    check(got == state, got)
    check(e.result("stop", {"session": sid})[0] == {}, "stop")
    unknown = "00000000-0000-4000-8000-000000000000"
    for method in ("send", "session", "stop"):
        params = {"session": unknown, "text": "hi"}
        check(e.error(method, params)["message"] == f"no session {unknown} is open: open or resume it first", method)
    check(e.error("send", {"session": sid})["message"] == "the request could not be read: missing field `text`", "text")
    check(e.error("send", {"session": sid, "text": "  ", "model": None})["message"] == "a message needs words", "words")
    check(e.error("resume", {"session": unknown})["message"] == f"no session {unknown} is kept here", "kept")
    check(e.error("resume", {"session": "abc"})["message"] == "\"abc\" is not a session", "not a session")
    # Resuming the open session gives that same session back.
    again, _ = e.result("resume", {"session": sid, "tools": [{"name": "t", "description": "d", "schema": {}}]})
    check(again == state, again)
    lines = open(os.path.join(data, "sessions", sid + ".jsonl")).read().splitlines()
    check(len(lines) == 1 and json.loads(lines[0])["type"] == "session", lines)
    models, _ = e.result("models")
    check(isinstance(models, list), models)
    e.send({"jsonrpc": "2.0", "method": "close"})
    check(e.proc.wait(10) == 0, "close")
    e.close()


def case_resume_after_restart():
    e = Engine(BIN)
    e.result("start", {"providers": {"local": {"url": "http://127.0.0.1:9/v1"}}})
    state, _ = e.result("open", {"folder": e.work, "model": "local/m", "fallback": ["claude-code"]})
    sid = state["session"]
    path = os.path.join(e.env["XDG_DATA_HOME"], "ostrel", "sessions", sid + ".jsonl")
    e.send({"method": "close"})
    e.proc.wait(10)
    # A turn written by an earlier run and a cut last line.
    with open(path, "a") as f:
        f.write(json.dumps({"type": "turn", "n": 1, "asked": "q", "provider": "local", "model": "m", "text": "a",
                            "started": 5, "seconds": 1}) + "\n")
        f.write('{"type":"at","index":1}\n{"type":"turn","n":2,"as')
    again = Engine(BIN, {"HOME": e.home, "XDG_DATA_HOME": e.env["XDG_DATA_HOME"]})
    again.result("start", {"providers": {"local": {"url": "http://127.0.0.1:9/v1"}}})
    state, _ = again.result("resume", {"session": sid})
    check(state["model"] == "claude-code" and len(state["turns"]) == 1, state)
    turn = state["turns"][0]
    check(list(turn) == ["asked", "continues", "failed", "model", "n", "provider", "seconds", "started", "stopped",
                         "text", "tools"], turn)
    check(open(path).read().endswith('"as\n'), "the cut line is ended")
    again.close()
    e.close()


def case_stop_on_end_of_input():
    e = Engine(BIN)
    started = time.monotonic()
    e.proc.stdin.close()
    check(e.proc.wait(10) == 0, "status")
    check(time.monotonic() - started < 3, "slow")
    e.close()


if __name__ == "__main__":
    globals()["case_" + sys.argv[2]]()
    print("ok")
