/*
 * Pins down the helpers that the providers share: where agent programs are looked for, how a
 * version is read from their output, which prompt and notes a turn begins with, and which
 * environment the programs get. Most tests are tables of input and exact result. Only the search
 * for an executable touches the disk, in a temporary folder of its own.
 */
#include "providers/Common.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace ostrel::providers;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> texts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.string());
  return out;
}
}  // namespace

TEST(SearchPath, FollowsTheEnvironment) {
  using V = std::vector<std::string>;
  struct Case {
    ostrel::util::Env env;
    V folders;
  };
  // A set OSTREL_CLI_PATH, even an empty one, replaces PATH and the standard folders. Relative and
  // empty entries are dropped, and of a variable given twice the first counts. In the fourth case
  // `/usr/bin/` equals `/usr/bin`, so the folder is listed once, at its first place.
  std::vector<Case> cases{
      {{{"OSTREL_CLI_PATH", ""}, {"PATH", "/usr/bin"}}, V{}},
      {{{"OSTREL_CLI_PATH", "rel:other"}}, V{}},
      {{{"OSTREL_CLI_PATH", "/a::b:/c"}, {"OSTREL_CLI_PATH", "/z"}}, V{"/a", "/c"}},
      {{{"PATH", "bin:/usr/bin:/usr/bin/"}, {"HOME", "/h"}},
       V{"/usr/bin", "/h/.local/bin", "/opt/homebrew/bin", "/usr/local/bin", "/bin"}},
      {{}, V{"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(searchPath(c.env)), c.folders);
}

TEST(Find, TakesTheFirstExecutableFile) {
  fs::path dir = fs::temp_directory_path() / ("ostrel-find-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  for (const char* sub : {"a", "b", "c", "d"}) fs::create_directories(dir / sub);
  { std::ofstream(dir / "a/claude") << "x"; }  // not executable
  fs::create_directories(dir / "b/claude");    // a folder
  { std::ofstream(dir / "d/real") << "#!/bin/sh\n"; }
  ::chmod((dir / "d/real").c_str(), 0755);
  fs::create_symlink(dir / "d/real", dir / "c/claude");
  ostrel::util::Env env{
      {"OSTREL_CLI_PATH", (dir / "a").string() + ":" + (dir / "b").string() + ":" + (dir / "c").string()}};
  // The file in `a` lacks the execute bit and `b/claude` is a folder, so both are passed over. The
  // result is the link's own path, not its target `d/real`.
  EXPECT_EQ(find("claude", env), dir / "c/claude");
  EXPECT_FALSE(find("codex", env));
  fs::remove_all(dir);
}

TEST(Version, ReadsTheFirstFittingRun) {
  using A = std::array<std::uint32_t, 3>;
  struct Case {
    std::string text;
    std::optional<A> version;
  };
  std::vector<Case> cases{{"2.1.14 (Claude Code)", A{2, 1, 14}},
                          {"codex-cli 0.46.0", A{0, 46, 0}},
                          {"v2.1.14", A{2, 1, 14}},
                          {"2.1", std::nullopt},
                          {"1..2.3", std::nullopt},
                          {"10.0.0.1", A{10, 0, 0}},
                          {"4294967296.0.0 then 1.2.3", A{1, 2, 3}},
                          {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(version(c.text), c.version) << c.text;
}

TEST(Opening, BuildsThePromptOfATurn) {
  std::string carry =
      "The agent before you stopped at its plan's limit before it finished answering the person's last message. Go on from where it stopped (the files are as it left them) and answer that message:";
  // With nothing to add, the person's text passes through untouched, trailing white space
  // included.
  EXPECT_EQ(opening("hi  \n", std::nullopt, false), "hi  \n");
  EXPECT_EQ(opening("hi", std::nullopt, true), carry + "\nhi");
  EXPECT_EQ(opening("hi", std::string("CATCH"), false), "CATCH\n\n## Now\nThe person asks:\nhi");
  // When a turn is carried over, its sentence takes the place of "The person asks:" under the same
  // heading.
  EXPECT_EQ(opening("hi", std::string("CATCH"), true), "CATCH\n\n## Now\n" + carry + "\nhi");
}

TEST(WorkingNotes, AddsTrimmedInstructionsOnly) {
  auto plain = workingNotes("/w", false, false, std::string(" \n\t "));
  EXPECT_EQ(plain.rfind("You are working through ostrel, in the folder /w. Read the code", 0), 0u);
  EXPECT_EQ(plain.find("ostrel tools"), std::string::npos);
  EXPECT_NE(plain.find(" When a bounded piece of work"), std::string::npos);
  // Instructions of white space alone add nothing, not even an empty paragraph, so the notes still
  // end with their own full stop.
  EXPECT_EQ(plain.back(), '.');
  auto helper = workingNotes("/w", true, true, std::string("\n\nBe brief.\n\n"));
  EXPECT_NE(helper.find(" Everything you do here goes through the ostrel tools"), std::string::npos);
  EXPECT_NE(helper.find(" You are a helper:"), std::string::npos);
  // The last 11 characters are two line feeds and the nine of "Be brief.": the instructions are
  // trimmed, then set off by one blank line.
  EXPECT_EQ(helper.substr(helper.size() - 11), "\n\nBe brief.");
}

TEST(CliEnv, DropsKeysAndSetsThePath) {
  ostrel::util::Env env{{"PATH", "/x"}, {"ANTHROPIC_API_KEY", "k"}, {"HOME", "/h"}, {"CLAUDECODE", "1"}, {"KEEP", "v"}};
  // PATH is taken out and added again at the end, which is why the checks below look at back().
  ostrel::util::Env expected{
      {"HOME", "/h"}, {"KEEP", "v"}, {"PATH", "/x:/h/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"}};
  EXPECT_EQ(claude_code::cliEnv(env), expected);
  ostrel::util::Env colon{{"OSTREL_CLI_PATH", "/a:b"}};
  // `b` is relative and drops out, and without HOME there is no `.local/bin` entry.
  EXPECT_EQ(claude_code::cliEnv(colon).back(),
            (std::pair<std::string, std::string>{"PATH", "/a:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"}));
  // The programs' own folder first, then the rest of the search path: a program that starts with
  // "#!/usr/bin/env node" finds node.
  ostrel::util::Env scripts{{"OSTREL_CLI_PATH", "/npm/bin"}, {"PATH", "/usr/bin:/npm/bin:/opt/node/bin"}};
  EXPECT_EQ(claude_code::cliEnv(scripts).back().second,
            "/npm/bin:/usr/bin:/opt/node/bin:/opt/homebrew/bin:/usr/local/bin:/bin");
  // The wider list is only for the environment of the programs; the search for the agents
  // themselves stays within OSTREL_CLI_PATH.
  EXPECT_EQ(searchPath(scripts), (std::vector<std::filesystem::path>{"/npm/bin"}));
  ostrel::util::Env badFolder{{"OSTREL_CLI_PATH", "/a"}, {"HOME", "/odd:home"}};
  // A colon separates the entries of PATH, so a folder with one in its name cannot be listed; the
  // whole value is then empty.
  EXPECT_EQ(claude_code::cliEnv(badFolder).back().second, "");
}

TEST(LastLine, TakesTheLastLineThatIsNotBlank) {
  struct Case {
    std::string text;
    std::string last;
  };
  for (const auto& c : std::vector<Case>{{"", ""}, {"one", "one"}, {"one\n  two  \n\n \n", "two"}, {"\n\n", ""}})
    EXPECT_EQ(lastLine(c.text), c.last) << c.text;
}

TEST(JsonMembers, ReadOnlyTextsAndWholeNumbersNotBelowZero) {
  auto value = nlohmann::json::parse(R"({"t":"x","n":3,"neg":-1,"f":1.5,"s":"2"})");
  EXPECT_EQ(textAt(value, "t"), "x");
  EXPECT_EQ(textAt(value, "n"), std::nullopt);
  EXPECT_EQ(textAt(nlohmann::json::array({"t"}), "t"), std::nullopt);
  EXPECT_EQ(count(value, "n"), 3u);
  // A negative number, a fraction, a number in quotes and a missing member all read as 0, so a
  // caller cannot tell them from a real 0.
  for (const char* key : {"neg", "f", "s", "missing"}) EXPECT_EQ(count(value, key), 0u) << key;
}
