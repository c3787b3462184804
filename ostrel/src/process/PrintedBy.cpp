/*
 * Runs a program to its end while a Drain collects its output, polling the child against a
 * deadline. The Drain has to be reading before the wait begins, or a program that prints more than
 * the pipe holds would block and run into the limit. The text is asked for only after the group is
 * killed.
 */
#include "process/PrintedBy.hpp"

#include "process/Child.hpp"
#include "process/Drain.hpp"
#include "util/Json.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace ostrel::process {

namespace {
// A probe's answer is a few lines; a program that prints more than this is not answering.
constexpr std::size_t printedCap = 4000000;
}  // namespace

std::optional<std::pair<bool, std::string>> printedBy(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args, const util::Env& env,
                                                      std::chrono::milliseconds limit, bool withStderr) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  auto child = Child::start(Command{program, args, std::nullopt, env}, Streams{-1, out[1], withStderr ? out[1] : -1});
  ::close(out[1]);
  if (!child) {
    ::close(out[0]);
    return std::nullopt;
  }
  Drain drain(out[0], printedCap, Drain::Keep::head);
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::optional<int> status;
  while (!status) {
    auto polled = child->poll();
    if (!polled || std::chrono::steady_clock::now() >= deadline) return std::nullopt;  // killed with its group
    status = *polled;
    if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A process left in the group could hold the pipe's write end open, and the Drain would then
  // wait in vain for the end of the output.
  child->kill();  // what it left running in its group
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // With a limit of 5000 ms and an exit seen at 4980, 20 ms are left; the floor makes that 100.
  std::string text = drain.finish(std::max(left, std::chrono::milliseconds(100)));
  bool success = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  return std::make_pair(success, util::validUtf8(text) ? std::move(text) : std::string());
}

}  // namespace ostrel::process
