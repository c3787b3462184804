#pragma once

#include "support/ScriptProcess.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TANDRY_REALTIME_SERVER
#error "TANDRY_REALTIME_SERVER names tests/realtime/realtime_server.py"
#endif

namespace Tandry::Testing {

// The fake server with its own authority in a private folder, driven over its standard input.
class RealtimeServer {
 public:
  explicit RealtimeServer(std::vector<std::string> extra = {}) {
    char folder[] = "/tmp/tandry-realtime-XXXXXX";
    if (!mkdtemp(folder)) {
      problem = "no folder";
      return;
    }
    folder_ = folder;
    // Debian's interpreter, which has python3-websockets.
    std::vector<std::string> args{"/usr/bin/python3", TANDRY_REALTIME_SERVER, "--dir", folder_};
    args.insert(args.end(), extra.begin(), extra.end());
    ScriptProcess process;
    problem = startScript(args, process);
    child_ = process.child;
    to_ = process.to;
    from_ = process.from;
    if (!problem.empty()) return;
    char* line = nullptr;
    size_t size = 0;
    if (getline(&line, &size, from_) > 0 && std::string(line).rfind("READY ", 0) == 0)
      port = std::atoi(line + 6);
    else
      problem = "the fake realtime server did not start (python3-websockets and openssl are needed)";
    std::free(line);
  }
  ~RealtimeServer() {
    if (to_) std::fclose(to_);
    if (child_ > 0) {
      int status = 0;
      for (int i = 0; i < 200 && waitpid(child_, &status, WNOHANG) == 0; ++i) usleep(10000);
      if (waitpid(child_, &status, WNOHANG) == 0) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
      }
    }
    if (from_) std::fclose(from_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  nlohmann::json command(const nlohmann::json& request) {
    std::string line = request.dump() + "\n";
    std::fputs(line.c_str(), to_);
    std::fflush(to_);
    char* reply = nullptr;
    size_t size = 0;
    nlohmann::json answer;
    if (getline(&reply, &size, from_) > 0) answer = nlohmann::json::parse(reply);
    std::free(reply);
    return answer;
  }
  std::string caFile() const { return folder_ + "/ca.pem"; }

  std::string problem;
  int port = 0;

 private:
  std::string folder_;
  pid_t child_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};


}  // namespace Tandry::Testing
