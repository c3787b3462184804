#pragma once
// fake_hub.py (MODELS_FAKE_HUB, the local stand-in for the Hugging Face hub) on a port of its own,
// serving a folder and noting each file request in a log, ended with the object.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ModelFixtures {

class FakeHub {
 public:
  FakeHub(const std::filesystem::path& folder, const std::filesystem::path& log, std::vector<std::string> options = {}) {
    std::vector<std::string> args{"python3", MODELS_FAKE_HUB, folder.string(), "--log", log.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FILE* from = ::fdopen(out[0], "r");
    if (std::fscanf(from, "%d", &port_) != 1) port_ = 0;  // waits until it listens
    std::fclose(from);
  }
  ~FakeHub() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  FakeHub(const FakeHub&) = delete;
  FakeHub& operator=(const FakeHub&) = delete;
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace ModelFixtures
