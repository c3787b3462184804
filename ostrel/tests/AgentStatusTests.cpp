/*
 * Checks how the two command-line agents are judged and run, without the real programs. A
 * temporary folder gets a shell script named `claude` or `codex`, and an environment whose
 * OSTREL_CLI_PATH points there makes the provider run that script. The status tests compare the
 * verdict and the ready flag as one text. The remaining tests cover TOML escaping, reading a child
 * line by line, killing a process group and running a program under a time limit.
 */
#include "providers/claude_code/ClaudeCode.hpp"
#include "providers/codex/Codex.hpp"
#include "process/PrintedBy.hpp"
#include "process/Running.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ostrel::providers;
namespace fs = std::filesystem;

namespace {

// A folder of small shell programs standing in for the agent programs.
struct Programs {
  fs::path dir;
  Programs() {
    ::signal(SIGPIPE, SIG_IGN);
    // The process id keeps test programs that run side by side apart. Within one test the path is
    // the same each time, so two Programs must not be alive together: the second would wipe the
    // first one's scripts.
    dir = fs::temp_directory_path() / ("ostrel-programs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Programs() { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& body) {
    auto path = dir / name;
    // The stream is a temporary, so the file is closed at the end of this statement. That matters
    // because Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
  }
  // HOME points into the folder too, so a lookup under the home directory does not find the files
  // of whoever runs the tests.
  ostrel::util::Env env() const { return {{"OSTREL_CLI_PATH", dir.string()}, {"HOME", dir.string()}}; }
};

// Joins both parts of the verdict, so "Claude plan (ready)" checks the text and the flag at once,
// and an expected text without the suffix also asserts that the provider is not ready.
std::string detail(const ProviderStatus& status) {
  return status.detail.value_or("") + (status.ready ? " (ready)" : "");
}

}  // namespace

TEST(ClaudeCodeStatus, VersionsAndSignIn) {
  struct Case {
    std::string version;
    std::string auth;
    std::string expected;
  };
  // The limit is tried from both sides: 2.1.299 is refused and 2.1.300 accepted. 1.9.999 shows
  // that a large last number does not make up for a smaller first one. An answer of `{}` counts as
  // signed out, while one that is not JSON gives its own message.
  std::vector<Case> cases{
      {"2.1.299 (Claude Code)", "{\"loggedIn\":true}",
       "Claude Code 2.1.299 is too old: ostrel needs 2.1.300 or later (`claude update`)."},
      {"1.9.999", "{\"loggedIn\":true}",
       "Claude Code 1.9.999 is too old: ostrel needs 2.1.300 or later (`claude update`)."},
      {"2.1.300", "{\"loggedIn\":true,\"authMethod\":\"claude.ai\"}", "Claude plan (ready)"},
      {"2.2.0", "{\"loggedIn\":true,\"authMethod\":\"console\"}", "Claude Code's own sign-in (ready)"},
      {"3.0.0", "{\"loggedIn\":false}", "Claude Code is not signed in: run `claude` once and sign in."},
      {"3.0.0", "{}", "Claude Code is not signed in: run `claude` once and sign in."},
      {"3.0.0", "signed in", "Claude Code did not say whether it is signed in."},
      {"unknown", "{}", "Claude Code did not say its version."},
  };
  for (const auto& c : cases) {
    Programs programs;
    // The script answers `--version` with the version and any other arguments with the sign-in
    // answer. Both are placed in single quotes, so a case must not contain an apostrophe.
    programs.write("claude",
                   "if [ \"$1\" = --version ]; then echo '" + c.version + "'; else echo '" + c.auth + "'; fi\n");
    EXPECT_EQ(detail(claude_code::ClaudeCode("/x/ostrel", programs.env()).status()), c.expected) << c.version << c.auth;
  }
  // The folder is empty, and a set OSTREL_CLI_PATH replaces the usual folders, so a `claude`
  // installed on the machine is not found.
  Programs none;
  auto status = claude_code::ClaudeCode("/x/ostrel", none.env()).status();
  EXPECT_EQ(detail(status), "Claude Code is not installed on this machine.");
  EXPECT_TRUE(status.subscription);
}

TEST(CodexStatus, VersionsSignInAndModels) {
  struct Case {
    std::string version;
    std::string login;
    std::string expected;
  };
  // The login part is a shell command, not a text, so a case can choose its stream and exit code.
  // The second case shows that standard error is read as well; the last prints ChatGPT but exits
  // with 1, and the exit code decides.
  std::vector<Case> cases{
      {"codex-cli 0.162.9", "echo ok", "Codex 0.162.9 is too old: ostrel needs 0.163.0 or later (`codex update`)."},
      {"codex-cli 0.163.0", "echo 'Logged in using ChatGPT' >&2", "ChatGPT plan (ready)"},
      {"codex-cli 1.0.0", "echo 'Logged in using an API key'", "Codex's own sign-in (ready)"},
      {"codex-cli 1.0.0", "echo ChatGPT; exit 1", "Codex is not signed in: run `codex login` once."},
  };
  for (const auto& c : cases) {
    Programs programs;
    programs.write("codex", "if [ \"$1\" = --version ]; then echo '" + c.version + "'; else " + c.login + "; fi\n");
    EXPECT_EQ(detail(codex::Codex("/x/ostrel", programs.env()).status()), c.expected) << c.version;
  }
  Programs programs;
  // Whatever its arguments, this script prints the same list. Priorities 1 and 5 come out in that
  // order and the entry without a priority last. A missing or blank display name falls back to the
  // slug, while the entry marked `hide` and the slug that begins with a dash are dropped.
  programs.write("codex",
                 "echo '{\"models\":[{\"slug\":\"five\",\"priority\":5,\"visibility\":\"list\"},"
                 "{\"slug\":\"none\",\"display_name\":\" \",\"visibility\":\"list\"},"
                 "{\"slug\":\"one\",\"display_name\":\"One\",\"priority\":1,\"visibility\":\"list\"},"
                 "{\"slug\":\"hidden\",\"priority\":0,\"visibility\":\"hide\"},"
                 "{\"slug\":\"-bad\",\"visibility\":\"list\"}]}'\n");
  codex::Codex provider("/x/ostrel", programs.env());
  auto models = provider.models();
  EXPECT_EQ(models, (std::vector<Model>{model("codex", "one", "One"), model("codex", "five", "five"),
                                        model("codex", "none", "none")}));
  // The list is kept once read.
  fs::remove(programs.dir / "codex");
  // With the script deleted a second run could not list anything, so three models prove that the
  // first answer was reused.
  EXPECT_EQ(provider.models().size(), 3u);
}

TEST(CodexText, ConfigurationStringsEscapeEveryControlCharacter) {
  std::string all;
  for (int c = 0; c < 0x20; ++c) all += static_cast<char>(c);
  all += "\x7f\"\\/\xC3\xA9";
  std::string out = codex::tomlStr(all);
  // The loop variable is unsigned because the two bytes of é lie above 0x7f; as a signed char they
  // would be negative and wrongly count as below 0x20.
  for (unsigned char c : out) EXPECT_FALSE(c < 0x20 || c == 0x7f) << int(c);
  // DEL is escaped like the control characters, and the quote and backslash get a backslash, but
  // the slash and the UTF-8 letter pass unchanged. The final quote belongs to the result, which is
  // a complete TOML string.
  EXPECT_TRUE(out.ends_with("\\u001f\\u007f\\\"\\\\/\xC3\xA9\"")) << out;
  EXPECT_TRUE(out.starts_with("\"\\u0000\\u0001\\u0002")) << out;
  EXPECT_EQ(codex::reason("{\"error\":{\"message\":\"inner\"}}"), "inner");
  EXPECT_EQ(codex::reason("  plain \n"), "plain");
}

TEST(Running, HandsOutLinesAndKeepsTheEndOfStandardError) {
  ::signal(SIGPIPE, SIG_IGN);
  // `cat` sends the input back and ends only when its standard input is closed, so the later
  // output proves that this happened. The lines cover a CRLF ending, a plain one and a last line
  // without an ending.
  ostrel::process::Command command{
      "/bin/sh",
      {"-c", "cat; printf 'a\\r\\nb\\nlast'; head -c 20000 /dev/zero | tr '\\0' x >&2; echo END >&2"},
      std::nullopt,
      {}};
  auto running = ostrel::process::Running::start(command, "in\n").value();
  std::atomic<bool> stop{false};
  std::vector<std::string> lines;
  while (auto line = running->next(stop)) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{"in", "a", "b", "last"}));
  EXPECT_FALSE(running->caught()->open.load());
  auto finished = running->finish();
  EXPECT_TRUE(finished.exited);
  EXPECT_EQ(finished.code, 0);
  // The script writes 20000 letters plus "END" and a line feed, 20004 bytes in all, so the start
  // must be dropped to stay within 16000. The final line feed is gone too.
  EXPECT_LE(finished.stderrText.size(), 16000u);
  EXPECT_TRUE(finished.stderrText.ends_with("xxxEND"));
}

namespace {

// Whether a process of the group still runs. A killed member that was handed to init stays a
// zombie until init reaps it, which some machines' init never does; a zombie runs nothing.
bool groupRuns(pid_t group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    // Many entries of /proc are not processes, and a process can vanish between the listing and
    // the read; both are skipped here.
    if (!std::getline(in, stat)) continue;
    // The second field is the program's name in parentheses, which may itself hold spaces and
    // parentheses, as in `12 (a) b) S 1 12`. Reading from the last `)` keeps the fields after it
    // in place: state, parent, group.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') return true;
  }
  return false;
}

}  // namespace

TEST(Running, AStopKillsTheWholeGroup) {
  ::signal(SIGPIPE, SIG_IGN);
  // The shell has one sleeper in the background and one in the foreground, so killing the shell
  // alone would leave processes behind.
  ostrel::process::Command command{"/bin/sh", {"-c", "sleep 30 & sleep 30"}, std::nullopt, {}};
  auto running = ostrel::process::Running::start(command, "").value();
  // The flag is set before the first read, so next() has to give up without any output from the
  // child, which prints nothing for 30 seconds.
  std::atomic<bool> stop{true};
  EXPECT_FALSE(running->next(stop));
  EXPECT_TRUE(running->killed());
  auto finished = running->finish();
  EXPECT_FALSE(finished.exited);
  // Nothing is left running in the group; the kill reaches every member at once, but the
  // scheduler may run them a moment later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The child leads its own group, so its process id is also the group's number.
  while (groupRuns(running->pid()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(groupRuns(running->pid()));
}

TEST(PrintedBy, TimeLimitAndMergedStandardError) {
  ::signal(SIGPIPE, SIG_IGN);
  using ostrel::process::printedBy;
  // Running out of time gives no value at all, unlike a program that ends with a failure, which
  // gives a pair whose first part is false.
  EXPECT_FALSE(printedBy("/bin/sh", {"-c", "sleep 5"}, {}, std::chrono::milliseconds(100), false));
  EXPECT_EQ(printedBy("/bin/sh", {"-c", "echo err >&2"}, {}, std::chrono::seconds(5), true),
            (std::pair<bool, std::string>{true, "err\n"}));
  // The byte 0xFF is not valid UTF-8, and the output comes back as an empty text. Exit code 3
  // makes the first part false.
  EXPECT_EQ(printedBy("/bin/sh", {"-c", "printf '\\377'; exit 3"}, {}, std::chrono::seconds(5), false),
            (std::pair<bool, std::string>{false, ""}));
  EXPECT_FALSE(printedBy("/nonexistent/program", {}, {}, std::chrono::seconds(5), false));
}
