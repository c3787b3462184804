/*
 * Checks how a session is kept as one JSON object per line, from the exact bytes written to what
 * reading accepts, how a whole file folds into one state, and how past turns become text for the
 * next agent. The turn from sampleTurn() is shared by the encoding, read-back and fold tests.
 * Expected lines are compared as raw strings, so a change in member order or spacing fails them.
 * The append test works on disk, in a directory it gets from tempDir() and removes at its end.
 */
#include "record/Handover.hpp"
#include "record/Record.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ostrel::record;
namespace fs = std::filesystem;

namespace {

Turn sampleTurn() {
  Turn turn;
  turn.n = 3;
  turn.asked = "fix it";
  turn.provider = "codex";
  turn.model = "gpt";
  turn.text = "done";
  // The third member is the failed flag and the fourth the denied flag. One tool has a helper and
  // the other has none, so a single turn covers both written forms.
  turn.tools = {ToolUse{"read", "{\"path\":\"a\"}", false, false, std::nullopt},
                ToolUse{"helper", "{\"task\":\"t\"}", true, false, HelperUse{"codex/gpt", "report"}}};
  turn.limit = Limit{std::nullopt, "at limit"};
  turn.usage = Usage{10, 5, 2};
  turn.continues = true;
  turn.started = 1700000000;
  turn.seconds = 7;
  return turn;
}

// The name is built from the process id and this function's address, so it is the same throughout
// one process: a second call would empty the directory the first one returned.
fs::path tempDir() {
  auto dir = fs::temp_directory_path() / ("ostrel-record-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(reinterpret_cast<std::uintptr_t>(&tempDir)));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

// Upper-case hex digits pass, and the file name keeps the id's case. The third id is one digit
// short. The fourth has the right 36 characters, but its first dash sits one place too far along,
// so a check of length alone would let it through.
TEST(RecordFile, ChecksTheSessionId) {
  struct Case {
    std::string id;
    bool ok;
  };
  for (auto [id, ok] :
       {Case{"abc", false}, Case{"0A1B2C3D-0000-4000-8000-ABCDEFABCDEF", true},
        Case{"0a1b2c3d-0000-4000-8000-abcdefabcde", false}, Case{"0a1b2c3d0-000-4000-8000-abcdefabcdef", false}}) {
    auto path = Record::file("/data", id);
    EXPECT_EQ(path.has_value(), ok) << id;
    if (ok) {
      EXPECT_EQ(*path, fs::path("/data/sessions") / (id + ".jsonl"));
    }
  }
  EXPECT_EQ(Record::file("/data", "abc").error().text(), "\"abc\" is not a session");
}

TEST(RecordLines, AreWrittenInTheirFixedOrder) {
  Head head{"id-1", "/w", {"claude-code/opus", "codex"}, {}, false, true, std::nullopt, 5};
  // The absent instructions leave no member at all, while the empty helpers list is still written
  // as [].
  EXPECT_EQ(
      encode(head).value(),
      R"({"type":"session","id":"id-1","folder":"/w","chain":["claude-code/opus","codex"],"helpers":[],"confirm":false,"network":true,"created":5})");
  Turn bare;
  bare.n = 1;
  bare.asked = "a";
  bare.provider = "p";
  bare.model = "default";
  // A turn without limit or usage omits both members, but its empty text, empty tools, false flags
  // and zero times are all written out.
  EXPECT_EQ(
      encode(bare).value(),
      R"({"type":"turn","n":1,"asked":"a","provider":"p","model":"default","text":"","tools":[],"failed":false,"stopped":false,"continues":false,"started":0,"seconds":0})");
  EXPECT_EQ(
      encode(sampleTurn()).value(),
      R"({"type":"turn","n":3,"asked":"fix it","provider":"codex","model":"gpt","text":"done","tools":[{"name":"read","input":"{\"path\":\"a\"}","failed":false,"denied":false},{"name":"helper","input":"{\"task\":\"t\"}","failed":true,"denied":false,"helper":{"model":"codex/gpt","report":"report"}}],"failed":false,"stopped":false,"limit":{"message":"at limit"},"usage":{"input":10,"output":5,"cached":2},"continues":true,"started":1700000000,"seconds":7})");
  EXPECT_EQ(encode(NativeLine{"codex", "t-1", 3}).value(),
            R"({"type":"native","provider":"codex","id":"t-1","through":3})");
  EXPECT_EQ(encode(AtLine{2}).value(), R"({"type":"at","index":2})");
  Head bad = head;
  // The byte 0xFF can't occur in UTF-8, so encode() must return an error instead of a line that
  // JSON readers would reject.
  bad.folder = "/w/\xff";
  EXPECT_EQ(encode(bad).error().text(), "path contains invalid UTF-8 characters");
}

TEST(RecordLines, ReadBackToTheSameValue) {
  // Instructions are set here because the exact-form test above leaves them out.
  Head head{"id-1", "/w", {"a"}, {"b/c"}, true, false, std::string("be brief"), 9};
  for (const Line& line : std::vector<Line>{head, sampleTurn(), NativeLine{"codex", "x", 1}, AtLine{4}}) {
    auto decoded = decode(encode(line).value());
    ASSERT_TRUE(decoded) << encode(line).value();
    EXPECT_EQ(*decoded, line);
  }
}

TEST(RecordLines, RefusedLines) {
  // Each line has one thing wrong. The count 4294967296 is 2^32, one more than 32 bits can hold.
  // Members such as tools and failed are also absent from the turn lines, but that alone is no
  // reason to refuse, as the lenient test shows.
  const char* refused[] = {
      R"({"type":"turn","n":-1,"asked":"a","provider":"p","model":"m","text":"","started":0,"seconds":0})",
      R"({"type":"turn","n":4294967296,"asked":"a","provider":"p","model":"m","text":"","started":0,"seconds":0})",
      R"({"type":"Turn","n":1,"asked":"a","provider":"p","model":"m","text":"","started":0,"seconds":0})",
      R"({"type":"turn","n":1,"asked":"a","provider":"p","model":"m","text":""})",
      R"({"type":"turn","n":1.5,"asked":"a","provider":"p","model":"m","text":"","started":0,"seconds":0})",
      R"({"type":"at","index":1,"index":2})",
      R"({"type":"at","index":null})",
      R"({"type":"at","index":1} x)",
      R"({"index":1})",
  };
  for (const char* line : refused) EXPECT_FALSE(decode(line)) << line;
}

// The type may come late in the line, unknown members are passed over, a null usage or resetsAt
// counts as absent, and missing tools and flags fall back to empty and false.
TEST(RecordLines, LenientReading) {
  auto turn = decode(
      R"({"seconds":0,"n":2,"asked":"a","provider":"p","model":"m","text":"t","started":1,"type":"turn","extra":[1],"usage":null,"limit":{"resetsAt":null,"message":"m"}})");
  ASSERT_TRUE(turn);
  const auto& t = std::get<Turn>(*turn);
  EXPECT_TRUE(t.tools.empty());
  EXPECT_FALSE(t.failed || t.stopped || t.continues);
  EXPECT_FALSE(t.usage);
  ASSERT_TRUE(t.limit);
  EXPECT_FALSE(t.limit->resetsAt);
}

TEST(RecordFold, SkipsDamageAndKeepsTheLastOfEach) {
  // Mixes blank lines, both kinds of line ending, a garbage line and a last line cut off in the
  // middle. None of these may stop the fold from reading the good lines around them.
  std::string file = "\n" + encode(Head{"old", "/a", {"x"}, {}, false, false, std::nullopt, 1}).value() + "\r\n" +
                     encode(Head{"new", "/b", {"y"}, {}, false, false, std::nullopt, 2}).value() + "\n  \n" +
                     encode(sampleTurn()).value() + "\ngarbage{\n" + encode(sampleTurn()).value() + "\r\n" +
                     encode(NativeLine{"codex", "n1", 1}).value() + "\n" +
                     encode(NativeLine{"codex", "n2", 3}).value() + "\n" + encode(AtLine{1}).value() + "\n" +
                     encode(AtLine{2}).value() + "\n{\"type\":\"turn\",\"n\":9,\"ask";
  auto folded = fold(file);
  ASSERT_TRUE(folded.head);
  EXPECT_EQ(folded.head->id, "new");
  // The same turn stands in the file twice and counts twice: turns are collected in order and not
  // merged by number, unlike the head, native and index lines, where the later one wins.
  EXPECT_EQ(folded.turns.size(), 2u);
  EXPECT_EQ(folded.native.at("codex"), (Native{"n2", 3}));
  EXPECT_EQ(folded.at, 2u);
}

// The inner block closes its stream so that the cut text is on disk before the next add. That add
// finds no line feed at the end of the file and writes one first, so the fragment stays a damaged
// line of its own, which fold() skips, and the new index 2 is still read.
TEST(RecordAdd, AppendsLinesAndEndsACutLineFirst) {
  auto dir = tempDir();
  auto path = dir / "s.jsonl";
  ASSERT_TRUE(Record::add(path, AtLine{1}));
  { std::ofstream(path, std::ios::app) << "{\"type\":\"at\",\"ind"; }
  ASSERT_TRUE(Record::add(path, AtLine{2}));
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "{\"type\":\"at\",\"index\":1}\n{\"type\":\"at\",\"ind\n{\"type\":\"at\",\"index\":2}\n");
  EXPECT_EQ(fold(all).at, 2u);
  // A missing parent directory is not created; the call fails instead.
  EXPECT_FALSE(Record::add(dir / "missing" / "s.jsonl", AtLine{1}));
  fs::remove_all(dir);
}

TEST(Used, SummarisesToolUses) {
  std::vector<ToolUse> uses{{"read", "{\"p\":1}", false, false, {}},
                            {"edit", "{}", true, false, {}},
                            {"shell", "", true, true, {}},
                            {"helper", "{\"task\":\"t\"}", false, false, HelperUse{"codex", std::string(1000, 'r')}}};
  // The shell use is both failed and denied, and the denial is what gets told. Its empty input
  // leaves two spaces. The 1000-character report is cut to 600 characters and an ellipsis.
  EXPECT_EQ(
      used(uses).value(),
      "read {\"p\":1}; edit {} (failed); shell  (not allowed); helper on codex {\"task\":\"t\"}, which reported: " +
          std::string(600, 'r') + "\xE2\x80\xA6");
  EXPECT_FALSE(used({}));
}

TEST(Handover, BlocksEndingsAndTheLengthBudget) {
  EXPECT_FALSE(handover({}, true));
  Turn first;
  first.n = 1;
  first.asked = "q1";
  first.provider = "claude-code";
  first.model = "opus";
  first.text = "a1";
  first.limit = Limit{{}, "limit"};
  first.failed = true;
  // The copy keeps failed set and then gains stopped, just as the first turn has both failed and a
  // limit. The expected text shows one ending for each: the limit or the stop, with no separate
  // word on the failure. The blank answer is left out as well.
  Turn second = first;
  second.n = 2;
  second.continues = true;
  second.text = " \n ";
  second.limit.reset();
  second.stopped = true;
  second.tools = {{"read", "x", false, false, {}}};
  std::string expected =
      "This conversation is already under way: other agents worked on it before you. What happened so far, oldest "
      "first. Take it as the conversation you are in; the files are as those turns left them.\n\n"
      "## Turn 1, by claude-code/opus\nThe person asked:\nq1\nThe agent answered:\na1\n(It stopped there: its plan was at its limit.)\n"
      "\n## Turn 2, by claude-code/opus\n(The same message, taken up again.)\nThe agent used: read x\n(The person stopped it there.)\n";
  EXPECT_EQ(handover({first, second}, true).value(), expected);
  // The same turn alone shows its question.
  EXPECT_NE(handover({second}, false).value().find("The person asked:\nq1\n"), std::string::npos);
  // The second argument picks the opening: true tells of the whole conversation, false of what
  // happened since the agent's last turn.
  EXPECT_EQ(handover({second}, false).value().rfind("Since your last turn", 0), 0u);

  // Blocks of 3000 bytes: ten of them keep the newest eight.
  std::vector<Turn> turns;
  for (std::uint32_t n = 1; n <= 10; ++n) {
    Turn t;
    t.n = n;
    t.provider = "p";
    t.model = "m";
    std::string head = "## Turn " + std::to_string(n) + ", by p/m\nThe person asked:\n";
    // The heading and the closing line feed are taken off, so each block is exactly 3000 bytes,
    // even for turn 10 with its longer number. Eight blocks make 24000 bytes and fit; a ninth
    // would make 27000.
    t.asked = std::string(3000 - head.size() - 1, 'x');
    turns.push_back(t);
  }
  auto text = handover(turns, true).value();
  EXPECT_NE(text.find("(2 earlier turns are left out for length.)\n\n## Turn 3,"), std::string::npos);
  // One very long answer is cut to 4000 characters and never dropped.
  Turn longOne = first;
  longOne.limit.reset();
  longOne.failed = false;
  longOne.text = std::string(10000, 'y');
  auto single = handover({longOne}, true).value();
  EXPECT_NE(single.find(std::string(4000, 'y') + "\xE2\x80\xA6\n"), std::string::npos);
  EXPECT_EQ(single.find("left out"), std::string::npos);
}
