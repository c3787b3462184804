// The agent engine program: "serve" for the application, "bridge" for the agent programs it starts.
#include "bridge/Bridge.hpp"
#include "engine/Texts.hpp"
#include "process/Children.hpp"
#include "serve/Server.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* refusal =
    "ostrel is an engine: an application starts it through its SDK. It has no commands of its own.";

void line(int fd, const std::string& text) {
  std::string out = text + "\n";
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t wrote = ::write(fd, out.data() + done, out.size() - done);
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() < 2) {
    line(2, refusal);
    return 2;
  }
  const std::string& command = args[1];
  if (command == "serve") {
    ostrel::serve::serve(0, 1);
    // Agent programs still running belong to turns that did not end in time: end them with us.
    ostrel::process::killAll();
    std::_Exit(0);
  }
  if (command == "bridge") {
    if (args.size() < 3) {
      line(2, "bridge needs the turn's socket");
      return 2;
    }
    auto relayed = ostrel::bridge::bridge(args[2]);
    if (!relayed) {
      line(2, "the turn's tools could not be reached: " + relayed.error().message());
      return 2;
    }
    return 0;
  }
  if (command == "--version") {
    line(1, std::string("ostrel ") + ostrel::texts::version);
    return 0;
  }
  line(2, refusal);
  return 2;
}
