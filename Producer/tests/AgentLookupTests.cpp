// Finding the agent programs with fake shells and fake programs.
#include "Producer/AgentLookup.hpp"
#include "ProducerTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Producer;
using namespace Producer::test;
using namespace std::chrono_literals;

namespace {

class AgentLookupTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Both limits are short, so the cases that hang on purpose end quickly.
  AgentLookup::Limits quick{400ms, 400ms};

  QString folder(const QString& name) {
    QDir(dir.path()).mkpath(name);
    return dir.filePath(name);
  }
};

struct ShellCase {
  const char* what;
  QByteArray body;  // what the fake login shell does with the command it is given as $3
  QString path;     // the PATH expected afterwards
};

TEST_F(AgentLookupTest, TakesThePathBetweenTheLoginShellsMarkers) {
  Environment own = baseEnvironment();
  own.insert("PATH", "/own/bin:/usr/bin:/bin");
  own.insert("LOGIN_PATH", "/login/bin:/usr/bin");
  // Each body decides what surrounds the printed value and how the shell ends. The first case
  // shows that text outside the markers is ignored. The others must fall back to the caller's own
  // PATH: an empty value, a missing end marker, a non-zero exit after a good value, and a sleep of
  // 5 s against a limit of 400 ms.
  const ShellCase cases[] = {
      {"greeting around the value", "echo 'Welcome back'\nPATH=$LOGIN_PATH /bin/sh -c \"$3\"\necho 'bye'\n",
       "/login/bin:/usr/bin"},
      {"nothing between the markers", "printf '__corvane_path____corvane_path__'\n", "/own/bin:/usr/bin:/bin"},
      {"one marker only", "printf '__corvane_path__/x'\n", "/own/bin:/usr/bin:/bin"},
      {"failing profile", "PATH=$LOGIN_PATH /bin/sh -c \"$3\"\nexit 1\n", "/own/bin:/usr/bin:/bin"},
      {"slow profile", "sleep 5\nPATH=$LOGIN_PATH /bin/sh -c \"$3\"\n", "/own/bin:/usr/bin:/bin"},
  };
  for (const auto& c : cases) {
    // The fake shell insists on being called with -l and -c and exits with 9 otherwise, so a wrong
    // call shows up as a fallback to the own PATH.
    QString shell = script(dir.filePath("shell"), "#!/bin/sh\n[ \"$1\" = -l ] && [ \"$2\" = -c ] || exit 9\n" + c.body);
    Environment result = await(AgentLookup::environment(own, shell, quick));
    EXPECT_EQ(result.value("PATH"), c.path) << c.what;
  }
  // A shell that does not exist must not fail the lookup either.
  EXPECT_EQ(await(AgentLookup::environment(own, dir.filePath("no-shell"), quick)).value("PATH"), own.value("PATH"));
}

TEST_F(AgentLookupTest, DropsTheMarksOfASurroundingClaudeCodeSession) {
  Environment own = baseEnvironment();
  own.insert("CLAUDECODE", "1");
  own.insert("CLAUDE_CODE_ENTRYPOINT", "cli");
  own.insert("CLAUDE_CONFIG_DIR", "/keep");
  // This name and the lower-case one below are near misses: they show that names are compared
  // exactly and in their case, not by a loose prefix.
  own.insert("CLAUDECODEX", "keep");
  own.insert("claude_code_lower", "keep");
  // /bin/false fails without output, so the result is the given environment minus the dropped
  // names.
  Environment result = await(AgentLookup::environment(own, "/bin/false", quick));
  EXPECT_FALSE(result.contains("CLAUDECODE"));
  EXPECT_FALSE(result.contains("CLAUDE_CODE_ENTRYPOINT"));
  for (const char* kept : {"CLAUDE_CONFIG_DIR", "CLAUDECODEX", "claude_code_lower", "PATH", "LC_ALL"})
    EXPECT_TRUE(result.contains(kept)) << kept;
}

TEST_F(AgentLookupTest, TheLoginShellIsAnAbsolutePath) { EXPECT_TRUE(AgentLookup::loginShell().startsWith(u'/')); }

TEST_F(AgentLookupTest, FindsTheFirstExecutableProgramOnAbsolutePathFolders) {
  QString early = folder("early"), late = folder("late"), relative = folder("relative");
  QString log = dir.filePath("args.log");
  // Each program logs its own path and arguments, which later proves which candidates were run and
  // how.
  QByteArray body = "#!/bin/sh\necho \"$0 $*\" >> " + log.toUtf8() + "\n";
  script(early + "/claude", body, false);  // not executable
  QDir(early).mkpath("codex");             // a folder, not a program
  script(relative + "/claude", body);      // reachable only by a relative entry
  QString claude = script(late + "/claude", body);
  QString codex = script(late + "/codex", body + "exit 1\n");

  Environment environment = baseEnvironment();
  // The empty entries and the relative one must be skipped, and so must the early folder, where
  // claude is not executable and codex is a folder.
  environment.insert("PATH", "::" + early + "::relative:" + late + ":");
  // With this working directory the relative entry would lead to a real program, so skipping it is
  // a choice that the test can see.
  QDir::setCurrent(dir.path());
  EXPECT_EQ(await(AgentLookup::find(AgentLookup::Kind::claudeCode, environment, quick)),
            (AgentLookup::Found{claude, true}));
  // The fake codex exits with 1: it is found all the same, just not signed in.
  EXPECT_EQ(await(AgentLookup::find(AgentLookup::Kind::codex, environment, quick)), (AgentLookup::Found{codex, false}));
  // Exactly two lines: no skipped candidate was started.
  EXPECT_EQ(readAll(log), (claude + " auth status --json\n" + codex + " login status\n").toUtf8());

  environment.insert("PATH", early);
  EXPECT_EQ(await(AgentLookup::find(AgentLookup::Kind::claudeCode, environment, quick)), std::nullopt);
  environment.remove("PATH");
  EXPECT_EQ(await(AgentLookup::find(AgentLookup::Kind::codex, environment, quick)), std::nullopt);
}

TEST_F(AgentLookupTest, ASignInCheckThatHangsIsKilledAtItsLimit) {
  QString bin = folder("bin");
  QString pids = dir.filePath("pid"), child = dir.filePath("child");
  // The script records its own process id and that of a background child, then waits for the child
  // far beyond the limit.
  script(bin + "/claude",
         "#!/bin/sh\necho $$ > " + pids.toUtf8() + "\n/bin/sleep 60 &\necho $! > " + child.toUtf8() + "\nwait\n");
  Environment environment = baseEnvironment();
  environment.insert("PATH", bin);
  auto found = await(AgentLookup::find(AgentLookup::Kind::claudeCode, environment, quick));
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(found->signedIn);
  // The program itself must be gone by the time find returns; its child is given a moment.
  EXPECT_FALSE(alive(pids));
  // What it started dies with it.
  EXPECT_TRUE(eventually([&] { return !alive(child); }));
}

// Pins the order of allKinds as well as the names.
TEST(AgentLookupKinds, NameTheirPrograms) {
  EXPECT_EQ(AgentLookup::rawValue(AgentLookup::allKinds[0]), "claude");
  EXPECT_EQ(AgentLookup::rawValue(AgentLookup::allKinds[1]), "codex");
}

}  // namespace
