// The research and plan tools on a fixture episode with a research board, notes in its package and
// a plan whose first part has a recording.
#include "StudioToolsFixture.hpp"

#include "Change.hpp"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QStringEncoder>

using namespace Corvane;
using namespace Corvane::testing;

namespace {

using VezuveVor::Finding;

// Later tests lean on small details here. The plan cites only [1], in the first part's note and in
// its point, so only that finding must survive a new board. Finding 2 has both an address and a
// note, finding 3 has a quote of one space, and the point o_none has no text; the reading tests
// show what becomes of each.
VezuveVor::Episode researched() {
  using namespace VezuveVor;
  Episode e = fixtureEpisode();
  Research research{.topic = "Why we dream", .brief = Brief::standard(), .read = 12};
  research.brief.format = Brief::Format::interview;
  research.brief.minutes = 45;
  research.brief.deep = false;
  research.brief.places = {Brief::Place::web, Brief::Place::notes};
  research.brief.guest = "Dr. Ann Lee";
  research.brief.notes = {{"notes/n_emoji.txt", "Emoji.txt"},
                          {"notes/n_paper.pdf", "Paper.pdf"},
                          {"notes/n_wide.txt", "Wide.txt"},
                          {"notes/n_gone.txt", "Gone.txt"},
                          {"notes/n_link.txt", "Link.txt"}};
  research.angle = "Dreams sort memories";
  research.why = "Sleep studies agree.";
  research.sources = {
      {1, "Sleep sorts memory", "Nature", 2021, "Replay during sleep.", Finding::Kind::paper, "https://nature.com/x", ""},
      {2, "My notes on it", "", std::nullopt, "", Finding::Kind::note, "https://a.org", "notes/n_emoji.txt"},
      {3, "A hunch", "Blog", std::nullopt, " ", Finding::Kind::article, "", ""}};
  research.conflicts = {{"How much", "[1] and [3]"}};
  research.questions = {{"Why?", "Nobody knows", false}, {"When?", "", true}};
  e.research = research;
  e.rundown.parts = {
      Part{{"p_open"}, "Cold open", "Hook [1]", {{{"o_one"}, "Dreams are strange", "[1]", true}, {{"o_none"}, "", " ", false}}, ""},
      Part{{"p_close"}, "Close", "", {}, "Thanks for listening.\n  Bye.  \n"},
      Part{{"p_blank"}, "  ", "", {}, ""}};
  // The fixture's first take lasts 20 seconds. Tying it to p_open makes that part a recorded one:
  // read_plan shows 0:20 for it and write_plan refuses to drop it.
  e.takes[0].part = EntityID{"p_open"};
  return e;
}

// The notes an episode from elsewhere may name: each would lead out of the package's notes folder.
VezuveVor::Episode foreign() {
  VezuveVor::Episode e = researched();
  // The first path stays in the folder by name and leads out only once the test makes it a link.
  // The second and third reach the same secret.txt beside the package, one straight from the
  // package folder and one by way of notes.
  e.research->brief.notes = {{"notes/n_link.txt", "Link.txt"},
                             {"../secret.txt", "Secret"},
                             {"notes/../../secret.txt", "Climb"},
                             {"../../.ssh/id_rsa", "id_rsa"}};
  // This path is in no entry of the brief's notes, so there is no name to show for it.
  e.research->sources[1].note = "notes/n_other.txt";
  return e;
}

// Opens the researched episode, or the one a derived fixture passes in, and makes the notes folder
// inside the package. The folder starts empty: a note named in the brief has a file only if the
// test writes one.
class Board : public ToolsTest {
 protected:
  explicit Board(VezuveVor::Episode start = researched()) : ToolsTest(std::move(start)) {
    notes = QString::fromStdString((package.url / "notes").string());
    QDir().mkpath(notes);
  }
  // The ASSERT leaves only this helper, not the test that called it. A file that could not be
  // opened is still recorded as a failure, but the test runs on.
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(notes).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A refused call: its sentence, and nothing changed.
  void refused(const char* name, const std::string& arguments, const std::string& sentence) {
    // Hides the base fixture's method of the same name and takes std::string, so that sentences
    // can be put together from pieces. It compares the saved episode.json and the number of
    // reported changes but not the undo step, which is why the tests of refused edits also check
    // canUndo at their end.
    const QByteArray before = saved();
    const auto steps = changes.size();
    const auto answer = call(QString::fromUtf8(name), QByteArray::fromStdString(arguments));
    EXPECT_TRUE(answer.failed) << arguments;
    EXPECT_EQ(answer.text.toStdString(), sentence) << arguments;
    EXPECT_EQ(saved(), before) << arguments;
    EXPECT_EQ(changes.size(), steps) << arguments;
  }
  QString notes;
};

class Foreign : public Board {
 protected:
  Foreign() : Board(foreign()) {}
};

class Blank : public ToolsTest {};

}  // namespace

TEST_F(Board, ReadResearchShowsTheQuestionTheBriefAndTheBoard) {
  // Finding 2 shows its note in place of its address, and finding 3 gets no quote line because its
  // quote is blank. Only [1] is marked as cited: the conflict's mention of [3] does not count as
  // the plan citing it. An empty answer leaves two spaces before "(answered)".
  EXPECT_EQ(call(QStringLiteral("read_research")).text.toStdString(),
            "Question: Why we dream\n"
            "Asked for: an interview of about 45 minutes, a quick scan; look in the web and the person's notes.\n"
            "Guest: Dr. Ann Lee\n"
            "The person's notes: 1. Emoji.txt; 2. Paper.pdf; 3. Wide.txt; 4. Gone.txt; 5. Link.txt\n"
            "Angle: Dreams sort memories\n"
            "Why: Sleep studies agree.\n"
            "Read: 12 sources.\n"
            "Findings:\n"
            "[1] Sleep sorts memory \u2014 Nature, 2021, paper, https://nature.com/x (the plan cites it)\n"
            "    \u201cReplay during sleep.\u201d\n"
            "[2] My notes on it \u2014 note, the person's note \u201cEmoji.txt\u201d\n"
            "[3] A hunch \u2014 Blog, article\n"
            "Where sources disagree:\n"
            "- How much: [1] and [3]\n"
            "Questions:\n"
            "- Why?: Nobody knows (open)\n"
            "- When?:  (answered)");
}

TEST_F(Foreign, ANoteFileOfNoNoteIsShownByItsPath) {
  EXPECT_NE(call(QStringLiteral("read_research")).text.indexOf(QString::fromUtf8("[2] My notes on it \u2014 note, the person's note \u201cnotes/n_other.txt\u201d")), -1);
}

TEST_F(Blank, ReadingWithoutResearchOrPlan) {
  EXPECT_EQ(call(QStringLiteral("read_research")).text.toStdString(),
            "Nothing was asked yet: there is no research. You can still set the board with set_research.");
  EXPECT_EQ(call(QStringLiteral("read_plan")).text.toStdString(), "There is no plan yet.");
  // Note 1 would be out of range in any case, but with no notes at all the answer says so instead
  // of naming a range from 1 to 0.
  const auto note = call(QStringLiteral("read_note"), R"({"note": 1})");
  EXPECT_TRUE(note.failed);
  EXPECT_EQ(note.text.toStdString(), "The person added no notes.");
  // A question of spaces and a blank board; the standard brief lists its three places.
  VezuveVor::Research asked{.topic = "   ", .brief = VezuveVor::Brief::standard(), .read = 0};
  // Puts the research in through an edit, not through the tool, so that the board holds a topic of
  // spaces that read_research itself has to deal with. With 0 read, no "Read" line appears.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setResearch(asked), Change::research));
  EXPECT_EQ(call(QStringLiteral("read_research")).text.toStdString(),
            "Question: (none written)\n"
            "Asked for: a solo episode of about 30 minutes, deep, every claim with its source; look in the web, "
            "research papers, and the news.\n"
            "Nothing found yet.");
}

// The eleven characters are twenty code points: the family alone takes five and the rainbow flag
// four. Counting code points or bytes would cut a page inside an emoji and give other numbers to
// go on from.
TEST_F(Board, ReadNotePagesByUserPerceivedCharacters) {
  // Eleven characters: a, a family, b, a flag, c, e with an accent, d, a rainbow flag, f, g, h.
  write(QStringLiteral("n_emoji.txt"), QString::fromUtf8("a\U0001F469\u200D\U0001F469\u200D\U0001F467b\U0001F1EB\U0001F1F7ce\u0301d\U0001F3F3\uFE0F\u200D\U0001F308fgh").toUtf8());
  remake(1, true);  // pages of six characters
  struct Case {
    const char* arguments;
    const char* answer;
  };
  // Counting starts at 0, so "from": 2 begins at b, and six characters later the next page starts
  // at 8. From 5, the six characters 5 to 10 reach the end, so no "More" line follows. A start
  // past the end is an answer and not a failure, and the largest 64-bit number must give it too,
  // though adding a page to it would overflow. The note's number may also come as a string.
  const Case cases[] = {
      {R"({"note": 1})", "a\U0001F469\u200D\U0001F469\u200D\U0001F467b\U0001F1EB\U0001F1F7ce\u0301\n[More from 6.]"},
      {R"({"note": "1", "from": 2})", "b\U0001F1EB\U0001F1F7ce\u0301d\U0001F3F3\uFE0F\u200D\U0001F308\n[More from 8.]"},
      {R"({"note": 1, "from": 5})", "e\u0301d\U0001F3F3\uFE0F\u200D\U0001F308fgh"},  // exactly one page to the end
      {R"({"note": 1, "from": 10})", "h"},
      {R"({"note": 1, "from": 11})", "The note ends before 11; it has 11 characters."},
      {R"({"note": 1, "from": 9223372036854775807})", "The note ends before 9223372036854775807; it has 11 characters."},
  };
  for (const Case& c : cases) {
    const auto answer = call(QStringLiteral("read_note"), c.arguments);
    EXPECT_FALSE(answer.failed) << c.arguments;
    EXPECT_EQ(answer.text.toStdString(), c.answer) << c.arguments;
  }
}

TEST_F(Board, ReadNoteReadsPdfAndUtf16AndRefusesInWords) {
  {
    // The inner block matters: at its end the painter is destroyed before the writer it paints on,
    // and the PDF is finished on disk before read_note opens it.
    QPdfWriter pdf(QDir(notes).filePath(QStringLiteral("n_paper.pdf")));
    QPainter painter(&pdf);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    painter.drawText(QPointF(200, 400), QStringLiteral("Sleep sorts memories."));
    pdf.newPage();
    painter.drawText(QPointF(200, 400), QStringLiteral("Second page."));
  }
  // The text mixes umlauts, a dash and a Chinese character, so reading the UTF-16 bytes as UTF-8
  // or Latin-1 could not give the same string. The byte order mark tells the reader which encoding
  // it is.
  const QString wide = QString::fromUtf8("Gr\u00fc\u00dfe aus K\u00f6ln \u2014 \u5922\nZweite Zeile.");
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  write(QStringLiteral("n_wide.txt"), utf16.encode(wide));
  write(QStringLiteral("n_gone.txt"), "  \n\t ");  // blank: no words
  // A relative target is resolved from the folder that holds the link. Two levels up from notes is
  // the temporary folder, where secret.txt is written further down; a link may be made before its
  // target exists.
  ASSERT_TRUE(QFile::link(QStringLiteral("../../secret.txt"), QDir(notes).filePath(QStringLiteral("n_link.txt"))));

  const auto paper = call(QStringLiteral("read_note"), R"({"note": 2})");
  EXPECT_FALSE(paper.failed) << paper.text.toStdString();
  EXPECT_TRUE(paper.text.contains(QStringLiteral("Sleep sorts memories."))) << paper.text.toStdString();
  // indexOf gives -1 for a missing text, so this fails both when the second page is lost and when
  // the pages come in the wrong order.
  EXPECT_GT(paper.text.indexOf(QStringLiteral("Second page.")), paper.text.indexOf(QStringLiteral("Sleep sorts")));
  EXPECT_EQ(call(QStringLiteral("read_note"), R"({"note": 3})").text, wide);

  // A blank file, a link out of the folder and a missing file all get this same ending, so the
  // answer does not tell which of them it was.
  const std::string unreadable = "\u201d holds no words that can be read: a scan, or a kind of file without text.";
  QFile secret(QDir(dir.path()).filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("the key");
  secret.close();
  refused("read_note", R"({"note": 4})", "\u201cGone.txt" + unreadable);
  refused("read_note", R"({"note": 5})", "\u201cLink.txt" + unreadable);
  refused("read_note", R"({"note": 1})", "\u201cEmoji.txt" + unreadable);  // not there at all
  // A missing number, one past the last note and a word all get the same sentence, whose upper end
  // comes from the five notes of the brief.
  refused("read_note", R"({})", "note is a number from read_research, 1 to 5.");
  refused("read_note", R"({"note": 6})", "note is a number from read_research, 1 to 5.");
  refused("read_note", R"({"note": "one"})", "note is a number from read_research, 1 to 5.");
  refused("read_note", R"({"note": 1, "from": -1})", "from is 0 or more.");
}

// The secret file really exists here, so notes 1 to 3 cannot be refused merely because nothing is
// there. Since refused compares the whole answer, none of the file's text can slip into it.
TEST_F(Foreign, ANoteIsReadOnlyFromBeneathTheNotesFolder) {
  const QByteArray secret = "the key";
  QFile file(QDir(dir.path()).filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(secret);
  file.close();
  // This link holds the target's full path, where the Board test uses a relative one; both kinds
  // have to be refused.
  ASSERT_TRUE(QFile::link(QDir(dir.path()).filePath(QStringLiteral("secret.txt")), QDir(notes).filePath(QStringLiteral("n_link.txt"))));
  const std::string unreadable = "\u201d holds no words that can be read: a scan, or a kind of file without text.";
  refused("read_note", R"({"note": 1})", "\u201cLink.txt" + unreadable);
  refused("read_note", R"({"note": 2})", "\u201cSecret" + unreadable);
  refused("read_note", R"({"note": 3})", "\u201cClimb" + unreadable);
  refused("read_note", R"({"note": 4})", "\u201cid_rsa" + unreadable);
}

TEST_F(Board, SetResearchRefusesInOrderAndChangesNothing) {
  struct Case {
    std::string arguments;
    const char* sentence;
  };
  std::string many;
  // Sixty-one findings, one over the limit, each valid by itself, so only the count can be the
  // reason.
  for (int i = 0; i < 61; ++i) many += std::string(i ? "," : "") + R"({"title": "t", "kind": "news"})";
  // A valid entry that keeps the cited finding 1. Put before a bad entry, it shows that the
  // sentence counts places in the list: the untitled entry after it is "Finding 2".
  const std::string one = R"({"number": 1, "title": "Kept", "kind": "paper"})";
  // The order shows in cases with two faults. Most of the single bad findings also leave out [1],
  // yet their own fault is named, so the check on cited findings comes last. An angle is asked for
  // even before that. Findings that are not a list, and an entry that is not an object, are passed
  // over, so these calls end at the cited finding too. Notes run from 1 to 5, which puts 0 and 6
  // just outside.
  const Case cases[] = {
      {R"({"findings": []})", "angle is needed: one sentence the findings support."},
      {R"({"angle": " \n", "findings": []})", "angle is needed: one sentence the findings support."},
      {R"({"angle": "A", "findings": [)" + many + "]}", "findings holds at most sixty."},
      {R"({"angle": "A", "findings": [)" + one + R"(, {"kind": "news"}]})", "Finding 2 needs a title."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "Paper"}]})",
       "Finding 1's kind is one of report, paper, news, article, analysis, book, data, interview, note."},
      {R"({"angle": "A", "findings": [{"number": 9, "title": "t", "kind": "news"}]})",
       "There is no finding 9; leave number out for a new one."},
      {R"({"angle": "A", "findings": [)" + one + "," + one + "]}", "Finding 1 is given twice."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news", "url": "ftp://a.org"}]})",
       "Finding 1's url is a web address, http or https."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news", "url": "https://"}]})",
       "Finding 1's url is a web address, http or https."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news", "note": 6}]})",
       "Finding 1's note is not one of the person's."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news", "note": 0}]})",
       "Finding 1's note is not one of the person's."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news", "year": 10000}]})",
       "Finding 1's year is a year, like 2024."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news", "year": -1}]})",
       "Finding 1's year is a year, like 2024."},
      {R"({"angle": "A", "findings": []})", "The plan cites [1]; keep those findings."},
      {R"({"angle": "A", "findings": "not a list"})", "The plan cites [1]; keep those findings."},
      {R"({"angle": "A", "findings": [{"title": "t", "kind": "news"}, 3]})", "The plan cites [1]; keep those findings."},
  };
  for (const Case& c : cases) refused("set_research", c.arguments, c.sentence);
  // refused does not look at the history, so this makes sure that none of the calls above left a
  // step to undo.
  EXPECT_FALSE(episode->canUndo());
}

TEST_F(Board, SetResearchNumbersNewFindingsOnAndKeepsTheRequest) {
  // New numbers follow the highest on the board being replaced, not the highest one kept: that
  // board ends at 3, so the new findings get 4 to 7 although only 1 stays. An old [2] or [3] thus
  // never comes to mean a new finding.
  const auto answer = call(QStringLiteral("set_research"), R"({"angle": " Dreams sort memories ", "why": "Because", "read": 3,
      "findings": [{"title": "From a note", "kind": "paper", "note": 1, "url": "https://b.org", "year": 0},
                   {"number": 1, "title": " Kept ", "kind": "paper", "outlet": "Nature", "quote": "q"},
                   {"title": "New", "kind": "news"}, {"title": "Also new", "kind": "data"}, {"title": "Last", "kind": "book"}],
      "conflicts": [{"title": "How much", "detail": "[1] and [4]"}, {"title": " ", "detail": "dropped"}],
      "questions": [{"title": "Why?", "answered": true}, {"title": "When?", "answered": "yes"}]})");
  EXPECT_FALSE(answer.failed) << answer.text.toStdString();
  EXPECT_EQ(answer.text.toStdString(),
            "Set the board as one undo step: 5 findings, 4 of them new. The new findings are numbered 4, 5, 6, 7.");
  const auto& board = episode->episode().research.value();
  EXPECT_EQ(board.topic, "Why we dream");
  EXPECT_EQ(board.brief.guest, "Dr. Ann Lee");
  EXPECT_EQ(board.angle, "Dreams sort memories");
  // The call said 3 were read but gives five findings, so the larger number is stored.
  EXPECT_EQ(board.read, 5);  // at least the findings kept
  ASSERT_EQ(board.sources.size(), 5u);
  // Naming a note turns the kind into note, whatever kind was given, and the note's number is
  // stored as its path. Findings stay in the order given, so number 4 stands before number 1. A
  // year of 0 is kept as 0.
  EXPECT_EQ(board.sources[0], (Finding{4, "From a note", "", 0, "", Finding::Kind::note, "https://b.org", "notes/n_emoji.txt"}));
  // A kept finding keeps its number and nothing else: the fixture's year 2021 and its address are
  // gone because the call left them out.
  EXPECT_EQ(board.sources[1], (Finding{1, "Kept", "Nature", std::nullopt, "q", Finding::Kind::paper, "", ""}));
  EXPECT_EQ(board.sources[4].number, 7);
  ASSERT_EQ(board.conflicts.size(), 1u);
  ASSERT_EQ(board.questions.size(), 2u);
  EXPECT_TRUE(board.questions[0].answered);
  // Only a JSON true counts as answered; the string "yes" does not.
  EXPECT_FALSE(board.questions[1].answered);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(std::get<ProducerChange::Research>(changes[0].made), (ProducerChange::Research{5, 4, 5}));
  // The record carries the id of the very step that undo would take back, which ties the reported
  // change to that step.
  EXPECT_EQ(changes[0].step, episode->history().undoStep());
  EXPECT_EQ(episode->history().undoName(), Change::research);
  // The same board again changes nothing; numbers go on from the highest kept.
  refused("set_research", R"({"angle": "Dreams sort memories", "why": "Because", "read": 5, "findings": [
      {"number": 4, "title": "From a note", "kind": "paper", "note": 1, "url": "https://b.org", "year": 0},
      {"number": 1, "title": "Kept", "kind": "paper", "outlet": "Nature", "quote": "q"}, {"number": 5, "title": "New", "kind": "news"},
      {"number": 6, "title": "Also new", "kind": "data"}, {"number": 7, "title": "Last", "kind": "book"}],
      "conflicts": [{"title": "How much", "detail": "[1] and [4]"}], "questions": [{"title": "Why?", "answered": true}, {"title": "When?"}]})",
          "It is already so; nothing changed.");
  // Only finding 1 is kept, but the board before this call went up to 7, so X and Y become 8 and
  // 9.
  EXPECT_EQ(call(QStringLiteral("set_research"), R"({"angle": "A", "findings": [{"number": 1, "title": "K", "kind": "news"},
      {"title": "X", "kind": "news"}, {"title": "Y", "kind": "news"}]})").text.toStdString(),
            "Set the board as one undo step: 3 findings, 2 of them new. The new findings are numbered 8, 9.");
  episode->undo();
  EXPECT_EQ(episode->episode().research->sources.size(), 5u);
}

TEST_F(Blank, SetResearchStartsFromTheStandardBriefAndIsOnlyForWebBrains) {
  const auto answer = call(QStringLiteral("set_research"), R"({"angle": "A", "findings": [{"title": "T", "kind": "news", "note": 1}]})");
  EXPECT_TRUE(answer.failed);
  EXPECT_EQ(answer.text.toStdString(), "Finding 1's note is not one of the person's.");
  // An empty list is accepted here because there is no plan to cite anything; the same list on the
  // researched board is refused.
  EXPECT_EQ(call(QStringLiteral("set_research"), R"({"angle": "A", "findings": []})").text.toStdString(),
            "Set the board as one undo step: 0 findings, 0 of them new.");
  const auto& board = episode->episode().research.value();
  EXPECT_EQ(board.topic, "");
  EXPECT_EQ(board.brief, VezuveVor::Brief::standard());
  EXPECT_EQ(board.read, 0);
  // Makes the catalogue again for the same episode, this time without web search. set_research
  // must then be missing from the list while write_plan stays.
  remake(600, false);
  EXPECT_FALSE(names(tools->list()).contains(QStringLiteral("set_research")));
  EXPECT_TRUE(names(tools->list()).contains(QStringLiteral("write_plan")));
}

TEST_F(Board, ReadPlanShowsPartsPointsScriptsAndRecordings) {
  // The point without text is left out. Each script line is trimmed and indented, and the line
  // break at the script's end adds no empty line. A title of spaces reads as "(no title)".
  EXPECT_EQ(call(QStringLiteral("read_plan")).text.toStdString(),
            "1. Cold open \u2014 Hook [1] (recorded: 0:20)\n"
            "   \u2022 Dreams are strange \u2014 [1] (said)\n"
            "2. Close\n"
            "   Script:\n"
            "   Thanks for listening.\n"
            "   Bye.\n"
            "3. (no title)");
}

TEST_F(Board, WritePlanRefusesInOrderAndChangesNothing) {
  std::string many;
  for (int i = 0; i < 31; ++i) many += std::string(i ? "," : "") + R"({"title": "t"})";
  // Keeps the recorded part, so the fault after it is the one reported. The case with part 4
  // leaves the recorded part out and is still refused for its number, so the check on recordings
  // comes later. Unlike in set_research, an entry that is not an object makes the whole list fail.
  const std::string first = R"({"part": 1, "title": "Open"})";
  const std::pair<std::string, const char*> cases[] = {
      {R"({})", "parts holds one to thirty parts."},
      {R"({"parts": []})", "parts holds one to thirty parts."},
      {R"({"parts": [)" + many + "]}", "parts holds one to thirty parts."},
      {R"({"parts": [{"title": "t"}, "x"]})", "parts holds one to thirty parts."},
      {R"({"parts": [)" + first + R"(, {"title": "\n"}]})", "Part 2 needs a title."},
      {R"({"parts": [{"part": 4, "title": "t"}]})", "There is no part 4; leave part out for a new one."},
      {R"({"parts": [)" + first + "," + first + "]}", "Part 1 is given twice."},
  };
  for (const auto& [arguments, sentence] : cases) refused("write_plan", arguments, sentence);
  // Leaving out the part with a recording names its number twice.
  refused("write_plan", R"({"parts": [{"part": 2, "title": "Close"}]})",
          "Part 1 has recordings: keep it by giving part " + std::to_string(1) + ".");
  EXPECT_FALSE(episode->canUndo());
}

TEST_F(Board, WritePlanKeepsRecordedPartsAndPointsKeptWordForWord) {
  // The parts may change places: the new one comes first and the recorded one second. Parts 2 and
  // 3 have no recording, so leaving them out drops them without a refusal. The three citations are
  // [2] in the new part's point and [1] and [3] in the kept part.
  const auto answer = call(QStringLiteral("write_plan"), R"({"parts": [
      {"title": "Brand new", "script": "One.\nTwo.", "points": [{"text": "  "}, {"text": "Why [2]"}]},
      {"part": 1, "title": " Open ", "note": "Hook", "points": [{"text": " Dreams are strange ", "detail": "[1] and [3]"},
                                                              {"text": "Dreams are strange!"}, {"text": "Dreams are strange"}]}]})");
  EXPECT_FALSE(answer.failed) << answer.text.toStdString();
  EXPECT_EQ(answer.text.toStdString(), "Wrote the plan as one undo step: 2 parts, citing 3 findings.");
  const auto& parts = episode->episode().rundown.parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(parts[0].id.value.starts_with("p_"));
  EXPECT_EQ(parts[0].script, "One.\nTwo.");
  ASSERT_EQ(parts[0].points.size(), 1u);
  EXPECT_FALSE(parts[0].points[0].said);
  // The id moves with the part to its new place, and the take refers to that id, so the recording
  // stays attached without any change to the take.
  EXPECT_EQ(parts[1].id.value, "p_open");
  EXPECT_EQ(parts[1].title, "Open");
  ASSERT_EQ(parts[1].points.size(), 3u);
  // A point is matched by its text once the spaces around it are trimmed; its detail may change.
  // It then keeps its id and its said mark, while one added exclamation mark makes a new, unsaid
  // point.
  EXPECT_EQ(parts[1].points[0].id.value, "o_one");
  EXPECT_TRUE(parts[1].points[0].said);
  EXPECT_TRUE(parts[1].points[1].id.value.starts_with("o_"));
  EXPECT_NE(parts[1].points[1].id.value, "o_one");
  EXPECT_FALSE(parts[1].points[1].said);
  EXPECT_NE(parts[1].points[2].id, parts[1].points[0].id);  // the same words twice: one keeps the point
  EXPECT_EQ(episode->episode().takes[0].part, VezuveVor::EntityID{"p_open"});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(std::get<ProducerChange::Script>(changes[0].made), (ProducerChange::Script{2, 3}));
  EXPECT_EQ(episode->history().undoName(), Change::script);
  // A kept part given no script loses its script.
  ASSERT_TRUE(call(QStringLiteral("write_plan"), R"({"parts": [{"part": 1, "title": "Brand new"}, {"part": 2, "title": "Open"}]})").text.startsWith(QStringLiteral("Wrote the plan")));
  EXPECT_EQ(episode->episode().rundown.parts[0].script, "");
  episode->undo();
  episode->undo();
  // Two writes need two undos. The fixture's ids are fixed, so a freshly built episode can be
  // compared whole, with points, said marks and scripts.
  EXPECT_EQ(episode->episode().rundown, researched().rundown);
}

TEST_F(Blank, OfferIdeasHandsTheTopicsToTheShow) {
  // Settings go to a file in the temporary folder, so the test neither reads nor changes those of
  // the person running it.
  QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
  StudioSetup setup(dir.path(), &settings);
  setup.add(QStringLiteral("One"), StudioSetup::People::solo);
  // The second catalogue has no episode: offering ideas must work without one. The loop copies
  // shared pointers, so the offer set here stays on the fixture's own tools for the call after the
  // loop. It refers to the local setup and must not be called once this test ends.
  for (const auto& catalogue : {tools, StudioTools::make(nullptr, nullptr, 600, false)}) {
    catalogue->offer = [&setup](const QStringList& topics) { setup.offer(topics); };
    const auto refusedIdeas = QCoro::waitFor(catalogue->call(QStringLiteral("offer_ideas"), R"({"ideas": [" ", "\n"]})"));
    EXPECT_TRUE(refusedIdeas.failed);
    EXPECT_EQ(refusedIdeas.text.toStdString(), "ideas holds one to five topics.");
    EXPECT_EQ(QCoro::waitFor(catalogue->call(QStringLiteral("offer_ideas"), R"({"ideas": ["a", "b", "c", "d", "e", "f"]})")).text.toStdString(),
              "ideas holds one to five topics.");
  }
  // Six entries, but blanks are dropped before counting: four remain, within the limit of five,
  // while the two blank entries above left none and were refused.
  const auto answer = call(QStringLiteral("offer_ideas"),
                           R"({"ideas": [" Why do we dream? ", "", "Night trains", "  \n", "Sleep and memory", "Lucid dreams"]})");
  EXPECT_FALSE(answer.failed);
  EXPECT_EQ(answer.text.toStdString(), "Offered 4 ideas; New episode shows them to start from.");
  const QStringList ideas = setup.show()->ideas;
  for (const char* idea : {"Why do we dream?", "Night trains", "Sleep and memory", "Lucid dreams"})
    EXPECT_TRUE(ideas.contains(QString::fromUtf8(idea))) << idea;
  // The ideas belong to the show and not to the episode, so no change is reported and there is
  // nothing to undo.
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(episode->canUndo());
}
