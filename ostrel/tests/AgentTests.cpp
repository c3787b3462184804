// Turns on fake Claude Code and Codex programs, driven through the real engine program.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

class AgentCase : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(AgentCase, Passes) {
  std::string command = "cd '" OSTREL_TEST_DATA "/e2e' && timeout 120 python3 agent_cases.py '" OSTREL_BIN "' " +
                        std::string(GetParam()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> chunk{};
  while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
  EXPECT_EQ(::pclose(pipe), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Agents, AgentCase,
                         ::testing::Values("claude_studio_tool", "approval_is_asked_and_refused", "limit_switches_to_codex", "codex_thread_and_limit",
                                           "helpers_report", "lost_conversation_starts_again", "stop_kills_the_group",
                                           "close_during_a_turn_leaves_no_orphan"));
