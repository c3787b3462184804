#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <sys/wait.h>

namespace ProbeRun {

// Runs the probe with the given standard input; what it printed (both streams) and its exit status.
inline std::pair<std::string, int> probe(const std::string& arguments, const std::string& input = "") {
  char inputFile[] = "/tmp/tandry-probe-in-XXXXXX";
  int fd = mkstemp(inputFile);
  if (fd < 0) return {"cannot make the input file", -1};
  const bool written = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(fd);
  if (!written) return {"cannot write the input file", -1};
  std::string command = std::string(TANDRY_PROBE) + " " + arguments + " < " + inputFile + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string printed;
  char buffer[4096];
  while (auto read = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, read);
  int status = pclose(pipe);
  std::remove(inputFile);
  return {printed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Points the probes a test runs at a data folder of its own, so that probes of tests run side by
// side never share a debug console; the previous folder comes back when it goes.
struct OwnDataFolder {
  explicit OwnDataFolder(const std::string& data) {
    if (const char* before = getenv("XDG_DATA_HOME")) previous = before;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  ~OwnDataFolder() {
    if (previous) setenv("XDG_DATA_HOME", previous->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  OwnDataFolder(const OwnDataFolder&) = delete;
  OwnDataFolder& operator=(const OwnDataFolder&) = delete;
  std::optional<std::string> previous;
};

// A client document for the project at `url`, written to `path`.
inline void writeClientDocument(const std::string& path, const std::string& url) {
  std::ofstream(path) << nlohmann::json{
      {"schema", 1},
      {"environment", {{"ref", "abc123"}, {"slug", "test"}, {"name", "Test"}, {"production", false}}},
      {"app",
       {{"id", "0B6F4C1E-9A2D-4F3B-8E7A-1C2D3E4F5A6B"},
        {"platform", "macos"},
        {"slug", "corvane"},
        {"macos", {{"bundle", "app.corvane.mac"}, {"team_id", "ABCDE12345"}}}}},
      {"url", url},
      {"publishable_key",
       "td_abc123_c_0123"}}.dump();
}

}  // namespace ProbeRun
