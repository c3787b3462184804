/*
 * Checks that reading and writing a package stays within its folder, that a new package appears
 * complete or not at all, and that leftovers of ended runs are cleared away. The tests build real
 * folders, symbolic links, a pipe and an ended process under a temporary root. A path that leads
 * outside has its own error, distinct from ordinary failures such as a missing file, and the tests
 * also look at the outside folder itself to see that nothing changed there. Temporary names carry
 * the id of the process that made them, which the sweep uses to tell abandoned work from work
 * still going on.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "EpisodeFixture.hpp"
#include "PackageFiles.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/NewPackage.hpp"
#include "VezuveVor/package/RunFolders.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

namespace package_confinement_tests {

using namespace VezuveVor;
namespace fs = std::filesystem;

namespace {

// A package whose folder `linked` is a symbolic link to a folder outside it holding "secret".
struct LinkedPackage {
  // Must stay the first member: the package and the outside path are initialised from it, in the
  // order of declaration.
  TempFolder root;
  EpisodePackage package{root.path / "library" / "e_1.corvane"};
  fs::path outside = root.path / "outside";
  // The package folder has to exist before the link can be made in it, and the linked name must
  // still be free.
  explicit LinkedPackage(const std::string& linked) {
    fs::create_directories(package.url);
    fs::create_directories(outside);
    spit(outside / "secret", "outside bytes");
    fs::create_symlink(outside, package.url / linked);
  }
};

// A process that has ended, for names that carry its id.
pid_t endedProcess() {
  pid_t child = fork();
  // _exit leaves without running the exit handlers or flushing the buffers that the child copied
  // from the test process.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child keeps its process id and would still look like a live
  // process.
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

TEST(Folder, ReachesOnlyWhatLiesBeneath) {
  TempFolder root;
  fs::create_directories(root.path / "package" / "media");
  fs::create_directories(root.path / "outside");
  spit(root.path / "outside" / "secret", "outside bytes");
  spit(root.path / "package" / "media" / "a.caf", "inside bytes");
  fs::create_symlink(root.path / "outside", root.path / "package" / "absolute");
  fs::create_symlink("../outside", root.path / "package" / "relative");
  fs::create_symlink("media", root.path / "package" / "alias");
  // /proc/self/root is a link that the kernel follows straight to the root folder, so this one
  // leads outside by another route than plain link text.
  fs::create_symlink("/proc/self/root" + (root.path / "outside").string(), root.path / "package" / "magic");
  auto folder = Folder::open(root.path / "package").value();

  struct Case {
    const char* path;
    bool outside;
  };
  // Being a link is no ground for refusal, where it leads is: "alias" points to a folder inside
  // the package and is read like "media".
  for (const Case& c : {Case{"absolute/secret", true}, Case{"relative/secret", true}, Case{"../outside/secret", true},
                        Case{"/etc/passwd", true}, Case{"magic/secret", true}, Case{"alias/a.caf", false},
                        Case{"media/a.caf", false}}) {
    SCOPED_TRACE(c.path);
    auto read = folder.read(c.path);
    // Asks for the particular error, so a read that failed for another reason, such as a misspelt
    // path, would not pass as a refusal.
    EXPECT_EQ(!read && leadsOutside(read.error()), c.outside);
    if (!c.outside) {
      EXPECT_EQ(read.value(), "inside bytes");
    }
  }
  // Creating folders follows the same rule as reading, and the check below shows that none was
  // made on the far side of the link.
  EXPECT_TRUE(leadsOutside(folder.folder("absolute/new", true).error()));
  EXPECT_FALSE(fs::exists(root.path / "outside" / "new"));
  // One call makes both levels, since "sound" does not exist yet either.
  auto made = folder.folder("sound/isolated", true);
  ASSERT_TRUE(made);
  EXPECT_TRUE(fs::is_directory(root.path / "package" / "sound" / "isolated"));
}

TEST(Folder, ReadsWholeFilesIntoOneKeptText) {
  // Files read one after another into one text hold exactly their own bytes, whether the text
  // held more before or the file has no length to size it by (a pipe, read in growing steps).
  TempFolder root;
  const std::string big(100'000, 'b');
  std::string streamed;
  // The numbers 0 to 39999 written one after another give 188890 bytes, more than a Linux pipe
  // holds by default, so they arrive in several reads. The changing digits would reveal a piece
  // lost, repeated or out of place.
  for (int i = 0; i < 40'000; ++i) streamed += std::to_string(i);
  spit(root.path / "big", big);
  spit(root.path / "small", "small");
  spit(root.path / "empty", "");
  ASSERT_EQ(::mkfifo((root.path / "pipe").c_str(), 0600), 0);
  auto folder = Folder::open(root.path).value();
  std::string bytes;
  // The sizes go down from big to small to empty in the same text, so bytes left over from the
  // file before would show.
  EXPECT_TRUE(folder.read("big", bytes));
  EXPECT_EQ(bytes, big);
  EXPECT_TRUE(folder.read("small", bytes));
  EXPECT_EQ(bytes, "small");
  EXPECT_TRUE(folder.read("empty", bytes));
  EXPECT_EQ(bytes, "");
  // Opening a pipe waits until the other end is opened as well, so the writer needs a thread of
  // its own. Closing the stream is what tells the reader that the file has ended.
  std::thread writer([&] { std::ofstream(root.path / "pipe", std::ios::binary) << streamed; });
  EXPECT_TRUE(folder.read("pipe", bytes));
  writer.join();
  EXPECT_EQ(bytes, streamed);
  EXPECT_EQ(folder.read("missing", bytes).error().value(), ENOENT);
}

TEST(EpisodePackage, RefusesLinksThatLeadOutOfIt) {
  // Each way into the package whose folder is linked outside: the outside file is neither read
  // nor written, and the refusal names the path as the package does.
  {
    LinkedPackage linked("transcripts");
    // The outside file is a valid transcript, so the empty result below comes from the link and
    // not from unreadable contents.
    spit(linked.outside / "s_a.json", TranscriptCoding::encode(Transcript{}).value());
    // Reading several transcripts leaves out those it cannot reach, while reading a single file
    // reports the error.
    EXPECT_TRUE(linked.package.readTranscripts({EntityID{"s_a"}}).empty());
    EXPECT_EQ(linked.package.readFile(*linked.package.transcript(EntityID{"s_a"})).error(),
              DocumentError::outside("transcripts/s_a.json"));
    // Writing fails on the linked folder, before any file in it is named, so the error carries the
    // folder alone.
    EXPECT_EQ(linked.package.write(Transcript{}, EntityID{"s_b"}).error(), DocumentError::outside("transcripts"));
    EXPECT_EQ(linked.package.setPendingTranscript("job", EntityID{"s_b"}).error(),
              DocumentError::outside("transcripts"));
    EXPECT_FALSE(linked.package.pendingTranscript(EntityID{"s_a"}));
    EXPECT_FALSE(fs::exists(linked.outside / "s_b.json"));
    EXPECT_FALSE(fs::exists(linked.outside / "s_b.job"));
  }
  {
    LinkedPackage linked("media");
    EXPECT_EQ(linked.package.locate("media/secret").error(), DocumentError::outside("media/secret"));
    EXPECT_EQ(linked.package.locate("../outside/secret").error(), DocumentError::outside("../outside/secret"));
    // Creating a package over the prepared folder meets the linked "media" and stops there.
    EXPECT_EQ(EpisodePackage::create(linked.package.url, fixtureEpisode()).error(), DocumentError::outside("media"));
  }
  {
    LinkedPackage linked("elsewhere");
    // Here the document itself is the link; the linked folder made by the fixture plays no part.
    fs::create_symlink(linked.outside / "secret", linked.package.document());
    EXPECT_EQ(linked.package.read().error(), DocumentError::outside("episode.json"));
    // Writing replaces the link with the document and leaves the outside file alone.
    ASSERT_TRUE(linked.package.write(fixtureEpisode()));
    EXPECT_EQ(slurp(linked.outside / "secret"), "outside bytes");
    EXPECT_EQ(linked.package.read().value(), fixtureEpisode());
  }
}

TEST(EpisodePackage, LocatesFilesForLibrariesThatOpenByPath) {
  TempFolder root;
  EpisodePackage package{root.path};
  fs::create_directories(package.media());
  spit(package.media() / "a.caf", "inside bytes");
  fs::create_symlink("a.caf", package.media() / "b.caf");
  // The name is a link to a file in the same folder, which stays inside the package and is
  // therefore followed.
  auto found = package.locate("media/b.caf");
  ASSERT_TRUE(found);
  EXPECT_EQ(slurp(found->path()), "inside bytes");
  // A missing file is an ordinary input error and is not reported as leading outside.
  EXPECT_EQ(package.locate("media/none.caf").error(), DocumentError::io(ENOENT));
}

TEST(NewPackage, AppearsWholeUnderItsNameOrNotAtAll) {
  TempFolder root;
  const fs::path library = root.path / "library";
  const fs::path url = library / "e_1.corvane";
  {
    auto made = NewPackage::begin(url, fixtureEpisode());
    ASSERT_TRUE(made);
    // Until it is placed, the package is built beside its final name under a name starting with a
    // dot, one that the sweep of ended runs recognises.
    EXPECT_FALSE(fs::exists(url));
    EXPECT_EQ(made->staged().url.parent_path(), library);
    EXPECT_TRUE(made->staged().url.filename().string().starts_with(".corvane-new-"));
    // Files put into the staged package before it is placed arrive together with the document.
    spit(made->staged().media() / "a.caf", "audio");
    auto placed = made->place();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->read().value(), fixtureEpisode());
    EXPECT_EQ(slurp(url / "media" / "a.caf"), "audio");
  }
  {
    auto again = NewPackage::begin(url, fixtureEpisode());
    // Beginning succeeds although the name is taken; the clash comes out when the package is
    // placed.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->place().error(), DocumentError::io(EEXIST));  // the package there is kept
  }
  { auto dropped = NewPackage::begin(library / "e_2.corvane", fixtureEpisode()); }
  // By now the refused package and the one never placed have gone out of scope, and their staged
  // folders must have gone with them.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(library)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"e_1.corvane"});
  EXPECT_EQ(slurp(url / "media" / "a.caf"), "audio");
}

TEST(RunFolders, SweepsWhatEndedRunsLeftAndNothingElse) {
  TempFolder root;
  const fs::path library = root.path;
  EpisodePackage package{library / "e_1.corvane"};
  fs::create_directories(package.transcripts());
  const std::string dead = std::to_string(endedProcess());
  // The test's own process serves as the run that is still going.
  const std::string alive = std::to_string(getpid());
  struct Case {
    fs::path path;
    bool folder;
    bool swept;
  };
  // An entry is swept when its name has the right form, its process has ended and it is of the
  // right kind: a folder in the library, a file in the package. The rows that stay miss one of
  // these, such as "take.4711", which has a single number after the name where a temporary file
  // has two.
  const std::vector<Case> cases = {
      {library / (".corvane-new-" + dead + "-abc123"), true, true},
      {library / (".corvane-import-" + dead + "-x1"), true, true},
      {library / (".corvane-new-" + alive + "-abc123"), true, false},  // a run still going
      {library / (".corvane-new-" + dead + "-abc124"), false, false},  // not a folder
      {library / ".corvane-new-abc", true, false},                     // no process id
      {library / "notes", true, false},
      {package.url / ("episode.json." + dead + ".17"), false, true},
      {package.transcripts() / ("s_a.json." + dead + ".9"), false, true},
      {package.url / ("episode.json." + alive + ".17"), false, false},
      {package.url / "recording-b.json", false, false},
      {package.url / "take.4711", false, false},
  };
  for (const auto& c : cases) {
    if (c.folder) {
      // The folders are filled, so sweeping them means removing a whole tree and not just an empty
      // folder.
      fs::create_directories(c.path / "media");
      spit(c.path / "media" / "a.caf", "audio");
    } else {
      spit(c.path, "bytes");
    }
  }
  // Both sweeps run before anything is checked, so a row also shows that neither sweep takes what
  // belongs to the other.
  RunFolders::sweepLibrary(library);
  RunFolders::sweepPackage(package);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), !c.swept) << c.path;
}

TEST(RunFolders, ReadsTheOwnerOfANameAndOfATemporaryFile) {
  EXPECT_EQ(RunFolders::owner(".corvane-new-4711-ab12cd"), 4711);
  EXPECT_EQ(RunFolders::owner(".corvane-import-4711-ab-cd"), std::nullopt);  // the random part has no "-"
  // In turn these have an empty process id, one that is not a number, no leading dot, and no
  // random part.
  for (const char* other : {".corvane-new--ab", ".corvane-new-x1-ab", "corvane-new-1-ab", ".corvane-new-1"})
    EXPECT_EQ(RunFolders::owner(other), std::nullopt) << other;
  // The process id is the part before the last, and a further number must follow it. The names
  // below lack that number, have letters in its place, or leave the file name or the process id
  // empty.
  EXPECT_EQ(temporaryWriter("episode.json.4711.99"), 4711);
  for (const char* other : {"episode.json", "episode.json.4711", "take.4711.x", ".4711.99", "a..99"})
    EXPECT_EQ(temporaryWriter(other), std::nullopt) << other;
}

}  // namespace package_confinement_tests
