"""A small JSON-RPC client that drives `ostrel serve` over its pipes, for the end-to-end tests."""
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class Engine:
    def __init__(self, binary, env_extra=None, args=("serve",)):
        self.home = tempfile.mkdtemp(prefix="ostrel-e2e-")
        # Removed when the engine is closed; a case adds the folders it makes for the engine.
        self.folders = [self.home]
        self.work = os.path.join(self.home, "work")
        self.bin_dir = os.path.join(self.home, "bin")
        os.makedirs(self.work)
        os.makedirs(self.bin_dir)
        env = {
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "OSTREL_CLI_PATH": self.bin_dir,
            "PATH": "/usr/bin:/bin",
            "TMPDIR": os.path.join(self.home, "tmp"),
        }
        os.makedirs(env["TMPDIR"])
        env.update(env_extra or {})
        self.env = env
        self.proc = subprocess.Popen([binary, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        self.next_id = 100

    def raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, obj):
        self.raw(json.dumps(obj).encode() + b"\n")

    def line(self, timeout=10.0):
        """The next output line as bytes (without its line feed), or None after timeout."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                if self.buffer:
                    out, self.buffer = self.buffer, b""
                    return out
                return None
            self.buffer += chunk
        out, self.buffer = self.buffer.split(b"\n", 1)
        return out

    def message(self, timeout=10.0):
        line = self.line(timeout)
        return None if line is None else json.loads(line)

    def request(self, method, params=None, answer=None):
        """Sends a request and returns its answer; other messages go to `answer` (a callable) or a list."""
        self.next_id += 1
        rid = self.next_id
        msg = {"jsonrpc": "2.0", "id": rid, "method": method}
        if params is not None:
            msg["params"] = params
        self.send(msg)
        others = []
        while True:
            got = self.message(30)
            assert got is not None, f"no answer to {method}"
            if got.get("id") == rid and "method" not in got:
                got["_others"] = others
                return got
            others.append(got)
            if answer:
                answer(self, got)

    def result(self, method, params=None, answer=None):
        got = self.request(method, params, answer)
        assert "result" in got, got
        return got["result"], got["_others"]

    def error(self, method, params=None):
        got = self.request(method, params)
        assert "error" in got, got
        return got["error"]

    def silent(self, timeout=0.3):
        line = self.line(timeout)
        assert line is None, f"unexpected output {line!r}"

    def close(self, timeout=15):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        code = self.proc.wait(timeout)
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)
        return code

    def fake(self, name, source):
        path = os.path.join(self.bin_dir, name)
        with open(path, "w") as f:
            f.write(source)
        os.chmod(path, 0o755)
        return path


def check(cond, what):
    if not cond:
        raise AssertionError(what)
