// Drives the real program over its pipes with a client written in Python.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

std::pair<int, std::string> runCase(const std::string& script, const std::string& name) {
  std::string command = "cd '" OSTREL_TEST_DATA "/e2e' && python3 " + script + " '" OSTREL_BIN "' " + name + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> chunk{};
  while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
  int status = ::pclose(pipe);
  return {status, output};
}

class ServeCase : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(ServeCase, Passes) {
  auto [status, output] = runCase("serve_cases.py", GetParam());
  EXPECT_EQ(status, 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Serve, ServeCase,
                         ::testing::Values("command_line", "framing", "last_line_without_feed", "methods",
                                           "resume_after_restart", "stop_on_end_of_input"));
