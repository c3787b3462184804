#include "tools/shell/ShellTool.hpp"

#include "protocol/Error.hpp"
#include "process/Child.hpp"
#include "process/Drain.hpp"
#include "process/Environment.hpp"
#include "tools/Texts.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/files/Paths.hpp"
#include "tools/sandbox/Bubblewrap.hpp"
#include "tools/sandbox/SocketFilter.hpp"
#include "tools/shell/HeadAndTail.hpp"
#include "util/Text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ostrel::shell {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

namespace {

std::string trimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\f' || text.back() == '\v'))
    text.pop_back();
  return text;
}

}  // namespace

ToolOutput run(const sandbox::Policy& policy, sandbox::Sandbox sandbox, const util::Env& env, const StopFlag& stop,
               const nlohmann::json& args, const Settings& settings) {
  auto command = files::text(args, {"command", "cmd", "script"});
  if (!command) return ToolOutput::failure(std::string(msg::shellNeedsCommand));
  std::uint64_t seconds = files::number(args, {"timeout", "timeout_seconds", "seconds"}).value_or(defaultSeconds);
  seconds = std::clamp<std::uint64_t>(seconds, 1, longestSeconds);

  auto cannotStart = [](int e) { return ToolOutput::failure(msg::fill(msg::couldNotStart, {systemText(e)})); };
  std::vector<std::string> line;
  files::Fd filter;
  if (sandbox == sandbox::Sandbox::bubblewrap) {
    sandbox::prepareFolder(policy);
    // Without network no socket may be made at all; a command is not run without that filter.
    if (!policy.network) {
      auto made = sandbox::socketFilter();
      if (!made) return cannotStart(made.error().value());
      filter = files::Fd(*made);
    }
    line = sandbox::bubblewrapCommand(policy, *command, settings.bwrap, filter ? filter.get() : -1);
  } else {
    line = {"/bin/sh", "-c", *command};
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return cannotStart(errno);
  process::Command spawned{line.front(),
                           {line.begin() + 1, line.end()},
                           policy.folder,
                           process::shellEnvironment(env, sandbox == sandbox::Sandbox::bubblewrap)};
  auto child = process::Child::start(
      spawned,
      process::Streams{-1, pipeFds[1], pipeFds[1], filter ? std::vector<int>{filter.get()} : std::vector<int>{}});
  ::close(pipeFds[1]);
  if (!child) {
    ::close(pipeFds[0]);
    return cannotStart(child.error().value());
  }

  process::Drain reader(pipeFds[0], keptBytes, process::Drain::Keep::head);
  auto started = std::chrono::steady_clock::now();
  bool stopped = false, timedOut = false;
  std::optional<int> ended;
  while (!ended) {
    auto polled = child->poll();
    if (!polled) return cannotStart(polled.error().value());  // the reader is abandoned with the tool's answer
    ended = *polled;
    if (ended) break;
    if (stop && stop->load()) {
      stopped = true;
      child->kill();
    } else if (timedOut ||
               std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count() >=
                   static_cast<std::int64_t>(seconds)) {
      timedOut = true;
      child->kill();
    } else if (stopped) {
      child->kill();
    }
    std::this_thread::sleep_for(settings.poll);
  }
  child->kill();  // whatever it left behind in its group
  int status = *ended;
  std::string output = util::lossyUtf8(reader.finish(settings.drain));

  std::string statusLine;
  if (stopped)
    statusLine = std::string(msg::statusStopped);
  else if (timedOut)
    statusLine = msg::fill(msg::statusTimedOut, {std::to_string(seconds)});
  else if (WIFSIGNALED(status))
    statusLine = std::string(msg::statusSignal);
  else
    statusLine = msg::fill(msg::statusExit, {std::to_string(WEXITSTATUS(status))});

  bool failed = stopped || timedOut || WIFSIGNALED(status) || WEXITSTATUS(status) != 0;
  std::string answer = trimEnd(statusLine + "\n" + util::head_and_tail(trimEnd(std::move(output)), answerCharacters));
  return ToolOutput{std::move(answer), failed, false};
}

}  // namespace ostrel::shell
