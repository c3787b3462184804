/*
 * Tests the search from its smallest parts up: wildcard matching, ignore rules, the folder walker
 * and then the whole search tool. The seeded tests make a tree for each seed and hold the result
 * against what git and ripgrep say about the same tree, comparing sets so that order does not
 * matter. The other tests use small trees written by hand, with exact expected output. Git and
 * ripgrep are optional: the tests that need them are skipped when they are not installed.
 */
#include "Scratch.hpp"
#include "TreeMaker.hpp"
#include "tools/search/Glob.hpp"
#include "tools/search/IgnoreFile.hpp"
#include "tools/search/Search.hpp"
#include "tools/search/Walker.hpp"
#include "tools/search/Wildmatch.hpp"

#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::Scratch;
namespace fs = std::filesystem;

// The shell prints where the program is when it finds it and nothing when it does not, so any
// output means it is there.
bool have(const char* program) {
  return testing::capture(std::string("command -v ") + program + " 2>/dev/null").size() > 0;
}

// Gives what is in a but not in b. The tests call it both ways round, so a failure shows which
// side has the extra entries. set_difference needs sorted input, which std::set provides.
std::vector<std::string> difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

std::set<std::string> walked(const fs::path& root, const fs::path& start, std::optional<std::string> global) {
  std::set<std::string> out;
  search::Walker walker(root.string(), std::move(global));
  walker.walk(start.string(), [&](int, const char*, const std::string& path) {
    // Cuts off the root and the slash after it, so the paths can be compared with those git was
    // given.
    out.insert(path.substr(root.string().size() + 1));
    return true;
  });
  return out;
}

TEST(Wildmatch, FollowsGitsRules) {
  struct Case {
    const char* pattern;
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"*.o", "a.o", true},    {"*.o", "dir/a.o", false}, {"a?c", "abc", true},    {"a?c", "a/c", false},
      {"**/x", "x", true},     {"**/x", "a/b/x", true},   {"a/**/b", "a/b", true}, {"a/**/b", "a/x/y/b", true},
      {"a/**", "a/x/y", true}, {"a/**", "a", false},      {"a**b", "axxb", true},  {"a**b", "ax/b", false},
      {"[ab]x", "bx", true},   {"[!ab]x", "bx", false},   {"[a-c]x", "cx", true},  {"[[:digit:]]x", "7x", true},
      {"\\#x", "#x", true},    {"\\*", "*", true},        {"\\*", "a", false},     {"[x", "[x", true},
      {"*", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(search::wildmatch(c.pattern, c.text), c.want) << c.pattern << " ~ " << c.text;
}

TEST(IgnoreFile, LastRuleDecidesAndFolderRulesSkipFiles) {
  auto rules =
      search::IgnoreFile::parse("*.log\n!keep.log\nbuild/\n/top.txt\ndocs/*.md\nspace\\ \ntrail   \r\n#x\n\\#y\n");
  struct Case {
    const char* path;
    bool folder;
    // Three answers: true is ignored, false is kept by a "!" rule, and nullopt means that no rule
    // matched.
    std::optional<bool> want;
  };
  const Case cases[] = {
      {"a.log", false, true},      {"d/keep.log", false, false},
      {"build", true, true},       {"build", false, std::nullopt},
      {"top.txt", false, true},    {"d/top.txt", false, std::nullopt},
      {"docs/a.md", false, true},  {"x/docs/a.md", false, std::nullopt},
      {"space ", false, true},     {"trail", false, true},
      {"#x", false, std::nullopt}, {"#y", false, true},
  };
  for (const auto& c : cases) EXPECT_EQ(rules.decide(c.path, c.folder), c.want) << c.path;
}

const std::uint32_t seeds[] = {11, 14, 17, 22, 26, 29};

// Carries the seed. Both tests on this class run once for each of the six seeds, which makes
// twelve runs.
class WalkerSeeds : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(WalkerSeeds, AgreesWithGitCheckIgnore) {
  if (!have("git")) GTEST_SKIP() << "git is not installed";
  Scratch work, home;
  testing::makeTree(work.root(), {.depth = 3, .foldersPerLevel = 3, .filesPerFolder = 6, .seed = GetParam()});
  testing::capture("git -C " + testing::shellQuoted(work.root()) + " init -q 2>&1");
  // Written after git init, so that it takes the place of any exclude file that init puts there.
  work.write(".git/info/exclude", "*.excl\n");
  auto global = home.write("global-ignore", "*.glob\n!main.glob\n").string();

  // Every path below the root, for git to judge.
  std::string list;
  std::vector<std::pair<std::string, bool>> paths;
  for (auto it = fs::recursive_directory_iterator(work.root()); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      // Git's own folder is neither listed nor entered, because the walker does not report it
      // either.
      it.disable_recursion_pending();
      continue;
    }
    std::string rel = it->path().string().substr(work.root().string().size() + 1);
    bool folder = it->is_directory();
    paths.emplace_back(rel, folder);
    list += rel + '\0';  // git tells folders itself; a trailing slash would change its answer
  }
  // The list goes beside the root and not into it, where the walker would report it as one more
  // file.
  work.write("../" + work.root().filename().string() + ".list", list);
  auto listFile = work.root().string() + ".list";
  // HOME and GIT_CONFIG_NOSYSTEM shut out the machine's own git settings. With -v and -n git
  // answers for every path, matched or not, and --no-index makes it judge by the rules alone.
  std::string out =
      testing::capture("cd " + testing::shellQuoted(work.root()) + " && HOME=" + testing::shellQuoted(home.root()) +
                       " GIT_CONFIG_NOSYSTEM=1 git -c core.excludesFile=" + testing::shellQuoted(global) +
                       " check-ignore --no-index -v -n -z --stdin < " + testing::shellQuoted(listFile));
  fs::remove(listFile);
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\0') {
      fields.push_back(out.substr(start, i - start));
      start = i + 1;
    }
  // Each answer has four fields, ended by null bytes: the rule's file, its line, the pattern and
  // the path.
  ASSERT_EQ(fields.size() % 4, 0u);
  std::set<std::string> ignored;
  for (std::size_t i = 0; i + 3 < fields.size(); i += 4) {
    std::string path = fields[i + 3];
    if (path.ends_with('/')) path.pop_back();
    // An empty pattern means that no rule matched, and one starting with "!" means that the path
    // is kept. Only the remaining answers mean ignored.
    if (!fields[i + 2].empty() && fields[i + 2][0] != '!') ignored.insert(path);
  }
  ASSERT_FALSE(ignored.empty()) << "the tree should exercise the ignore rules";
  std::set<std::string> expected;
  for (const auto& [path, folder] : paths) {
    if (folder) continue;
    bool hidden = false;
    // A file is also hidden when a folder above it is ignored, so the path is tried first and then
    // each parent: a/b/c.txt, a/b, a.
    for (std::string p = path; !p.empty(); p = p.find('/') == std::string::npos ? "" : p.substr(0, p.rfind('/')))
      if (ignored.count(p)) {
        hidden = true;
        break;
      }
    if (!hidden) expected.insert(path);
  }
  auto got = walked(work.root(), work.root(), global);
  EXPECT_EQ(difference(got, expected), std::vector<std::string>{}) << "walked but ignored by git";
  EXPECT_EQ(difference(expected, got), std::vector<std::string>{}) << "kept by git but not walked";
}

// Cuts each result line down to its path and line number, so "a.md:1: hit" gives "a.md:1". Lines
// without both separators, such as "no matches", are passed over. The paths must not contain a
// colon themselves.
std::set<std::string> matchKeys(const std::string& output, const std::string& separator) {
  std::set<std::string> keys;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    auto first = line.find(':');
    if (first == std::string::npos) continue;
    auto second = line.find(separator, first + 1);
    if (second == std::string::npos) continue;
    keys.insert(line.substr(0, second));
  }
  return keys;
}

TEST_P(WalkerSeeds, SearchFindsWhatRipgrepFinds) {
  if (!have("rg") || !have("git")) GTEST_SKIP() << "ripgrep or git is not installed";
  Scratch work, home;
  testing::makeTree(
      work.root(), {.depth = 3, .foldersPerLevel = 3, .filesPerFolder = 5, .dotIgnoreFiles = true, .seed = GetParam()});
  testing::capture("git -C " + testing::shellQuoted(work.root()) + " init -q 2>&1");
  work.write(".git/info/exclude", "*.excl\n");
  // This is where ripgrep looks for the global ignore file under the XDG_CONFIG_HOME set below.
  // Our search is given the same file by its path.
  auto global = home.write(".config/git/ignore", "*.glob\n!main.glob\n").string();
  const std::string pattern = "needle here [1-4][0-9]";
  auto ours = search::run(work.root(), json{{"pattern", pattern}}, search::Settings{global});
  ASSERT_FALSE(ours.failed) << ours.text;
  // Past the cap our list would be cut short while ripgrep's would not, and the two sets would
  // differ for no fault of the walker.
  ASSERT_EQ(ours.text.find("more than"), std::string::npos) << "keep the tree below the result cap";
  // --hidden is needed because our search looks into dot files too, and --no-config keeps personal
  // ripgrep settings out. Running it inside the root makes its paths relative, like ours.
  std::string theirs = testing::capture(
      "cd " + testing::shellQuoted(work.root()) + " && HOME=" + testing::shellQuoted(home.root()) +
      " XDG_CONFIG_HOME=" + testing::shellQuoted((home / ".config").string()) +
      " rg --no-config --no-require-git --hidden -j1 -n --no-heading --color never " + testing::shellQuoted(pattern));
  auto expected = matchKeys(theirs, ":");
  // Two empty sets would be equal as well, so the tree has to give enough matches to mean
  // something.
  ASSERT_GT(expected.size(), 5u);
  auto got = matchKeys(ours.text, ": ");
  EXPECT_EQ(difference(got, expected), std::vector<std::string>{}) << "found by us only";
  EXPECT_EQ(difference(expected, got), std::vector<std::string>{}) << "found by ripgrep only";
}

INSTANTIATE_TEST_SUITE_P(Trees, WalkerSeeds, ::testing::ValuesIn(seeds));

struct SearchTool : ::testing::Test {
  Scratch work;
  event::ToolOutput find(json args) { return search::run(work.root(), args, search::Settings{}); }
};

TEST_F(SearchTool, FiltersByGlobAndSkipsWhatItMust) {
  work.write("a.md", "hit\n");
  work.write("docs/b.md", "hit\n");
  work.write("docs/x.md", "hit\n");
  work.write("docs/a/b/x.md", "hit\n");
  work.write("docs/c.txt", "hit\n");
  // Over two million bytes, so the file is skipped whole, even though its second line would match.
  work.write("big.txt", std::string(2000001, 'a') + "\nhit\n");
  // The byte after "hit" is not valid UTF-8, so this file is passed over as well.
  work.write("bin.dat", std::string("hit\xff\n", 5));
  work.write(".git/HEAD", "hit\n");
  work.write("nested/.git/x", "hit\n");
  work.write("ignored/x.txt", "hit\n");
  work.write(".gitignore", "ignored/\n");
  work.write(".hidden/y.txt", "hit\n");
  // Links are not followed; otherwise the line in docs/c.txt would be found a second time as
  // link.txt.
  fs::create_symlink(work / "docs/c.txt", work / "link.txt");
  auto all = find(json{{"pattern", "hit"}});
  std::set<std::string> got = matchKeys(all.text, ": ");
  EXPECT_EQ(got, (std::set<std::string>{"a.md:1", "docs/b.md:1", "docs/x.md:1", "docs/a/b/x.md:1", "docs/c.txt:1",
                                        ".hidden/y.txt:1"}));
  struct Case {
    json args;
    std::set<std::string> want;
  };
  // A glob without a slash matches names at any depth. One with a slash is compared with the path
  // from the work folder, even when the search starts in docs. `include` is accepted for `glob`,
  // and case counts unless `i` is set.
  const Case cases[] = {
      {{{"pattern", "hit"}, {"glob", "*.md"}}, {"a.md:1", "docs/b.md:1", "docs/x.md:1", "docs/a/b/x.md:1"}},
      {{{"pattern", "hit"}, {"glob", "docs/*.md"}, {"path", "docs"}}, {"docs/b.md:1", "docs/x.md:1"}},
      {{{"pattern", "hit"}, {"include", "docs/**/x.md"}}, {"docs/x.md:1", "docs/a/b/x.md:1"}},
      {{{"pattern", "HIT"}, {"i", "true"}, {"path", "docs/c.txt"}}, {"docs/c.txt:1"}},
      {{{"pattern", "HIT"}, {"path", "docs/c.txt"}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(matchKeys(find(c.args).text, ": "), c.want) << c.args.dump();
  EXPECT_EQ(find(json{{"pattern", "nothing"}}), event::ToolOutput::ok("no matches"));
}

TEST_F(SearchTool, ParentIgnoreFilesApplyToAPartOfTheFolder) {
  work.write(".gitignore", "*.log\n");
  work.write("sub/a.log", "hit\n");
  work.write("sub/a.txt", "hit\n");
  // The rule that hides a.log stands in the folder above the one searched, so ignore files on the
  // way down from the root must be read too.
  EXPECT_EQ(find(json{{"pattern", "hit"}, {"path", "sub"}}).text, "sub/a.txt:1: hit");
}

TEST_F(SearchTool, LinesAreMatchedOneByOne) {
  work.write("crlf.txt", "first\r\nend here\r\nlast\r\n");
  work.write("anchors.txt", "alpha\nbeta\n  gamma   \n");
  work.write("long.txt", std::string(400, 'x') + "\n");
  struct Case {
    std::string pattern;
    std::string want;
  };
  // Each line is matched on its own, without its line end, so ^, $, \A and \z all work on one line
  // and no pattern can span two. Blanks at the end are dropped from the output, those at the start
  // kept. The 400-character line is matched in full, but only 300 characters of it are shown.
  const Case cases[] = {
      {"here$", "crlf.txt:2: end here"},
      {"^beta$", "anchors.txt:2: beta"},
      {"\\Abeta\\z", "anchors.txt:2: beta"},
      {"a\\nb", "no matches"},
      {"(?s)alpha.beta", "no matches"},
      {"gamma", "anchors.txt:3:   gamma"},
      {"x{400}", "long.txt:1: " + std::string(300, 'x') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(find(json{{"pattern", c.pattern}}).text, c.want) << c.pattern;
}

TEST_F(SearchTool, StopsAfterTwoHundredResults) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "hit\n";
  work.write("a.txt", lines);
  // Exactly 200 matches fill the limit without a note. The 201st is not shown and only brings the
  // note.
  auto exact = find(json{{"pattern", "hit"}});
  EXPECT_EQ(exact.text.find("more than"), std::string::npos);
  work.write("a.txt", lines + "hit\n");
  auto over = find(json{{"pattern", "hit"}});
  EXPECT_TRUE(over.text.ends_with("a.txt:200: hit\n… more than 200 matches: narrow the pattern or the path"));
}

TEST_F(SearchTool, BadInputFailsWithItsSentence) {
  // The first 36 characters are the tool's own words; what follows is the reason the pattern was
  // rejected.
  EXPECT_EQ(find(json{{"pattern", "(\"x"}}).text.substr(0, 36), "\"(\\\"x\" is not a regular expression: ");
  EXPECT_TRUE(find(json{{"pattern", "(\"x"}}).failed);
  EXPECT_EQ(find(json::object()), event::ToolOutput::failure("search needs a pattern"));
  EXPECT_EQ(find(json{{"pattern", "a"}, {"path", "../x"}}),
            event::ToolOutput::failure("../x is outside the work folder"));
  // The tab gets its short escape, and a control character without one is written as its
  // hexadecimal code in braces.
  EXPECT_EQ(search::quoted("a\tb\x01\"\\"), "\"a\\tb\\u{1}\\\"\\\\\"");
  // The part for ** is optional, so src/a.ts matches with no folder between. A glob with a slash
  // is tied to the start, one without may begin after any slash, and braces are plain characters.
  EXPECT_EQ(search::globToRegex("src/**/*.ts"), "^src/(.*/)?[^/]*\\.ts$");
  EXPECT_EQ(search::globToRegex("*.{md}"), "(^|/)[^/]*\\.\\{md\\}$");
}

TEST(GlobalIgnore, ComesFromGitConfigOrItsDefaultPlace) {
  Scratch home;
  // The home folder is still empty here, so the default path is given without the file having to
  // exist.
  EXPECT_EQ(search::globalIgnoreFile(home.root().string(), std::nullopt), (home / ".config/git/ignore").string());
  EXPECT_EQ(search::globalIgnoreFile(std::nullopt, "/x"), "/x/git/ignore");
  home.write(".gitconfig", "[user]\n  name = x\n[core]\n\texcludesFile = \"~/my ignore\" # note\n");
  // The configured path wins over the default place. Its "~" becomes the home folder, the quotes
  // keep the blank in the name, and the note after them is dropped.
  EXPECT_EQ(search::globalIgnoreFile(home.root().string(), std::nullopt), (home / "my ignore").string());
  EXPECT_EQ(search::globalIgnoreFile(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ostrel
