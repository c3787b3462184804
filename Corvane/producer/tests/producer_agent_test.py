#!/usr/bin/env python3
"""The Producer panel of the studio as built on Claude Code through the real agent engine: the
engine ($OSTREL_BIN) runs a fake `claude` from $OSTREL_CLI_PATH that calls studio tools through
the engine's bridge. The status card reads ready for Claude Code and leads to Settings, as the
gear does; a message typed and sent gets its reply streamed in; the agent's rename lands in
episode.json as one undo step that the change card's Undo takes back; a reply is shown as written,
its asterisks kept. What the thread shows is read by OCR of the panel (tesseract).

  under-xvfb.sh dbus-run-session -- python3 producer_agent_test.py CORVANE MAKE_EPISODE OSTREL STUDIO_AGENT MCP
"""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_window import PanelWindow  # noqa: E402
from driven import eventually  # noqa: E402

STUDIO, MAKE_EPISODE, OSTREL, AGENT, MCP = sys.argv[1:6]
READY = "Producer is ready, Claude Code \u00b7 on this computer"


class ProducerOnClaudeCode(PanelWindow):
    STUDIO, MAKE_EPISODE = STUDIO, MAKE_EPISODE

    def brain_settings(self):
        return "producer.brain=claudeCode\n"

    def setUp(self):
        super().setUp()
        self.use_fake_claude(AGENT, MCP, OSTREL, FAKE_LOG=os.path.join(self.folder, "agent.log"))

    def undo_step(self, studio):
        return studio.status().split(" undo=")[1].split(" ")[0]

    def test_a_turn_through_the_engine_renames_and_is_taken_back(self):
        studio = self.open("light", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.shown(READY, "Button"), tries=200), studio.ask("controls Producer"))
            before, step = self.episode_file(), self.undo_step(studio)

            self.send(studio, "Hello from the kitchen")
            self.assertTrue(self.reads(studio, "Hello from the kitchen", "Answer:"), self.last)
            self.assertTrue(eventually(lambda: studio.shown("Send", "Button"), tries=200), "the turn never ended")

            # The agent renames the episode through the engine's bridge: one undo step, on a card.
            self.send(studio, "RENAME it for the night")
            self.assertTrue(eventually(lambda: self.title() == "Night trains", tries=300), self.title())
            self.assertTrue(eventually(lambda: self.undo_step(studio) == "rename"), studio.status())
            self.assertTrue(self.reads(studio, "Renamed it"), self.last)
            self.assertTrue(eventually(lambda: studio.shown("Undo", "Button")), "the change has no Undo")
            self.shot("producer-agent-change-light-1512x982")
            studio.click("Undo", "Button")
            self.assertTrue(eventually(lambda: self.episode_file() == before), self.title())
            self.assertEqual(self.undo_step(studio), step)
            self.assertTrue(eventually(lambda: not studio.shown("Undo", "Button")), "the card still offers Undo")
        finally:
            studio.close()

    def test_a_reply_shows_its_asterisks(self):
        studio = self.open("dark", "1512x982")
        try:
            self.assertTrue(eventually(lambda: studio.shown(READY, "Button"), tries=200), "not ready")
            self.send(studio, "BOLD please")
            # Drawn as markdown the words would stand without their asterisks.
            self.assertTrue(self.reads(studio, "bold", pattern=r"\*\s*bold\s*\*"), self.last)
            self.shot("producer-agent-asterisks-dark-1512x982")
        finally:
            studio.close()

    def test_the_status_card_and_the_gear_lead_to_settings(self):
        for control in (READY, "Settings"):
            studio = self.open("light", "1512x982")
            try:
                self.assertTrue(eventually(lambda: studio.shown(READY, "Button"), tries=200), "not ready")
                self.assertFalse(studio.shown("Built-in model", "Button"))
                studio.click(control, "Button")
                self.assertTrue(eventually(lambda: studio.shown("Built-in model", "Button")), control)
                time.sleep(0.3)
            finally:
                studio.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
