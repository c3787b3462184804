#!/usr/bin/env python3
"""The plan's research tab of the studio as built, on Claude Code through the real agent engine
($OSTREL_BIN running a fake `claude` from $OSTREL_CLI_PATH that sets the board with set_research),
driven from outside: the format, length, depth and
places change the request; two files chosen appear as chips and one is removed; a show's idea fills
the topic; "Research this" runs the turn and the board of findings replaces the form, with the
bar's tag from the record; a card of a note and one of an https address open through the desktop's
opener (an `xdg-open` stand-in that logs); "Dig deeper" and "Write the script" run their turns and
leave their notes; on the on-device model the form offers no "Research this" but "Choose in
Settings"; the board again when the studio opens the plan. Screenshots light and dark at 1512x982 and
1180x700.

  under-xvfb.sh dbus-run-session -- python3 research_tab_test.py CORVANE MAKE_EPISODE OSTREL STUDIO_AGENT MCP
"""
import glob
import json
import os
import shutil
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "producer", "tests"))
from panel_window import PanelWindow  # noqa: E402
import driven  # noqa: E402
from driven import eventually, lines_written, settled  # noqa: E402

STUDIO, MAKE_EPISODE, OSTREL, AGENT, MCP = sys.argv[1:6]

# What the studio asks the agent for the request of test_notes_reach_the_agent.
NOTES_PROMPT = (
    "Research this for the episode: \u201cWhy do we dream?\u201d. It is a solo episode of about 30 minutes. "
    "A quick scan: read six to ten good sources. Look in the web, research papers, and the news. "
    "Read the person's notes first with read_note; a finding from one names its note.\n"
    "Then set the board once with set_research: the angle, why, how many sources you read, the findings worth "
    "keeping (the strongest first, each with a short quote), where sources disagree and the questions left. Write it "
    "in the language of the question. If you come across good topics for later episodes, offer up to three with "
    "offer_ideas. Don't write the plan yet. Then tell the person in two sentences what you found.")


def write_pdf(path, pages):
    """A PDF of one line of Helvetica on each page, written by hand."""
    objects = ["<</Type/Catalog/Pages 2 0 R>>",
               "<</Type/Pages/Kids[%s]/Count %d>>" % (" ".join(f"{4 + 2 * i} 0 R" for i in range(len(pages))),
                                                        len(pages)),
               "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"]
    for i, line in enumerate(pages):
        stream = f"BT /F1 18 Tf 72 720 Td ({line}) Tj ET"
        objects.append(f"<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 3 0 R>>>>"
                       f"/Contents {5 + 2 * i} 0 R>>")
        objects.append(f"<</Length {len(stream)}>>\nstream\n{stream}\nendstream")
    out, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{offset:010d} 00000 n \n".encode() for offset in offsets)
    out += f"trailer\n<</Size {len(objects) + 1}/Root 1 0 R>>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as file:
        file.write(out)


def write_docx(path, paragraphs):
    """A Word document of plain paragraphs."""
    body = "".join(f"<w:p><w:r><w:t>{p}</w:t></w:r></w:p>" for p in paragraphs)
    with zipfile.ZipFile(path, "w") as docx:
        docx.writestr("[Content_Types].xml",
                      '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                      'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
        docx.writestr("word/document.xml",
                      '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
                      f'wordprocessingml/2006/main"><w:body>{body}</w:body></w:document>')


class ResearchTab(PanelWindow):
    STUDIO, MAKE_EPISODE = STUDIO, MAKE_EPISODE
    brain = "claudeCode"

    def brain_settings(self):
        return f"producer.brain={self.brain}\n"

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.library, "Shows.json"), "w") as shows:
            shows.write('{"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": [], '
                        '"ideas": ["Why do we dream?"]}]}')
        bin = os.path.join(self.folder, "bin")
        os.makedirs(bin)
        shutil.copy(AGENT, os.path.join(bin, "claude"))
        os.chmod(os.path.join(bin, "claude"), 0o755)
        shutil.copy(MCP, os.path.join(bin, "mcp.py"))
        self.opened = os.path.join(self.folder, "opened.log")
        with open(os.path.join(bin, "xdg-open"), "w") as opener:
            opener.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened}"\n')
        os.chmod(os.path.join(bin, "xdg-open"), 0o755)
        self.env.update({"OSTREL_BIN": OSTREL, "OSTREL_CLI_PATH": bin, "PATH": bin + ":" + os.environ["PATH"]})
        self.files = []
        for name, body in [("Dreams.txt", b"Dreams sort the day."), ("Paper.md", b"# Sleep\nIt replays.")]:
            path = os.path.join(self.folder, name)
            with open(path, "wb") as file:
                file.write(body)
            self.files.append(path)

    def open(self, appearance, size):
        self.appearance, self.size = appearance, size
        studio = self.start("--window", size, "--open", self.package, "--stage", "plan", "--appearance", appearance)
        self.assertTrue(eventually(lambda: studio.shown("Research", "Button"), tries=200), studio.ask("controls"))
        self.assertEqual(studio.ask("press Research#1"), "drive pressed Research#1")
        self.assertTrue(eventually(lambda: studio.shown("Topic"), tries=100), studio.ask("controls"))
        return studio

    def document(self):
        return json.loads(self.episode_file())

    def shows(self, *texts):
        """Whether the window, read by OCR, has shown each of the texts, tried for up to 20 s."""
        reader = driven.ScreenReader(os.path.join(self.folder, "window.png"), self.appearance)
        found = reader.reads(*texts, tries=20)
        self.last = reader.last
        return found

    def opened_lines(self):
        return lines_written(self.opened)

    def test_the_request_the_board_and_its_cards(self):
        studio = self.open("dark", "1512x982")
        try:
            self.shot("research-form-dark-1512x982")
            # The request's choices and files.
            studio.click("Why do we dream?", "Button")  # the show's idea
            for choice in ["Interview", "45 min", "Quick scan", "My notes and files"]:
                self.assertEqual(studio.ask("press " + choice), "drive pressed " + choice)
            self.assertEqual(studio.ask("choose " + "|".join(self.files)), "drive chosen 2")
            studio.click("Add files", "Button")
            removes = lambda: studio.ask("controls Remove").count('Button "Remove"')
            self.assertTrue(eventually(lambda: removes() == 2), studio.ask("controls"))
            studio.ask("press Remove#2")
            self.assertTrue(eventually(lambda: removes() == 1), studio.ask("controls"))
            self.shot("research-form-files-dark-1512x982")

            # The research turn: the record as asked, then the board the agent set.
            studio.click("Research this", "Button")
            self.assertTrue(eventually(lambda: studio.shown("1. Sleep replays memories", "Button"), tries=400),
                            studio.ask("controls"))
            # The board is shown before its save lands in the document.
            research = settled(lambda: self.document().get("research", {}), lambda research: research.get("sources"))
            self.assertEqual(research["topic"], "Why do we dream?")
            self.assertEqual(research["brief"]["format"], "interview")
            self.assertEqual(research["brief"]["minutes"], 45)
            self.assertFalse(research["brief"]["deep"])
            self.assertEqual([n["name"] for n in research["brief"]["notes"]], ["Dreams.txt"])
            self.assertTrue(self.shows("4 read", "0 used", "Open questions", "Why at night", "Your note"), self.last)
            self.assertNotIn("disagree", self.last.lower(), "no conflicts, no card")
            self.shot("research-board-dark-1512x982")

            # The cards open the note inside the package and the https address.
            studio.click("1. Sleep replays memories", "Button")
            studio.click("2. The host's own notes", "Button")
            self.assertTrue(eventually(lambda: len(self.opened_lines()) == 2), self.opened_lines())
            self.assertEqual(self.opened_lines()[0], "https://example.com/sleep")
            self.assertTrue(self.opened_lines()[1].startswith("file://" + os.path.join(self.package, "notes")),
                            self.opened_lines())

            # Dig deeper and Write the script run their turns; the agent changed nothing.
            for action, note in [("Dig deeper", "didn't find"), ("Write the script", "script")]:
                self.assertEqual(studio.ask("press " + action), "drive pressed " + action)
                self.assertTrue(eventually(lambda: studio.shown("Send", "Button"), tries=300), "the turn never ended")
            self.assertTrue(self.reads(studio, "Write the script"), self.last)
        finally:
            studio.close()

        # Opened again, light and smaller, the plan shows its board first.
        studio = self.start("--window", "1180x700", "--open", self.package, "--stage", "plan", "--appearance", "light")
        try:
            self.assertTrue(eventually(lambda: studio.shown("1. Sleep replays memories", "Button"), tries=200),
                            studio.ask("controls"))
            self.shot("research-board-light-1180x700")
            self.assertEqual(driven.nothing_laid_over(studio), [])
        finally:
            studio.close()

    def research_notes(self, idea):
        """Starts the studio on a show whose one idea is `idea`, attaches a PDF and a Word file with
        "My notes and files" and a quick scan, and presses "Research this"."""
        with open(os.path.join(self.library, "Shows.json"), "w") as shows:
            shows.write(json.dumps({"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": [],
                                               "ideas": [idea]}]}))
        self.prompts, self.answers = os.path.join(self.folder, "prompts.log"), os.path.join(self.folder, "answers.log")
        self.env.update({"FAKE_PROMPTS": self.prompts, "FAKE_LOG": self.answers})
        pdf, docx = os.path.join(self.folder, "Sleep Study.PDF"), os.path.join(self.folder, "Diary.docx")
        write_pdf(pdf, ["Dreams replay memories", "REM sleep comes in cycles"])
        write_docx(docx, ["I dreamt of trains", "The station was empty"])
        studio = self.open("light", "1512x982")
        studio.click(idea, "Button")
        for choice in ["Quick scan", "My notes and files"]:
            self.assertEqual(studio.ask("press " + choice), "drive pressed " + choice)
        self.assertEqual(studio.ask("choose " + pdf + "|" + docx), "drive chosen 2")
        studio.click("Add files", "Button")
        removes = lambda: studio.ask("controls Remove").count('Button "Remove"')
        self.assertTrue(eventually(lambda: removes() == 2), studio.ask("controls"))
        studio.click("Research this", "Button")
        return studio

    def test_notes_reach_the_agent(self):
        studio = self.research_notes("Why do we dream?")
        try:
            self.assertTrue(eventually(lambda: studio.shown("1. Sleep replays memories", "Button"), tries=400),
                            studio.ask("controls"))
            # The notes kept in the package under their own names, the extensions lower-cased.
            notes = settled(lambda: self.document().get("research", {}),
                            lambda research: research.get("sources"))["brief"]["notes"]
            self.assertEqual([n["name"] for n in notes], ["Sleep Study.PDF", "Diary.docx"])
            self.assertEqual([os.path.splitext(n["file"])[1] for n in notes], [".pdf", ".docx"])
            for note in notes:
                self.assertTrue(note["file"].startswith("notes/"), note)
                self.assertTrue(os.path.isfile(os.path.join(self.package, note["file"])), note)
            # The prompt the agent got is the request's, word for word.
            prompts = [json.loads(line) for line in lines_written(self.prompts)]
            research = [p for p in prompts if "Research this for the episode" in p]
            self.assertEqual(len(research), 1, prompts)
            self.assertIn(NOTES_PROMPT, research[0])
            # read_note gave the agent each file's text, in its pages' and paragraphs' order (the
            # agent logs its answers as it ends, a moment after the board is set).
            lines = settled(lambda: lines_written(self.answers), lambda lines: lines)
            self.assertTrue(lines, "the agent logged nothing")
            answers = json.loads(lines[-1])
            self.assertIn("1. Sleep Study.PDF; 2. Diary.docx", answers[0])
            self.assertRegex(answers[1], r"Dreams replay memories\s+REM sleep comes in cycles")
            self.assertRegex(answers[2], r"I dreamt of trains\s+The station was empty")
        finally:
            studio.close()

    def test_an_agent_that_sets_no_board(self):
        studio = self.research_notes("Why do we dream? NOSET")
        try:
            # The turn ends without research: the form stays with its problem sentence.
            self.assertTrue(eventually(lambda: studio.shown("Send", "Button"), tries=400), "the turn never ended")
            self.assertTrue(self.shows("Your agent stopped answering", "then try again"), self.last)
            self.assertTrue(studio.shown("Research this", "Button"), studio.ask("controls"))
            self.assertFalse(studio.shown("1. Sleep replays memories", "Button"))
            self.shot("research-agent-stopped-light-1512x982")
        finally:
            studio.close()

    def test_screens_light_and_small(self):
        for appearance, size in [("light", "1512x982"), ("light", "1180x700"), ("dark", "1180x700")]:
            studio = self.open(appearance, size)
            try:
                self.shot(f"research-form-{appearance}-{size}")
                self.assertEqual(driven.nothing_laid_over(studio), [], f"{appearance} {size}")
                # Every choice stands whole, clear of the Producer panel's edge (not cut off there).
                panel = next(box for role, name, box in driven.frames(studio, "Producer") if (role, name) == ("Group", "Producer"))
                deep = [box for role, name, box in driven.frames(studio, "Deep, with citations") if role == "Text"]
                self.assertTrue(deep and deep[0][2] < panel[0] - 8, (deep, panel))
            finally:
                studio.close()
                time.sleep(1)


class OnDevice(ResearchTab):
    brain = "builtIn"

    def test_the_form_sends_to_the_settings(self):
        studio = self.open("light", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.shown("Choose in Settings", "Button")), studio.ask("controls"))
            self.assertFalse(studio.shown("Research this", "Button"))
            self.shot("research-on-device-light-1512x982")
            self.assertEqual(studio.ask("press Choose in Settings"), "drive pressed Choose in Settings")
            self.assertTrue(eventually(lambda: not studio.shown("Topic")), "the settings page never showed")
        finally:
            studio.close()

    test_the_request_the_board_and_its_cards = None
    test_notes_reach_the_agent = None
    test_an_agent_that_sets_no_board = None
    test_screens_light_and_small = None


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
