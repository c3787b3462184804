/*
 * Checks the tools that write titles, show notes, chapters and cover looks, and the overview that
 * reads them back. Each test calls a tool with JSON and then compares its answer with the
 * episode's packaging, the undo history and the reported changes. Chapter times are given and
 * shown as the edit plays, but stored as raw times, so the first test makes its cuts before it
 * writes. Input is tidied first and counted afterwards, and a refused call must leave the saved
 * episode as it was.
 */
#include "StudioToolsFixture.hpp"

#include "Change.hpp"

using namespace Corvane;
using namespace Corvane::testing;

namespace {

// Adds nothing to ToolsTest; it gives these tests a suite name of their own.
class PackageTools : public ToolsTest {};

}  // namespace

TEST_F(PackageTools, WritesTitlesNotesAndChaptersAcrossTheCuts) {
  // Two seconds cut at the start and one between the chapters: edited 0:00 is raw 0:02, edited
  // 0:08 is raw 0:11.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::cut({0, 2 * second}), Change::cut));
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::cut({5 * second, 6 * second}), Change::cut));
  // Untidy on purpose of the checks below: padded and empty titles, notes with a line end,
  // chapters in reverse order, and one time as a number.
  const auto answer = call(QStringLiteral("write_package"),
                           R"({"titles": [" Dreams ", "", "Night talk"], "notes": "  About sleep.\n",
                               "chapters": [{"at": "0:08", "title": "Later"}, {"at": 0, "title": " Opening "}]})");
  ASSERT_FALSE(answer.failed) << answer.text.toStdString();
  EXPECT_EQ(answer.text, QStringLiteral("Wrote 2 titles, the show notes, 2 chapters as one undo step."));
  EXPECT_EQ(episode->history().undoName(), Change::package);
  // The two cuts went straight to the episode and reported nothing, so this single entry is the
  // tool's.
  ASSERT_EQ(changes.size(), 1u);
  // The same counts as in the answer: two titles after the empty one is dropped, notes written,
  // two chapters.
  EXPECT_EQ(changes[0].made, ProducerChange::Made(ProducerChange::Packaged{2, true, 2}));
  EXPECT_EQ(changes[0].step, episode->history().undoStep());
  const auto& packaging = episode->episode().packaging;
  EXPECT_EQ(packaging.titles, (std::vector<std::string>{"Dreams", "Night talk"}));
  EXPECT_EQ(packaging.notes, "About sleep.");
  // Sorted by time and stored raw: 0:00 moves past the first cut to 2 s, and 0:08 moves past both
  // to 8 + 2 + 1 = 11 s.
  EXPECT_EQ(packaging.chapters,
            (std::vector<VezuveVor::Chapter>{{2 * second, "Opening"}, {11 * second, "Later"}}));
  // Reads the stored raw times back as edited ones, 0:00 and 0:08. The length is 20 - 2 - 1 = 17
  // s. The text is compared whole, so a new palette or type family changes it too.
  EXPECT_EQ(call(QStringLiteral("package_overview")).text.toStdString(),
            "Title: Dreams\n"
            "Titles offered: “Dreams”, “Night talk”\n"
            "Show notes: About sleep.\n"
            "Chapters (written): 0:00 Opening; 0:08 Later\n"
            "Length: 0:17 as edited.\n"
            "Cover: midnight on Inter (the brand kit's own).\n"
            "Looks offered beside the brand kit's: none\n"
            "Palettes: midnight, forest, paper, oxblood, graphite. Type families: Inter, Archivo, Bricolage Grotesque, "
            "Fraunces, Instrument Serif, Anton, Montserrat, Space Grotesk.");
}

TEST_F(PackageTools, OffersCoverLooks) {
  // Four looks go in and two remain: midnight on Inter is the brand kit's own look, and the second
  // paper on Anton is a repeat.
  const auto answer = call(QStringLiteral("make_covers"),
                           R"({"covers": [{"palette": "midnight", "font": "Inter"}, {"palette": "paper", "font": "Anton"},
                                          {"palette": "paper", "font": "Anton"}, {"palette": "forest", "font": "Fraunces"}]})");
  EXPECT_EQ(answer.text, QStringLiteral("Offered 2 covers as one undo step; the person chooses on Package."));
  EXPECT_EQ(episode->history().undoName(), Change::covers);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].made, ProducerChange::Made(ProducerChange::Covers{2}));
  // The remaining looks keep the order in which they were given.
  EXPECT_EQ(episode->episode().packaging.covers,
            (std::vector<VezuveVor::CoverLook>{{"paper", "Anton", std::nullopt}, {"forest", "Fraunces", std::nullopt}}));
  EXPECT_TRUE(call(QStringLiteral("package_overview"))
                  .text.contains(QStringLiteral("Looks offered beside the brand kit's: paper on Anton, forest on Fraunces\n")));
}

TEST_F(PackageTools, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* text;
  };
  // A value of the wrong type counts as not given, as with notes set to 5. Blank titles are
  // dropped before the count, so two blanks make none. The end is exclusive: the episode lasts 20
  // s, and 0:20 is already past it. The good title beside the chapter at 1e300 is not written
  // either, since the call is refused as a whole. Palette names must match in case. The brand
  // kit's look alone leaves nothing new to offer.
  const Case cases[] = {
      {"write_package", "{}", "Give titles, notes, chapters or several."},
      {"write_package", R"({"notes": 5})", "Give titles, notes, chapters or several."},
      {"write_package", R"({"titles": [" ", ""]})", "titles holds one to five titles."},
      {"write_package", R"({"titles": ["a", "b", "c", "d", "e", "f"]})", "titles holds one to five titles."},
      {"write_package", R"({"chapters": []})", "chapters holds at least one {at, title}."},
      {"write_package", R"({"chapters": [{"at": "0:00", "title": "A"}, 5]})", "chapters holds at least one {at, title}."},
      {"write_package", R"({"chapters": [{"at": "soon", "title": "A"}]})",
       "Each chapter's at is a time like 12:40; “soon” is not one."},
      {"write_package", R"({"chapters": [{"at": "0:20", "title": "A"}]})", "0:20 is past the episode's end (0:20)."},
      {"write_package", R"({"chapters": [{"at": "0:01", "title": "\n"}]})", "Each chapter has a title."},
      {"write_package", R"({"titles": ["Fine"], "chapters": [{"at": 1e300, "title": "A"}]})",
       "Each chapter's at is a time like 12:40; “1e+300” is not one."},
      {"make_covers", "{}", "covers holds one to four looks."},
      {"make_covers", R"({"covers": [{"palette": "Paper", "font": "Anton"}]})",
       "Each cover is {palette, font}: palette one of midnight, forest, paper, oxblood, graphite; font one of Inter, "
       "Archivo, Bricolage Grotesque, Fraunces, Instrument Serif, Anton, Montserrat, Space Grotesk."},
      {"make_covers",
       R"({"covers": [{"palette": "paper", "font": "Anton"}, {"palette": "paper", "font": "Inter"},
                      {"palette": "forest", "font": "Anton"}, {"palette": "forest", "font": "Inter"},
                      {"palette": "oxblood", "font": "Inter"}]})",
       "covers holds one to four looks."},
      {"make_covers", R"({"covers": [{"palette": "midnight", "font": "Inter"}]})",
       "Those looks are offered already; nothing changed."},
  };
  // Taken before the first case, so the one comparison after the loop covers the whole table.
  const QByteArray before = saved();
  for (const Case& c : cases) {
    const auto answer = call(QString::fromUtf8(c.name), c.arguments);
    EXPECT_TRUE(answer.failed) << c.arguments;
    EXPECT_EQ(answer.text.toStdString(), c.text) << c.arguments;
  }
  EXPECT_EQ(saved(), before);
  // The episode was opened fresh and nothing was applied to it here, so even one step would be a
  // refusal that wrote something.
  EXPECT_FALSE(episode->canUndo());
  EXPECT_TRUE(changes.empty());
}
