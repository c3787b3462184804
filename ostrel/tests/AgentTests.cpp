// Turns on fake Claude Code and Codex programs, driven through the real engine program.
#include "E2eCase.hpp"

#include <gtest/gtest.h>

namespace {

class AgentCase : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(AgentCase, Passes) {
  // `timeout` ends a case that hangs after 120 seconds with a status other than 0, so it fails
  // here instead of blocking the suite.
  auto [status, output] = ostrel::testing::runE2eCase("timeout 120 python3 agent_cases.py", GetParam());
  EXPECT_EQ(status, 0) << output;
}

// Each string becomes a test of its own and reaches the Python script as its last argument, after
// the engine's path.
INSTANTIATE_TEST_SUITE_P(Agents, AgentCase,
                         ::testing::Values("claude_studio_tool", "approval_is_asked_and_refused",
                                           "limit_switches_to_codex", "codex_thread_and_limit", "helpers_report",
                                           "lost_conversation_starts_again", "codex_reconnecting_is_not_a_failure",
                                           "script_programs_find_their_interpreter", "stop_kills_the_group",
                                           "close_during_a_turn_leaves_no_orphan"));
