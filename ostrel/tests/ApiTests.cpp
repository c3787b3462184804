// Turns on a fake chat-completions service, driven through the real engine program.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

class ApiCase : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ApiCase, Passes) {
  std::string command = "cd '" OSTREL_TEST_DATA "/e2e' && timeout 120 python3 api_cases.py '" OSTREL_BIN "' " +
                        std::string(GetParam()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> chunk{};
  while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
  EXPECT_EQ(::pclose(pipe), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Api, ApiCase,
                         ::testing::Values("tool_call_deltas_merge", "retries_honour_retry_after", "stop_ends_a_wait",
                                           "redirects_are_not_followed", "stream_breaks_and_models",
                                           "old_tool_results_make_room"));
