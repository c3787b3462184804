"""A program started with its automation driver listening, driven from outside as a test script
would: command lines sent as the session-bus signal app.corvane.Corvane.drive, answers read from the
program's standard output. Used by the window tests that run under dbus-run-session."""
import atexit
import json
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time

import dbus
import dbus.lowlevel



def scratch():
    """A new private folder, removed with all it holds when the test program ends."""
    folder = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, folder, True)
    return folder


# The show most window tests start with, as the library's Shows.json lists it.
NIGHT_SHIFT = {"id": "A1", "name": "Night Shift", "people": "solo", "episodes": []}


def private_xdg(env, folder):
    """The environment with its XDG config, data and cache folders in the folder, so that the
    studio keeps nothing of the test's beside the user's own."""
    env = dict(env)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(folder, name.lower())
    return env


def studio_home(home=None, shows=(NIGHT_SHIFT,), local_use=None):
    """A home for the studio under test: its library Music/Corvane made in `home` (a new private
    folder when none) with a Shows.json listing `shows` (none when None), and, given `local_use`,
    settings that use the studio on this computer (with --home they lie under it) after those
    [General] lines. Gives the home and the library."""
    home = home or scratch()
    library = os.path.join(home, "Music", "Corvane")
    os.makedirs(library)
    if shows is not None:
        with open(os.path.join(library, "Shows.json"), "w") as file:
            json.dump({"shows": list(shows)}, file)
    if local_use is not None:
        use_locally(home, local_use)
    return home, library


def settings_file(home):
    """The studio's one settings file in the home it is started on with --home."""
    return os.path.join(home, ".config", "corvane", "corvane.conf")


def use_locally(home, general=""):
    """The home's settings: the [General] lines given, and the studio used on this computer."""
    os.makedirs(os.path.dirname(settings_file(home)), exist_ok=True)
    with open(settings_file(home), "w") as conf:
        conf.write("[General]\n" + general + "[account]\nlocalUse=true\n")


def install_whisper(home):
    """The smallest Whisper model of the build folder ($CORVANE_WHISPER_MODELS) installed where the
    studio started on the home keeps its models; False where the build folder has none."""
    models = os.environ.get("CORVANE_WHISPER_MODELS")
    if not (models and os.path.exists(os.path.join(models, "whisper-tiny.en.bin"))):
        return False
    installed = os.path.join(home, ".local", "share", "corvane", "models", "whisper")
    os.makedirs(installed, exist_ok=True)
    for name in ("whisper-tiny.en.bin", "whisper-tiny.en.json"):
        shutil.copyfile(os.path.join(models, name), os.path.join(installed, name))
    return True


def start_studio(studio, home, *arguments, env=None, errors=None, driver=None):
    """The studio started on the home with its automation driver, once it is ready to be driven
    (`driver`, Studio unless given, waits for that); `errors` names the file in the artifacts
    that its standard error is added to."""
    command = [studio, "--drive", "--home", home, *arguments]
    if not errors:
        return (driver or Studio)(command, env=env)
    # The driven program adds to the file through a handle of its own.
    with open(os.path.join(artifacts(), errors), "a") as log:
        return (driver or Studio)(command, env=env, errors=log)


def resident_mib(pid):
    """A process's resident memory now, in MiB, from the kernel's own count."""
    with open(f"/proc/{pid}/status") as status:
        return int(next(line for line in status if line.startswith("VmRSS:")).split()[1]) / 1024


def artifacts():
    """Where a test keeps its screenshots: $CORVANE_ARTIFACTS (made if need be), else a new folder."""
    folder = os.environ.get("CORVANE_ARTIFACTS") or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    return folder


# What a window test refuses in the program's standard error: a TypeError or ReferenceError of a
# QML file, a binding loop, a text made with an argument missing.
FAULTS = re.compile(r"\.qml:\d+(:\d+)?: (TypeError|ReferenceError): |Binding loop detected|QString::arg: Argument missing")


class Driven:
    """A driven program; `ask` sends one line and reads the reply. Its standard error is read
    throughout: `close` fails when it held one of the FAULTS."""

    def __init__(self, command, env=None, errors=subprocess.DEVNULL):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                                        errors="replace")
        self.lines = queue.Queue()
        self.faults = []
        threading.Thread(target=self._read, daemon=True).start()
        # The program's standard error goes on to `errors` (a file, closed or not), its faults kept.
        name = getattr(errors, "name", None)
        kept = open(name, "a") if isinstance(name, str) and not name.startswith("<") else None
        self.reading_errors = threading.Thread(target=self._read_errors, args=(kept,), daemon=True)
        self.reading_errors.start()
        self.bus = dbus.SessionBus()
        # Start-up under a loaded machine with software rendering can take a while. A program that
        # never gets ready is ended: left running, it would take the next start's place (the
        # studio hands a second start to the first and ends).
        try:
            first = self.next(timeout=120)
            assert first == "drive ready", f"the program answered {first!r} before it was ready"
        except BaseException:
            self.process.kill()
            self.process.wait()
            raise

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)  # the program ended

    def _read_errors(self, kept):
        for line in self.process.stderr:
            if kept:
                kept.write(line)
                kept.flush()
            if FAULTS.search(line):
                self.faults.append(line.rstrip("\n"))
        if kept:
            kept.close()

    # How long an answer is waited for, in seconds.
    wait = 90

    def next(self, timeout=None):
        """The program's next line. An act's answer comes once the act is done, and a drag's steps
        each wait for a frame: a loaded machine drawing in software can take many seconds over one."""
        line = self.lines.get(timeout=timeout or self.wait)
        if line is None:
            self.lines.put(None)
            raise AssertionError(f"the program ended ({self.process.wait()})")
        return line

    def send(self, value):
        message = dbus.lowlevel.SignalMessage("/app/corvane/drive", "app.corvane.Corvane", "drive")
        message.append(value)
        self.bus.send_message(message)
        self.bus.flush()

    def ask(self, line, count=1):
        self.send(dbus.String(line))
        return "\n".join(self.next() for _ in range(count))

    def whole(self, line):
        """Sends the line and gives every line of its answer."""
        self.send(dbus.String(line))
        return self.rest(self.next())

    def rest(self, first):
        """The answer whose first line came: that line and the ones that follow it. The program
        writes an answer's lines at once, before it reads another command, so they all come
        before the answer to a "focus" sent now (always one line), however loaded the machine is."""
        self.send(dbus.String("focus"))
        lines = [first]
        while True:
            line = self.next()
            if line.startswith("drive focus "):
                return "\n".join(lines)
            lines.append(line)

    def close(self):
        """Ends the program; fails when its output held a fault."""
        self.process.kill()
        self.process.wait()
        self.reading_errors.join(timeout=10)
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        assert not self.faults, "the program printed faults:\n" + "\n".join(self.faults)


class Studio(Driven):
    """The studio driven by its commands; `ask` gives the whole answer to one command, whatever
    came before it, and a listing's lines together."""

    # The first words of the answers to each command, besides a refusal.
    ANSWERS = {"status": "drive status", "controls": "drive control", "focus": "drive focus", "type": "drive typed",
               "drag": "drive dragged", "key": "drive pressed", "press": "drive pressed", "bring": "drive bringing",
               "choose": "drive chosen", "where": "drive where", "zoom": "drive zoomed", "swipe": "drive swiped",
               "seek": "drive seeked", "hit": "drive hit", "texts": "drive text", "frames": "drive frame"}

    # Commands that only read the window; the others act on it.
    QUESTIONS = {"status", "controls", "focus", "where", "texts", "frames"}

    def ask(self, line):
        self.send(dbus.String(line))
        command = line.split()[0]
        wanted = (self.ANSWERS[command], "drive refused " + line)
        while True:
            answer = self.next()
            if answer.startswith(wanted):
                break
        answer = self.rest(answer)
        if command not in self.QUESTIONS:
            # What an act sets moving (a panel sliding, a page fading in) has a moment to settle
            # before the next command looks at the window or acts on it.
            time.sleep(0.15)
        return answer

    def status(self):
        return self.ask("status").split("\n")[0]

    def control(self, name, role=None, exact=False):
        """The first control line whose name holds the words, whatever their case (or, `exact`,
        is them), and of the role; or None."""
        for line in self.ask("controls " + name).split("\n"):
            # Controls that are not shown stand at 0 0.
            if line.startswith("drive control ") and not line.endswith(" at 0 0") and (
                    role is None or line.split()[2] == role) and (
                    not exact or f'"{name}" at ' in line):
                return line
        return None

    def shown(self, name, role=None, exact=False):
        return self.control(name, role, exact) is not None

    def says(self, words):
        """Whether a text shown in the window holds the words, whatever their case."""
        return any(line.startswith("drive text ") and not line.endswith(" at 0 0")
                   for line in self.ask("texts " + words).split("\n"))

    def text_line(self, words):
        """The line of the shown text that is exactly the words ("drive text "WORDS" at X Y"), or None:
        for what is drawn but is no control, such as a row of Qt Quick's own file dialog."""
        for line in self.ask("texts " + words).split("\n"):
            if line.startswith(f'drive text "{words}" at ') and not line.endswith(" at 0 0"):
                return line
        return None

    def click(self, name, role=None, exact=False):
        line = self.control(name, role, exact)
        assert line, f"no {role or 'control'} {name} in\n" + self.ask("controls")
        x, y = centre(line)
        self.ask(f"drag {x} {y} {x} {y}")


    def dialog_open(self):
        """Whether the window's file dialog is in sight: Qt Quick's own has Open and Cancel."""
        return (self.control("Open", "Button", exact=True) is not None
                and self.control("Cancel", "Button", exact=True) is not None)

    def answer_dialog(self, path):
        """Types the path into the open file dialog (Ctrl+L shows its path field) and confirms it."""
        assert self.ask("key 37 cmd") == "drive pressed 37 cmd"
        focus = eventually(lambda: self.ask("focus").startswith("drive focus TextField"))
        assert focus, self.ask("focus")
        assert self.ask("type " + path).startswith("drive typed ")
        assert self.ask("key 36") == "drive pressed 36"


class Stages:
    """An open episode's stage switch clicked as a person clicks it. Its buttons stand still while
    the episode shows, so each is looked up once. `reach` waits for the stage (`tries` tenths of a
    second and their asking), then fails the test `case` if the studio has ended or never got there."""

    def __init__(self, studio, case, tries=200):
        self.studio, self.case, self.tries, self.places = studio, case, tries, {}

    def alive(self):
        self.case.assertIsNone(self.studio.process.poll(), f"the studio ended with {self.studio.process.returncode}")

    def reach(self, stage):
        wanted = "drive where episode " + stage.lower() + " "
        reached = eventually(lambda: self.studio.ask("where").startswith(wanted), tries=self.tries, pause=0.1)
        self.alive()
        self.case.assertTrue(reached, f"never reached {stage}: {self.studio.ask('where')}")

    def switch(self, stage):
        # The switch's own button: the record stage's transport has a "Record" of its own after it.
        if stage not in self.places:
            self.places[stage] = centre(self.studio.control(stage, role="Button", exact=True))
        x, y = self.places[stage]
        self.studio.ask(f"drag {x} {y} {x} {y}")
        self.reach(stage)


def eventually(check, tries=100, pause=0.05):
    """The check's first true value, tried every `pause` seconds; its last value otherwise. It keeps
    trying for `tries` times the pause and 0.15 s more, the time a try that asks the studio once
    used to take, whatever the check costs."""
    deadline = time.monotonic() + tries * (pause + 0.15)
    while True:
        value = check()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(pause)


def lines_written(path):
    """The whole lines a stand-in program has written to `path` so far: none while the file does not
    exist, and not the last one while it is still being written."""
    try:
        with open(path, encoding="utf-8") as log:
            text = log.read()
    except FileNotFoundError:
        return []
    return text[:text.rfind("\n") + 1].splitlines()


def settled(read, check, tries=100, pause=0.05):
    """What `read` gives once `check` holds of it, read again every `pause` seconds for as long as
    `eventually` tries; its last reading otherwise, for the failure's message. For what the studio
    writes a moment after its window shows the change (a document saved after its undo step, a
    file finished after its button came back): the test asserts on the reading it returns."""
    last = []

    def holds():
        last[:] = [read()]
        return check(last[0])
    eventually(holds, tries, pause)
    return last[0]


def centre(reply):
    """The point a control line names: "drive control Button "Play" at X Y"."""
    match = re.search(r" at (-?\d+) (-?\d+)$", reply)
    assert match, reply
    return int(match.group(1)), int(match.group(2))


FRAME_LINE = re.compile(r'^drive frame (\S+) "(.*)" from (-?\d+) (-?\d+) to (-?\d+) (-?\d+)$')


def frames(studio, query):
    """The shown elements whose names hold the words: (role, name, (left, top, right, bottom))."""
    found = []
    for line in studio.whole("frames " + query).split("\n"):
        match = FRAME_LINE.match(line)
        if match:
            found.append((match.group(1), match.group(2), tuple(int(n) for n in match.groups()[2:])))
    return found


def overlap(a, b):
    """Whether two frames (left, top, right, bottom) share any area."""
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def share(a, b):
    """Whether two frames share more than the rounding of a point each way (the driver rounds
    frames outwards, so frames side by side may share one)."""
    return min(a[2], b[2]) - max(a[0], b[0]) > 1 and min(a[3], b[3]) - max(a[1], b[1]) > 1


LAYOUT_LINE = re.compile(
    r'^drive layout (\d+) (\d+) (\d+) (\S+) "(.*)" from (-?\d+) (-?\d+) to (-?\d+) (-?\d+)( cut)?( unseen)?$')


def layout(studio, cut=None, unseen=None):
    """The shown texts (where they draw their words) and controls, as the driver's layout lists
    them: (number, within, layer, role, name, (left, top, right, bottom)) each. Given a list as
    `cut`, the texts the driver finds cut (elided, or running on past what clips them) are added to
    it as (name, frame); given one as `unseen`, the parts that run on past a scrolling area showing
    no scroll bar that way."""
    found = []
    for line in studio.whole("layout").split("\n"):
        match = LAYOUT_LINE.match(line)
        if match:
            number, within, layer = (int(n) for n in match.groups()[:3])
            box = tuple(int(n) for n in match.groups()[5:9])
            found.append((number, within, layer, match.group(4), match.group(5), box))
            if match.group(10) and cut is not None:
                cut.append((match.group(5), box))
            if match.group(11) and unseen is not None:
                unseen.append((match.group(5), box))
    return found


def laid_over(parts):
    """The pairs of a layout's texts and controls laid over one another: frames that `share`, of
    two parts neither of which lies in the other (a label
    in its button, a row's words in its row), unless one shows on the page and the other in a popup
    (a menu, tip or sheet lies over the page as it should; its own parts, and two popups shown at
    once, are checked against each other). Gives (name, frame, name, frame) for each pair."""
    within = {number: up for number, up, *_ in parts}

    def around(number):
        found = set()
        while within.get(number):
            number = within[number]
            found.add(number)
        return found

    holding = {number: around(number) for number, *_ in parts}
    found = []
    for i, (number, _, layer, _, name, box) in enumerate(parts):
        for other, _, other_layer, _, other_name, second in parts[i + 1:]:
            if (layer != other_layer and 0 in (layer, other_layer)) or number in holding[other] \
                    or other in holding[number]:
                continue
            if share(box, second):
                found.append((name, box, other_name, second))
    return found


def under_the_panel(parts, panel):
    """The parts of a layout's window content that run on under the Producer panel's frame where it
    lies over the page: partly under it (the panel's own parts lie wholly within it). Gives (name,
    frame, "Producer", the panel's frame) for each."""
    found = []
    for _, _, layer, _, name, box in parts:
        within = panel[0] <= box[0] and panel[1] <= box[1] and box[2] <= panel[2] and box[3] <= panel[3]
        if layer == 0 and share(box, panel) and not within:
            found.append((name, box, "Producer", panel))
    return found


def nothing_laid_over(studio, elided=()):
    """What `laid_over` and `under_the_panel` find in the window once it has settled (a page fading
    in or a panel sliding lies over another a moment), the texts cut short, as (name, frame,
    "cut", None), and the parts only a wheel brings into view (past a scrolling area's edge with
    no scroll bar), as (name, frame, "unseen", None): empty, or its last reading for the failure's
    message. `elided` names texts (their start, as the driver lists them) longer by design than any
    room, such as a name typed far past what a row shows, whose cut is no fault."""
    def read():
        cut, unseen = [], []
        parts = layout(studio, cut, unseen)
        panel = next((box for role, name, box in frames(studio, "Producer") if (role, name) == ("Group", "Producer")),
                     None)
        return laid_over(parts) + (under_the_panel(parts, panel) if panel else []) + [
            (name, box, "cut", None) for name, box in cut if not any(name.startswith(words) for words in elided)] + [
            (name, box, "unseen", None) for name, box in unseen]
    return settled(read, lambda found: not found, tries=30, pause=0.25)


def nothing_laid_over_beside_the_producer(studio, elided=()):
    """`nothing_laid_over` with the Producer panel shown, in the room it leaves the page: shown for
    the check and hidden again after it, where it was hidden."""
    if studio.shown("Hide Producer", "Button", exact=True):
        return nothing_laid_over(studio, elided)
    studio.click("Show Producer", "Button", exact=True)
    assert eventually(lambda: studio.shown("Hide Producer", "Button", exact=True)), studio.ask("controls Producer")
    found = nothing_laid_over(studio, elided)
    studio.click("Hide Producer", "Button", exact=True)
    assert eventually(lambda: studio.shown("Show Producer", "Button", exact=True)), studio.ask("controls Producer")
    return found


# What OCR mistakes for one another on a small or busy screen: o for 0; l, i and | for 1.
LOOKALIKES = str.maketrans("o|il", "0111")


def ocr_fold(text):
    """The text in lower case with OCR's look-alikes made one, so that a reading compares with it."""
    return text.lower().translate(LOOKALIKES)


class ScreenReader:
    """What the screen shows, read by OCR: `reads` tells whether each text has been seen and none of
    `absent` is on the screen now, tried for up to `tries` seconds. A text read once counts: the
    reader takes the page as a whole one time and as scattered words the next, and on a busy
    machine a frame may be caught mid-change. `last` holds the latest read and what is still unread;
    `scale` is how much the screen is enlarged for the reader (small captions read better larger)."""

    def __init__(self, image, appearance):
        self.image, self.appearance, self.last = image, appearance, ""

    def reads(self, *texts, absent=(), appearance=None, tries=30, scale=200):
        unread = set(texts)
        layouts = ["3", "11"]
        dark = (appearance or self.appearance) == "dark"

        def read():
            subprocess.run(["import", "-window", "root", "-colorspace", "Gray", "-resize", f"{scale}%", self.image],
                           check=True)
            if dark:
                subprocess.run(["mogrify", "-negate", self.image], check=True)
            layouts.reverse()
            said = subprocess.run(["tesseract", self.image, "-", "--psm", layouts[0]],
                                  capture_output=True, text=True).stdout
            self.last = " ".join(said.split())
            seen = ocr_fold(self.last)
            unread.difference_update({text for text in unread if ocr_fold(text) in seen})
            shown = [text for text in absent if ocr_fold(text) in seen]
            if unread or shown:
                self.last += "\nnot read: " + ", ".join(sorted(unread)) + "; still shown: " + ", ".join(shown)
            return not unread and not shown
        return eventually(read, tries=tries, pause=1)
