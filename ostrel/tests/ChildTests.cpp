#include "process/Child.hpp"
#include "process/Drain.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

namespace {

using ostrel::process::Child;
using ostrel::process::Command;
using ostrel::process::Drain;
using ostrel::process::Streams;

// Runs the shell script and gives what it printed on standard output.
std::string printed(const std::string& script, ostrel::util::Env env) {
  int out[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  auto child = Child::start(Command{"/bin/sh", {"-c", script}, "/", std::move(env)}, Streams{-1, out[1], -1});
  ::close(out[1]);
  EXPECT_TRUE(child.has_value());
  Drain drain(out[0], 4096, Drain::Keep::head);
  if (child) child->wait();
  return drain.finish(std::chrono::seconds(5));
}

}  // namespace

TEST(Child, GetsOnlyItsEnvironmentTheNullDeviceAndAGroupOfItsOwn) {
  // The variables are exactly the command's; standard input is the null device (cat ends at
  // once); the shell is the leader of its own group; the folder is the command's.
  std::string script = "echo \"$ONLY|${HOME-none}\"; cat; echo; cut -d' ' -f5 /proc/$$/stat; echo $$; pwd";
  std::string out = printed(script, {{"ONLY", "here"}});
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 5u) << out;
  EXPECT_EQ(lines[0], "here|none");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], lines[3]);
  EXPECT_EQ(lines[4], "/");
}

TEST(Child, DiesWithTheThreadThatStartedIt) {
  std::optional<Child> child;
  std::thread([&] { child.emplace(Child::start(Command{"/bin/sleep", {"30"}, std::nullopt, {}}).value()); }).join();
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
}

TEST(Child, AProgramThatCannotRunIsRefusedWithItsReason) {
  struct Case {
    Command command;
    int error;
  };
  for (const auto& c : {Case{Command{"/nonexistent/program", {}, std::nullopt, {}}, ENOENT},
                        Case{Command{"/etc", {}, std::nullopt, {}}, EACCES},
                        Case{Command{"/bin/true", {}, "/nonexistent/folder", {}}, ENOENT}}) {
    auto child = Child::start(c.command);
    ASSERT_FALSE(child.has_value()) << c.command.program;
    EXPECT_EQ(child.error().value(), c.error) << c.command.program;
  }
}

TEST(Drain, KeepsTheHeadOrTheTailWithinItsCap) {
  struct Case {
    Drain::Keep keep;
    std::string expected;
  };
  // 30 bytes through a cap of 10: the first 10, or past the cap the last 5 (cut at a character).
  std::string text =
      "0123456789abcdefghij\xC3\xA9"
      "klmnopq";
  for (const auto& c : {Case{Drain::Keep::head, "0123456789"}, Case{Drain::Keep::tail, "mnopq"}}) {
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    Drain drain(p[0], 10, c.keep);
    ASSERT_EQ(::write(p[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(p[1]);
    EXPECT_EQ(drain.finish(std::chrono::seconds(5)), c.expected);
  }
}
