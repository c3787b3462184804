#!/usr/bin/python3
"""Producer turns end to end: producer-probe drives the real ostrel, which runs the fake Claude Code
program of the engine's own tests; the fake calls the probe's studio tool through the engine's
bridge. Arguments: the probe, the engine, the folder of the engine's fake agent programs."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

probe, engine, fakes = sys.argv[1:4]
home = tempfile.mkdtemp(prefix="producer-probe-")
bin_dir = os.path.join(home, "bin")
work = os.path.join(home, "work")
for folder in (bin_dir, work, os.path.join(home, "tmp")):
    os.makedirs(folder)
shutil.copy(os.path.join(fakes, "fake_claude.py"), os.path.join(bin_dir, "claude"))
shutil.copy(os.path.join(fakes, "mcp.py"), os.path.join(bin_dir, "mcp.py"))
os.chmod(os.path.join(bin_dir, "claude"), 0o755)
env = {
    "HOME": home,
    "XDG_DATA_HOME": os.path.join(home, "data"),
    "OSTREL_CLI_PATH": bin_dir,
    "OSTREL_BIN": engine,
    "PATH": "/usr/bin:/bin",
    "TMPDIR": os.path.join(home, "tmp"),
    "LC_ALL": "C.UTF-8",
}
failures = []


def run(*args):
    done = subprocess.run([probe, *args], cwd=work, env=env, capture_output=True, text=True, timeout=90)
    return done.returncode, done.stdout.splitlines()


def check(condition, what, lines=None):
    if not condition:
        failures.append(what + ("\n  " + "\n  ".join(lines) if lines else ""))


def texts(lines):
    return "".join(json.loads(line[5:]) for line in lines if line.startswith("text "))


status, lines = run("agents")
check(status == 0 and lines == ["agent claude missing", "agent codex missing"] or
      any(line.startswith("agent claude /") for line in lines), "agents are looked for", lines)

status, lines = run("providers")
check(status == 0 and "provider claude-code ready subscription" in lines, "claude-code is ready", lines)
check("provider codex not-ready subscription" in lines, "codex is missing", lines)

data = ["--data", os.path.join(home, "producer")]
status, lines = run("turn", *data, "--folder", work, "Mark this TOOL:probe_echo")
started = [line for line in lines if line.startswith("started ")]
check(status == 0 and lines[-1:] == ["finished"], "the tool turn ends without a failure", lines)
check(len(started) == 1 and re.fullmatch(r"started [0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}",
                                          started[0]), "one started event with the session id", lines)
check(lines.index(started[0]) == 0 if started else False, "started comes first", lines)
check('call probe_echo {"which":"current"}' in lines and "tool probe_echo" in lines,
      "the agent's tool call reaches the studio tool", lines)
check('Answer: echo {"which":"current"}' in texts(lines), "the tool's answer goes back to the agent", lines)

session = started[0].split()[1] if started else "none"
status, lines = run("turn", *data, "--folder", work, "--session", session, "Once more")
check(status == 0 and lines[:1] == ["started " + session], "the next turn resumes the session", lines)
check("Answer: Once more" in texts(lines), "the resumed turn is answered", lines)

status, lines = run("turn", *data, "--folder", work, "CLAUDE_LIMIT please")
check(status == 1 and lines[-1:] == ["finished limit"], "a plan limit without fallback ends as limit", lines)

shutil.rmtree(home, ignore_errors=True)
if failures:
    print("\n".join("FAILED: " + f for f in failures))
    sys.exit(1)
print("ok")
