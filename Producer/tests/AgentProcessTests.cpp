// Running agent programs: a small line format stands in for the drivers' readers.
#include "Producer/AgentProcess.hpp"
#include "ProducerTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Producer;
using namespace Producer::test;
using namespace std::chrono_literals;

namespace {

// "say X" is text, "tool X" a tool, "done" the finishing line, "done-with X" finishes with X read
// as a failure; anything else gives nothing.
QList<AgentEvent> readLine(QByteArrayView line) {
  QString text = QString::fromUtf8(line);
  if (text.startsWith("say ")) return {AgentEvent::textPart(text.mid(4))};
  if (text.startsWith("tool ")) return {AgentEvent::tool(text.mid(5))};
  // The extra event after finished shows that the rest of the same line is still delivered, while
  // later lines are not.
  if (text == "done") return {AgentEvent::finished(), AgentEvent::textPart("after finishing, same line")};
  if (text.startsWith("done-with ")) return {AgentEvent::finished(AgentFailure::reading(text.mid(10)))};
  return {};
}

class AgentProcessTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Short times keep the tests quick; a test that needs the program to run on undisturbed passes
  // its own Timing.
  AgentProcess::Timing quick{300ms, 300ms};

  std::unique_ptr<AgentProcess> run(const QByteArray& body, QString input = {}) { return run(body, input, quick); }
  std::unique_ptr<AgentProcess> run(const QByteArray& body, QString input, AgentProcess::Timing timing) {
    // Each run overwrites the same script file, so a test should not start a second program while
    // the first may still be reading it.
    QString program = script(dir.filePath("agent"), "#!/bin/sh\n" + body);
    AgentProcess::Launch launch{program, {"--print"}, dir.path(), baseEnvironment(), std::move(input), readLine};
    return std::make_unique<AgentProcess>(std::move(launch), timing);
  }
  QString pid() const { return dir.filePath("pid"); }
  // The shell writes its own process id. A later exec keeps that id, so the file then names the
  // program that replaced the shell.
  QByteArray savePid() const { return "echo $$ > " + pid().toUtf8() + "\n"; }
};

struct OutputCase {
  const char* what;
  QByteArray body;
  QList<AgentEvent> events;
};

TEST_F(AgentProcessTest, TurnsOutputLinesIntoEventsInOrder) {
  // The sleep in the first case parts one line over two reads, so the reader must join "say hel"
  // and "lo". Where no finishing line comes, the end of the program supplies the finished event:
  // without failure on exit 0, even with text on standard error, and with the failure read from
  // standard error on exit 1 or 2.
  const OutputCase cases[] = {
      {"split over two reads",
       "printf 'say hel'\nsleep 0.2\nprintf 'lo\\ndone\\n'\n",
       {AgentEvent::textPart("hello"), AgentEvent::finished(), AgentEvent::textPart("after finishing, same line")}},
      {"two lines in one read, empty lines between",
       "printf 'say a\\n\\n\\ntool mark\\n'\nprintf 'done-with quota exceeded\\n'\n",
       {AgentEvent::textPart("a"), AgentEvent::tool("mark"), AgentEvent::finished(AgentFailure::limit())}},
      {"last line without a newline",
       "printf 'say one\\nsay two'\n",
       {AgentEvent::textPart("one"), AgentEvent::textPart("two"), AgentEvent::finished()}},
      {"unreadable lines skipped",
       "printf '{oops\\nsay ok\\n'\n",
       {AgentEvent::textPart("ok"), AgentEvent::finished()}},
      {"sign-in hint on standard error",
       "echo 'say partial'\necho 'Not logged in · Please run /login' >&2\nexit 1\n",
       {AgentEvent::textPart("partial"), AgentEvent::finished(AgentFailure::signedOut())}},
      {"other failure in its own words",
       "echo '  the model is overloaded  ' >&2\nexit 2\n",
       {AgentEvent::finished(AgentFailure::other("the model is overloaded"))}},
      {"standard error of a successful run ignored", "echo 'rate limit warning' >&2\n", {AgentEvent::finished()}},
  };
  // The temporary process lives to the end of the full expression, so it is still there while
  // collect drains its stream.
  for (const auto& c : cases) EXPECT_EQ(collect(run(c.body)->events()), c.events) << c.what;
}

TEST_F(AgentProcessTest, ThePromptArrivesOnStandardInput) {
  // The prompt carries a character of several bytes, which must come back unharmed from its way
  // through both pipes.
  auto process =
      run("read line\necho \"say got $line\"\n", QString::fromUtf8("Schnitt bei 12:40 \xE2\x80\x94 bitte\n"));
  QList<AgentEvent> events = collect(process->events());
  // front() needs a non-empty list, so the test stops here if nothing came.
  ASSERT_FALSE(events.isEmpty());
  EXPECT_EQ(events.front(), AgentEvent::textPart(QString::fromUtf8("got Schnitt bei 12:40 \xE2\x80\x94 bitte")));
}

TEST_F(AgentProcessTest, KeepsOnlyTheEndOfALongStandardError) {
  // 200 KB of noise, then the telling words: the kept tail still holds them, within the cap.
  auto process = run("head -c 200000 /dev/zero | tr '\\0' 'x' >&2\necho ' usage limit reached' >&2\nexit 1\n");
  // The noise is nothing but x, so this failure can only have been read from the last words.
  EXPECT_EQ(collect(process->events()), QList<AgentEvent>{AgentEvent::finished(AgentFailure::limit())});
}

TEST_F(AgentProcessTest, OutputAfterTheFinishingLineIsDrainedUnread) {
  QString marker = dir.filePath("wrote-all");
  // Two million bytes are more than a pipe holds by default, so the script gets to its touch only
  // if someone keeps reading. The default Timing replaces the quick one, whose 300 ms might cut
  // the writing short.
  auto process = run(
      "echo done\nhead -c 2000000 /dev/zero | tr '\\0' 'y'\necho\necho 'say too late'\ntouch " + marker.toUtf8() + "\n",
      {}, AgentProcess::Timing{});
  AgentStream events = process->events();
  EXPECT_EQ(collect(std::move(events)),
            (QList<AgentEvent>{AgentEvent::finished(), AgentEvent::textPart("after finishing, same line")}));
  // The program is never left blocked on a full pipe: it gets to write everything and end.
  EXPECT_TRUE(eventually([&] { return QFile::exists(marker); }));
}

TEST_F(AgentProcessTest, AProgramThatGoesOnAfterItsFinishingLineIsKilledAfterTheGrace) {
  // exec puts sleep in the shell's place, so the saved id is that of the process which has to die.
  auto process = run(savePid() + "echo done\nexec sleep 60\n");
  collect(process->events());
  // The 5 s allowed are far below the sleep of 60 s, so the program cannot pass by ending on its
  // own.
  EXPECT_TRUE(eventually([&] { return !alive(pid()); }, 5s));
}

TEST_F(AgentProcessTest, StopEndsAProgramThatIgnoresTheTerminateSignal) {
  auto process = run(savePid() + "trap '' TERM\necho 'say working'\nwhile :; do sleep 0.05; done\n");
  AgentStream events = process->events();
  // Waiting for the first text makes sure the trap is already set when stop() is called.
  auto first = QCoro::waitFor(events.next());
  EXPECT_EQ(first, AgentEvent::textPart("working"));
  std::thread([&] { process->stop(); }).join();  // from another thread
  // A second stop(), now from this thread, must do no harm.
  process->stop();
  // Being stopped is no failure: the stream ends with a plain finished event.
  EXPECT_EQ(collect(std::move(events)), QList<AgentEvent>{AgentEvent::finished()});
  // Checked without waiting: once the stream has ended, the program is gone.
  EXPECT_FALSE(alive(pid()));
}

TEST_F(AgentProcessTest, DroppingTheStreamStopsTheProgram) {
  auto process = run(savePid() + "echo 'say hi'\nexec sleep 60\n");
  {
    // Only the stream ends with this scope. The process object lives on, so the stop must come
    // from dropping the stream.
    AgentStream events = process->events();
    ASSERT_TRUE(QCoro::waitFor(events.next()).has_value());
  }
  EXPECT_TRUE(eventually([&] { return !alive(pid()); }, 5s));
}

TEST_F(AgentProcessTest, AMissingProgramGivesOnlyMissing) {
  AgentProcess::Launch launch{dir.filePath("nothing-here"), {}, dir.path(), baseEnvironment(), "hi", readLine};
  AgentProcess process(std::move(launch));
  EXPECT_EQ(collect(process.events()), QList<AgentEvent>{AgentEvent::finished(AgentFailure::missing())});

  // A file that exists but may not be executed is reported just like one that is not there.
  QString plain = script(dir.filePath("plain"), "#!/bin/sh\n", false);
  AgentProcess notExecutable(AgentProcess::Launch{plain, {}, dir.path(), baseEnvironment(), "", readLine});
  EXPECT_EQ(collect(notExecutable.events()), QList<AgentEvent>{AgentEvent::finished(AgentFailure::missing())});
}

}  // namespace
