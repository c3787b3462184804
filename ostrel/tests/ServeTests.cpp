// Drives the real program over its pipes with a client written in Python.
#include "E2eCase.hpp"

#include <gtest/gtest.h>

namespace {

class ServeCase : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ServeCase, Passes) {
  auto [status, output] = ostrel::testing::runE2eCase("python3 serve_cases.py", GetParam());
  EXPECT_EQ(status, 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Serve, ServeCase,
                         ::testing::Values("command_line", "framing", "last_line_without_feed", "methods",
                                           "resume_after_restart", "stop_on_end_of_input"));
