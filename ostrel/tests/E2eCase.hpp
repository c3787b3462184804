#pragma once
// Runs one case of an end-to-end suite: a Python client in tests/e2e that drives the real engine
// program over its pipes.
#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace ostrel::testing {

// Runs `launch ENGINE name` in the e2e folder (launch is the client, e.g. "python3 serve_cases.py");
// gives its exit status and everything it printed.
inline std::pair<int, std::string> runE2eCase(const std::string& launch, const std::string& name) {
  std::string command = "cd '" OSTREL_TEST_DATA "/e2e' && " + launch + " '" OSTREL_BIN "' " + name + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> chunk{};
  while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
  int status = ::pclose(pipe);
  return {status, output};
}

}  // namespace ostrel::testing
