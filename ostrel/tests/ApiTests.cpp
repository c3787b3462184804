// Turns on a fake chat-completions service, driven through the real engine program.
#include "E2eCase.hpp"

#include <gtest/gtest.h>

namespace {

class ApiCase : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ApiCase, Passes) {
  auto [status, output] = ostrel::testing::runE2eCase("timeout 120 python3 api_cases.py", GetParam());
  EXPECT_EQ(status, 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Api, ApiCase,
                         ::testing::Values("tool_call_deltas_merge", "retries_honour_retry_after", "stop_ends_a_wait",
                                           "redirects_are_not_followed", "stream_breaks_and_models",
                                           "old_tool_results_make_room"));
