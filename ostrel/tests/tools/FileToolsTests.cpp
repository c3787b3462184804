/*
 * Runs the file tools on real folders, from path resolving up to reading, listing, editing and
 * writing, and then checks how their arguments are parsed. The fixture gives each test two scratch
 * folders: work is the root passed to the tools, and elsewhere is outside it and must stay
 * untouched. Each tool takes the root and JSON arguments and returns an output whose text and
 * failure flag are mostly compared exactly. Several tests build on files left by their earlier
 * steps, so the order of the statements matters.
 */
#include "tools/files/Arguments.hpp"
#include "tools/files/FileTools.hpp"
#include "tools/files/Paths.hpp"
#include "Scratch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::Scratch;
namespace fs = std::filesystem;

struct FileTools : ::testing::Test {
  Scratch work;
  Scratch elsewhere;
  event::ToolOutput ok(std::string text) { return event::ToolOutput::ok(std::move(text)); }
  event::ToolOutput failed(std::string text) { return event::ToolOutput::failure(std::move(text)); }
};

TEST_F(FileTools, ResolveRefusesEveryWayOut) {
  fs::create_directory(work / "inside");
  fs::create_symlink(elsewhere.root(), work / "out");
  fs::create_symlink(work / "inside", work / "in");
  struct Case {
    std::string given;
    std::optional<fs::path> want;
  };
  // A path need not exist to be resolved. Blanks around it are dropped, and links are replaced by
  // their targets, so in/x becomes inside/x. Stepping up is fine while the result stays below the
  // root: inside/../b is b, but inside/../../x ends one level above and is refused. An absolute
  // path is judged by the same rule.
  const Case cases[] = {
      {"  a.txt  ", work / "a.txt"},       {"new/deeper/file.txt", work / "new/deeper/file.txt"},
      {"inside/../b", work / "b"},         {"in/x", work / "inside/x"},
      {work.root().string(), work.root()}, {"../x", std::nullopt},
      {"inside/../../x", std::nullopt},    {"/etc/passwd", std::nullopt},
      {"out/secret", std::nullopt},        {(elsewhere / "y").string(), std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = files::resolve(work.root(), c.given);
    if (c.want) {
      ASSERT_TRUE(got) << c.given << ": " << got.error();
      // Holds only because Scratch makes its root canonical; with a link in the root's own path
      // the resolved result would be spelled differently.
      EXPECT_EQ(*got, *c.want) << c.given;
    } else {
      ASSERT_FALSE(got) << c.given;
      // The message repeats the path as it was given, not as it was resolved.
      EXPECT_EQ(got.error(), c.given + " is outside the work folder");
    }
  }
  // Only blanks means nothing is left after trimming, which has its own message.
  EXPECT_EQ(files::resolve(work.root(), "  ").error(), "a path is needed");
}

TEST_F(FileTools, LinksAndPipesNeverLeadOut) {
  // A dangling link that points outside: writing through it must not create the target.
  fs::create_symlink(elsewhere / "made-by-agent", work / "dangling");
  auto wrote = files::write(work.root(), json{{"path", "dangling"}, {"content", "x"}});
  EXPECT_TRUE(wrote.failed) << wrote.text;
  EXPECT_FALSE(fs::exists(elsewhere / "made-by-agent"));

  // A link swapped in after the check: opening the checked path fails instead of following it.
  work.write("victim.txt", "mine");
  // This check must come while victim.txt is still a plain file. The swap follows, so openBeneath
  // has to notice the link by itself.
  auto resolved = files::resolve(work.root(), "victim.txt");
  ASSERT_TRUE(resolved);
  fs::remove(work / "victim.txt");
  elsewhere.write("target.txt", "theirs");
  fs::create_symlink(elsewhere / "target.txt", work / "victim.txt");
  auto opened = files::openBeneath(work.root(), *resolved, O_RDONLY);
  ASSERT_FALSE(opened);
  // ELOOP is what the system reports when it meets a link it was told not to follow. It sets this
  // refusal apart from a file that is merely missing.
  EXPECT_EQ(opened.error().value(), ELOOP);
  auto folderSwap = files::openBeneath(work.root(), work / "sub/file", O_RDONLY);
  EXPECT_FALSE(folderSwap);

  // A pipe is refused without waiting for a writer, for reading, editing and writing alike.
  ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);
  // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
  // here, so a plain open would hang the test.
  EXPECT_EQ(files::read(work.root(), json{{"path", "pipe"}}),
            failed("pipe could not be read: it is not a regular file"));
  EXPECT_TRUE(files::edit(work.root(), json{{"path", "pipe"}, {"old", "a"}, {"new", "b"}}).failed);
  EXPECT_TRUE(files::write(work.root(), json{{"path", "pipe"}, {"content", "b"}}).failed);
}

TEST_F(FileTools, ReadTakesLinesAndLimits) {
  std::string ten;
  // Lines end in CR LF here, while the expected texts below have a bare newline, so the carriage
  // return has to be dropped.
  for (int i = 1; i <= 10; ++i) ten += "line " + std::to_string(i) + "\r\n";
  work.write("ten.txt", ten);
  work.write("empty.txt", "");
  // These two bytes are not valid UTF-8, which is what makes the file count as not text.
  work.write("bad.bin", std::string("\xff\xfe", 2));
  std::string many;
  for (int i = 0; i < 2500; ++i) many += "x\n";
  work.write("many.txt", many);
  work.write("wide.txt", std::string(200001, 'w') + "\nsecond\n");
  fs::create_directory(work / "dir");
  struct Case {
    json args;
    event::ToolOutput want;
  };
  // Lines count from 1, and an offset of 0 is read as 1. An offset past the end or a limit of 0 is
  // no failure but an empty range, such as 11-10. The offset "-1" cannot be read as a number, so
  // `from` is used in its place. The newline that ends the file does not start an eleventh line.
  const Case cases[] = {
      {{{"path", "ten.txt"}, {"offset", 1}, {"limit", 2}}, ok("[lines 1-2 of 10]\nline 1\nline 2")},
      {{{"path", "ten.txt"}, {"offset", 0}, {"limit", " 2 "}}, ok("[lines 1-2 of 10]\nline 1\nline 2")},
      {{{"path", "ten.txt"}, {"from", 9}}, ok("[lines 9-10 of 10]\nline 9\nline 10")},
      {{{"path", "ten.txt"}, {"offset", 11}}, ok("[lines 11-10 of 10]\n")},
      {{{"path", "ten.txt"}, {"limit", 0}}, ok("[lines 1-0 of 10]\n")},
      {{{"path", "ten.txt"}, {"offset", "-1"}, {"from", 10}}, ok("[lines 10-10 of 10]\nline 10")},
      {{{"file_path", "empty.txt"}}, ok("")},
      {{{"path", "bad.bin"}}, failed("bad.bin is not text (2 bytes)")},
      {{{"path", "nothing"}}, failed("nothing is not there")},
      {{{"path", "dir"}}, failed("dir is a folder: list it")},
      {{{"path", 3}}, failed("read needs a path")},
      {json::array({"ten.txt"}), failed("read needs a path")},
  };
  for (const auto& c : cases) EXPECT_EQ(files::read(work.root(), c.args), c.want) << c.args.dump();

  auto lots = files::read(work.root(), json{{"path", "many.txt"}, {"limit", 5000}});
  // 5000 lines are asked for and 2500 are there, but one call gives at most 2000.
  EXPECT_TRUE(lots.text.starts_with("[lines 1-2000 of 2500]\n"));
  auto wide = files::read(work.root(), json{{"path", "wide.txt"}});
  // The first line comes whole although it has 200001 bytes, and the second no longer fits. The
  // header still counts both lines.
  EXPECT_EQ(wide.text, "[lines 1-1 of 2]\n" + std::string(200001, 'w'));
}

TEST_F(FileTools, ListShowsFoldersWithSlashAndBounds) {
  work.write("b.txt", "");
  work.write(".hidden", "");
  work.write("a/inner.txt", "");
  fs::create_directory(work / ".git");
  fs::create_symlink(work / "a", work / "link");
  // The .git folder is left out while other dot names are shown. A link to a folder gets no slash.
  EXPECT_EQ(files::list(work.root(), json::object()), ok(".hidden\na/\nb.txt\nlink"));
  EXPECT_EQ(files::list(work.root(), json{{"path", "a"}}), ok("inner.txt"));
  EXPECT_EQ(files::list(work.root(), json{{"path", "b.txt"}}), failed("b.txt is not a folder that is there"));
  EXPECT_EQ(files::list(work.root(), json{{"path", "../"}}), failed("../ is outside the work folder"));
  fs::create_directory(work / "empty");
  EXPECT_EQ(files::list(work.root(), json{{"path", "empty"}}), ok("(empty)"));

  Scratch big;
  for (int i = 0; i < 500; ++i) big.write("f" + std::to_string(1000 + i), "");
  auto five = files::list(big.root(), json::object());
  // Exactly 500 entries still fit without the closing note.
  EXPECT_EQ(five.text.find("… and"), std::string::npos);
  big.write("f9999", "");
  big.write(".git", "a file named .git is listed");
  // The folder now has 502 entries, so 500 are shown and 2 are only counted. The .git entry is
  // among them because it is a file here; only a folder of that name is skipped.
  auto more = files::list(big.root(), json::object());
  EXPECT_TRUE(more.text.ends_with("\n… and 2 more")) << more.text.substr(more.text.size() - 40);
  EXPECT_TRUE(more.text.starts_with(".git\n"));
}

TEST_F(FileTools, EditReplacesExactlyWhatIsAsked) {
  struct Case {
    std::string content;
    json args;
    event::ToolOutput want;
    std::string after;
  };
  // Without all, `old` must occur exactly once, or nothing is changed. Matches are taken from left
  // to right and do not overlap: in "aaa" the text "aa" is replaced once at the start, leaving
  // "ba". Equal `old` and `new` are reported before the file is searched, since "x" is not in
  // "abc" and the message is still about the two being the same.
  const Case cases[] = {
      {"one two one", {{"path", "f"}, {"old", "two"}, {"new", "2"}}, ok("edited f (1 replacement)"), "one 2 one"},
      {"one two one",
       {{"path", "f"}, {"old", "one"}, {"new", "1"}, {"all", true}},
       ok("edited f (2 replacements)"),
       "1 two 1"},
      {"one",
       {{"path", "f"}, {"old_string", "one"}, {"new_string", "1"}, {"replace_all", "TRUE"}},
       ok("edited f (1 replacement)"),
       "1"},
      {"a a a",
       {{"path", "f"}, {"old", "a"}, {"new", "b"}},
       failed("`old` is in f 3 times: give more of the text around it, or set all to true"),
       "a a a"},
      {"aaa", {{"path", "f"}, {"old", "aa"}, {"new", "b"}, {"all", true}}, ok("edited f (1 replacement)"), "ba"},
      {"abc", {{"path", "f"}, {"old", "x"}, {"new", "x"}}, failed("`old` and `new` are the same"), "abc"},
      {"abc",
       {{"path", "f"}, {"old", ""}, {"new", "x"}},
       failed("`old` is empty: give the text to replace, or use write for the whole file"),
       "abc"},
      {"abc",
       {{"path", "f"}, {"old", "x"}, {"new", "y"}},
       failed("`old` is not in f: read the file and give the text exactly as it is there"),
       "abc"},
      {"abc", {{"path", "f"}, {"new", "y"}}, failed("edit needs `old`, the text to replace"), "abc"},
      {"abc", {{"path", "f"}, {"old", "a"}}, failed("edit needs `new`, the text to put there"), "abc"},
  };
  for (const auto& c : cases) {
    work.write("f", c.content);
    EXPECT_EQ(files::edit(work.root(), c.args), c.want) << c.args.dump();
    // Checked after failures as well, since a refused edit must leave the file as it was.
    EXPECT_EQ(work.read("f"), c.after) << c.args.dump();
  }
  EXPECT_EQ(files::edit(work.root(), json{{"path", "missing"}, {"old", "a"}, {"new", "b"}}),
            failed("missing is not a text file that is there: write makes a new file"));
}

TEST_F(FileTools, WriteMakesFoldersButNeverGitsOwnFiles) {
  fs::create_directories(work / ".git/hooks");
  work.write(".git/config", "[core]\n");
  // The size is in bytes: é takes two in UTF-8, so five characters make 6.
  EXPECT_EQ(files::write(work.root(), json{{"path", "new/deep/x.txt"}, {"content", "héllo"}}),
            ok("wrote new/deep/x.txt (6 bytes)"));
  EXPECT_EQ(work.read("new/deep/x.txt"), "héllo");
  // Hooks and the config file can make git run commands, so neither write nor edit may touch them.
  // The refusal does not cover the whole .git folder: HEAD is written below.
  EXPECT_EQ(files::write(work.root(), json{{"path", ".git/hooks/pre-commit"}, {"content", "x"}}),
            failed(".git/hooks/pre-commit is git's own and is not written here"));
  EXPECT_EQ(files::edit(work.root(), json{{"path", ".git/config"}, {"old", "core"}, {"new", "x"}}),
            failed(".git/config is git's own and is not written here"));
  EXPECT_FALSE(fs::exists(work / ".git/hooks/pre-commit"));
  EXPECT_FALSE(files::write(work.root(), json{{"path", ".git/HEAD"}, {"content", "ref"}}).failed);
  // new is a folder because the first write of this test made it.
  EXPECT_EQ(files::write(work.root(), json{{"path", "new"}, {"content", "x"}}), failed("new is a folder"));
  EXPECT_EQ(files::write(work.root(), json{{"path", "x"}}), failed("write needs the file's content"));
  work.write("plain", "");
  // Only the start is compared, because the system's own error text follows. The folder cannot be
  // made since plain is a file.
  EXPECT_TRUE(files::write(work.root(), json{{"path", "plain/below"}, {"content", "x"}})
                  .text.starts_with("plain/below's folder could not be made: "));
  // A folder swapped for a link on the way is not followed when making folders.
  fs::create_symlink(elsewhere.root(), work / "hop");
  // Called directly, without resolve, so the function has to refuse the link on its own.
  EXPECT_TRUE(files::makeFoldersBeneath(work.root(), work / "hop/inner").error());
  EXPECT_FALSE(fs::exists(elsewhere / "inner"));
}

TEST(FileArguments, NumbersAndFlagsReadAsTheToolsExpect) {
  struct Case {
    json value;
    std::optional<std::uint64_t> want;
  };
  // JSON numbers are bent to fit: negatives become 0, fractions are cut off and 1e30 becomes the
  // largest 64-bit value. Strings are held to more: "-1" is no number, and neither is the row of
  // twenty nines, which is above the maximum of 18446744073709551615. Booleans and null do not
  // count as numbers.
  const Case cases[] = {
      {12, 12},
      {-4, 0},
      {3.9, 3},
      {-2.5, 0},
      {1e30, UINT64_MAX},
      {" 12 ", 12},
      {"+7", 7},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"abc", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(files::number(json{{"n", c.value}}, {"n"}), c.want) << c.value.dump();
  // The names are tried in order, and one whose value cannot be read gives way to the next.
  EXPECT_EQ(files::number(json{{"a", "x"}, {"b", 5}}, {"a", "b"}), 5u);
  EXPECT_TRUE(files::flag(json{{"all", "TrUe"}}, "all", "replace_all"));
  EXPECT_TRUE(files::flag(json{{"replace_all", true}}, "all", "replace_all"));
  // Only true itself, or the word in any mix of cases, sets a flag; "yes" and 1 do not.
  EXPECT_FALSE(files::flag(json{{"all", "yes"}}, "all", "replace_all"));
  EXPECT_FALSE(files::flag(json{{"all", 1}}, "all", "replace_all"));
}

}  // namespace
}  // namespace ostrel
