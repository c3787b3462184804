/*
 * Checks on a real file system how episode files are stored: the durable write that replaces one
 * file as a whole, the package folder built on it, and the note kept for a recording. The tests
 * work in temporary folders and cause failures in two ways, by swapping single system calls in
 * FileCalls or by putting pipes, folders and damaged files where ordinary files belong. After an
 * operation they look at the result or its error code and often at what is left in the folder. The
 * code relies on POSIX calls such as fork, kill and mkfifo.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EpisodeFixture.hpp"
#include "PackageFiles.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/RecordingNote.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

namespace episode_package_tests {

using namespace VezuveVor;
namespace fs = std::filesystem;

namespace {

// Sorted because a directory is listed in no particular order. Hidden files count too, so a
// forgotten temporary file shows up whatever its name, but subfolders are not entered.
std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> result;
  for (const auto& entry : fs::directory_iterator(folder)) result.push_back(entry.path().filename().string());
  std::ranges::sort(result);
  return result;
}

}  // namespace

TEST(DurableWrite, WritesWholeFilesAndLeavesNothingBehind) {
  TempFolder folder;
  fs::path target = folder.path / "episode.json";
  ASSERT_TRUE(writeDurably("old", target));
  // The first write creates the file, this one replaces it, and both must work through the same
  // call.
  ASSERT_TRUE(writeDurably("new bytes", target));
  EXPECT_EQ(slurp(target), "new bytes");
  ASSERT_TRUE(writeDurably("", target));  // empty data still lands
  EXPECT_EQ(slurp(target), "");
  EXPECT_EQ(names(folder.path), std::vector<std::string>{"episode.json"});
  // That is mode 0644. A file renamed into place keeps its own mode, so a temporary file created
  // for its owner alone would show here.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(DurableWrite, EachFailingStepReportsItsErrorAndRemovesTheTemporaryFile) {
  // breakIt alters a working set of system calls; an error of 0 means that the write must succeed
  // in spite of it.
  struct Case {
    const char* name;
    std::function<void(FileCalls&)> breakIt;
    int error;
  };
  const std::vector<Case> cases = {
      {"write",
       [](FileCalls& c) {
         c.write = [](int, const void*, size_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       },
       ENOSPC},
      {"write interrupted, then done",
       [](FileCalls& c) {
         // The flag is shared through a pointer because the lambda can't change its own captures
         // and the callable may be copied; every copy then sees the same flag.
         auto interrupted = std::make_shared<bool>(false);
         c.write = [interrupted](int fd, const void* bytes, size_t count) -> ssize_t {
           // The first call fails as if a signal had come in, and later calls take at most 3
           // bytes. The 9 bytes of "new bytes" thus need three more calls, and a writer that
           // doesn't carry on after a short write would leave a cut-off file.
           if (!*interrupted) {
             *interrupted = true;
             errno = EINTR;
             return -1;
           }
           return ::write(fd, bytes, count > 3 ? 3 : count);  // short writes too
         };
       },
       0},
      {"sync",
       [](FileCalls& c) {
         c.sync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       EIO},
      {"rename",
       [](FileCalls& c) {
         // By this step the temporary file is complete, so a failure here checks that even a
         // finished one is removed.
         c.rename = [](int, const char*, const char*) {
           errno = EXDEV;
           return -1;
         };
       },
       EXDEV},
      {"folder sync is ignored",
       [](FileCalls& c) {
         auto calls = std::make_shared<int>(0);
         // The first sync is the file's and goes through; the next, the folder's, fails. By then
         // the new file is in place, so the write still counts as done. The comma expression sets
         // errno and yields -1.
         c.sync = [calls](int fd) { return ++*calls == 1 ? ::fsync(fd) : (errno = EIO, -1); };
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::path target = folder.path / "episode.json";
    spit(target, "old");
    // A fresh set for each case, so that one case's broken call doesn't reach the next.
    FileCalls calls = FileCalls::system();
    c.breakIt(calls);
    auto result = writeDurably("new bytes", target, calls);
    if (c.error == 0) {
      EXPECT_TRUE(result);
      EXPECT_EQ(slurp(target), "new bytes");
    } else {
      EXPECT_EQ(result.error(), DocumentError::io(c.error));
      // The target may change by the rename alone, so a failure at any step up to it leaves the
      // old bytes whole.
      EXPECT_EQ(slurp(target), "old");
    }
    EXPECT_EQ(names(folder.path), std::vector<std::string>{"episode.json"});
  }
}

TEST(DurableWrite, CreatesItsTemporaryFileExclusively) {
  TempFolder folder;
  FileCalls calls = FileCalls::system();
  // With the random number fixed, the temporary name is known beforehand: the target's name, the
  // process id and the number in decimal, joined by dots. The next lines put a file under exactly
  // that name.
  calls.random = [] { return 2864434397u; };
  fs::path squatter = folder.path / ("episode.json." + std::to_string(getpid()) + ".2864434397");
  spit(squatter, "someone else's");
  // An existing file of that name must make the write fail and stay untouched; opening it without
  // exclusive creation would overwrite it.
  EXPECT_EQ(writeDurably("x", folder.path / "episode.json", calls).error(), DocumentError::io(EEXIST));
  EXPECT_EQ(slurp(squatter), "someone else's");
  // A missing parent folder is an error and is not created on the way.
  EXPECT_EQ(writeDurably("x", folder.path / "missing" / "episode.json").error(), DocumentError::io(ENOENT));
}

TEST(DurableWrite, AKilledWriterNeverLeavesAPartialDocument) {
  TempFolder folder;
  fs::path target = folder.path / "episode.json";
  Episode small = fixtureEpisode();
  Episode large = fixtureEpisode();
  // The long script makes one of the two documents take longer to write, which raises the chance
  // that the kill falls in the middle of a write.
  large.rundown.parts[0].script = std::string(400000, 'a');
  const std::string a = EpisodeCoding::encode(small).value();
  const std::string b = EpisodeCoding::encode(large).value();
  // Written before the first fork, so the target exists even if a child is killed before it has
  // finished anything.
  ASSERT_TRUE(writeDurably(a, target));
  // A fixed seed repeats the same waiting times from run to run, though where the kill falls still
  // depends on scheduling.
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Loops until it is killed and so never returns into the test framework, where the child
      // would run the remaining tests a second time.
      for (int i = 0;; ++i) (void)writeDurably(i % 2 ? a : b, target);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, since kill may return earlier and a last write could
    // otherwise change the file while it is read.
    waitpid(child, &status, 0);
    std::string now = slurp(target);
    // Either whole document is right, depending on how far the child got. The folder's other files
    // aren't checked, because a killed writer can't remove its temporary file.
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    ASSERT_TRUE(EpisodeCoding::decode(now).has_value());
  }
}

TEST(EpisodePackage, NamesItsPlaces) {
  // This folder need not exist: the test only builds paths.
  EpisodePackage package{"/lib/e_1.corvane"};
  EXPECT_EQ(package.document(), "/lib/e_1.corvane/episode.json");
  EXPECT_EQ(package.peaks(), "/lib/e_1.corvane/peaks");
  EXPECT_EQ(package.transcript(EntityID{"s_a"}), fs::path("/lib/e_1.corvane/transcripts/s_a.json"));
  EXPECT_EQ(package.transcriptJob(EntityID{"s_a"}), fs::path("/lib/e_1.corvane/transcripts/s_a.job"));
  EXPECT_EQ(package.recordingNote(EntityID{"s_a"}), fs::path("/lib/e_1.corvane/recording-s_a.json"));
  EXPECT_EQ(package.isolated(EntityID{"s_a"}), fs::path("/lib/e_1.corvane/sound/s_a.clean.caf"));
  // The amounts are just an example. The expected names take their key from amounts.key(), so this
  // test fixes where the key goes and not how it looks.
  StudioSound::Amounts amounts{550, 0, 400, 500, 350, 700, 0};
  EXPECT_EQ(package.processed(EntityID{"s_a"}, amounts),
            fs::path("/lib/e_1.corvane/sound/s_a-" + amounts.key() + ".caf"));
  EXPECT_EQ(package.processedNote(EntityID{"s_a"}, amounts),
            fs::path("/lib/e_1.corvane/sound/s_a-" + amounts.key() + ".json"));
  EXPECT_EQ(package.file("takes/a.caf"), fs::path("/lib/e_1.corvane/takes/a.caf"));
  // An id becomes part of a file name, so ids with a slash, a leading dot or no characters give no
  // path instead of one outside their folder.
  for (const char* bad : {"../x", "..", ".hidden", "a/b", ""}) {
    EXPECT_FALSE(package.transcript(EntityID{bad})) << bad;
  }
  // Unlike an id, a file's path may have folders in it, but it must be relative, not empty and
  // free of parent steps.
  for (const char* bad : {"/etc/passwd", "media/../../x", "", ".."}) EXPECT_FALSE(package.file(bad)) << bad;
  // The name starts with two dots without being a parent step, so paths must be judged by whole
  // components and not by a search for "..".
  EXPECT_TRUE(package.file("media/..bed.wav"));
}

TEST(EpisodePackage, CreatesReadsAndWrites) {
  TempFolder library;
  fs::path url = library.path / "e_fixture.corvane";
  auto package = EpisodePackage::create(url, fixtureEpisode());
  ASSERT_TRUE(package);
  EXPECT_EQ(names(url), (std::vector<std::string>{"episode.json", "media", "peaks", "takes"}));
  EXPECT_EQ(package->read().value(), fixtureEpisode());

  spit(url / "media" / "keep.wav", "audio");
  Episode renamed = fixtureEpisode();
  renamed.title = "Renamed";
  // Creating over an existing package replaces its document and leaves the files in its folders
  // alone, which the next two checks show.
  ASSERT_TRUE(EpisodePackage::create(url, renamed));
  EXPECT_EQ(package->read()->title, "Renamed");
  EXPECT_EQ(slurp(url / "media" / "keep.wav"), "audio");

  // Valid JSON but no object, so the file can be read and the error concerns its content.
  spit(package->document(), "[]");
  EXPECT_EQ(package->read().error(), DocumentError::damaged("not an episode"));
  fs::remove(package->document());
  EXPECT_EQ(package->read().error(), DocumentError::io(2));
  fs::create_directory(package->document());  // not a file: unreadable, whatever the cause
  EXPECT_EQ(package->read().error(), DocumentError::io(2));

  spit(library.path / "file", "");
  // An ordinary file stands where the package's folder should go. The failure comes back as the
  // fixed code 5, not as the system's own reason.
  EXPECT_EQ(EpisodePackage::create(library.path / "file", renamed).error(), DocumentError::io(5));
}

TEST(EpisodePackage, KeepsPendingJobsAndListsRecordingNotes) {
  TempFolder folder;
  EpisodePackage package{folder.path};
  EntityID source{"s_a"};
  EXPECT_FALSE(package.pendingTranscript(source));
  EXPECT_TRUE(package.setPendingTranscript(std::nullopt, source));  // nothing to remove is fine
  ASSERT_TRUE(package.setPendingTranscript(" job-1\n", source));
  // The job's text comes back byte for byte, with its space and newline; a caller that needs it
  // trimmed has to do that itself.
  EXPECT_EQ(package.pendingTranscript(source), " job-1\n");
  // An empty file counts as no pending job, just like a missing one.
  spit(*package.transcriptJob(source), "");
  EXPECT_FALSE(package.pendingTranscript(source));
  ASSERT_TRUE(package.setPendingTranscript(std::nullopt, source));
  EXPECT_FALSE(fs::exists(*package.transcriptJob(source)));

  // The last two are no notes: one has the shape of a temporary file left beside a note, the other
  // lacks the dash and id. The c note is written before the b note so that the sorted result below
  // can't come from the order of creation.
  for (const char* name : {"recording-c.json", "recording-b.json", "recording-b.json.4711.99", "recording.json"}) {
    spit(folder.path / name, "{}");
  }
  EXPECT_EQ(package.recordingNotes(),
            (std::vector<fs::path>{folder.path / "recording-b.json", folder.path / "recording-c.json"}));
  // A folder that doesn't exist gives an empty list and no error.
  EXPECT_TRUE(EpisodePackage{folder.path / "absent"}.recordingNotes().empty());
}

TEST(EpisodePackage, ReadsTheTranscriptsThereAre) {
  TempFolder folder;
  EpisodePackage package{folder.path};
  EXPECT_TRUE(package.readTranscripts({}).empty());
  EXPECT_TRUE(package.readTranscripts({EntityID{"s_a"}}).empty());
  fs::create_directories(package.transcripts());
  spit(*package.transcript(EntityID{"s_bad"}), "{\"format\": 1}");
  // A damaged transcript and an id that gives no path are both left out without failing the call,
  // so the other transcripts would still be read.
  EXPECT_TRUE(package.readTranscripts({EntityID{"s_bad"}, EntityID{"../x"}}).empty());
}

// Damaged transcripts in a source's place, each told apart from a missing one, so that the open
// episode can say which track's words it lost; set aside beside, never over one set aside before.
TEST(EpisodePackage, TellsDamagedTranscriptsAndSetsThemAside) {
  TempFolder folder;
  EpisodePackage package{folder.path};
  fs::create_directories(package.transcripts());
  Transcript good;
  good.language = "en";
  good.words.push_back({"Hello", 0, 4800, Transcript::Word::Kind::word, 0});
  const std::string whole = TranscriptCoding::encode(good).value();
  ASSERT_TRUE(package.write(good, EntityID{"s_good"}));
  struct Case {
    std::string id;
    std::function<void(const fs::path&)> make;
  };
  // Each case damages the transcript in its own way: cut in half, bytes that are no text, valid
  // JSON of the wrong shape, a pipe and a folder. The noise is given its length because it
  // contains a zero byte, which would otherwise end the string. Nobody writes to the pipe, so a
  // reader that simply opened it would wait for ever.
  const std::vector<Case> cases{
      {"s_half", [&](const fs::path& at) { spit(at, whole.substr(0, whole.size() / 2)); }},
      {"s_noise", [](const fs::path& at) { spit(at, std::string("\x8f\x01\xfe{[\"\x00 ", 9) + std::string(300, '\xa7')); }},
      {"s_shape", [](const fs::path& at) { spit(at, R"({"words": {"text": "Hello"}, "language": 7})"); }},
      {"s_pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"s_folder", [](const fs::path& at) { fs::create_directories(at); }},
  };
  // The good and the missing source come first, so the list of unreadable ones can be compared
  // with the cases in their order.
  std::vector<EntityID> sources{EntityID{"s_good"}, EntityID{"s_missing"}};
  for (const auto& each : cases) {
    each.make(*package.transcript(EntityID{each.id}));
    sources.push_back(EntityID{each.id});
  }
  std::vector<EntityID> unreadable;
  const auto read = package.readTranscripts(sources, &unreadable);
  EXPECT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at(EntityID{"s_good"}), good);
  std::vector<EntityID> expected;
  for (const auto& each : cases) expected.push_back(EntityID{each.id});
  EXPECT_EQ(unreadable, expected) << "each damaged one told, the missing one not";

  for (const auto& each : cases) {
    const std::string name = each.id + ".json";
    EXPECT_EQ(package.setAside(name), name + ".aside") << each.id;
    // symlink_status looks at the entry itself without opening it or following a link, so it also
    // tells for the pipe and the folder whether something still stands there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(package.transcripts() / name))) << each.id;
    EXPECT_TRUE(fs::exists(fs::symlink_status(package.transcripts() / (name + ".aside")))) << each.id;
  }
  // The same source is damaged a second time while its first aside file still exists, so the new
  // one needs a number of its own.
  spit(*package.transcript(EntityID{"s_half"}), "again");
  EXPECT_EQ(package.setAside("s_half.json"), "s_half.json.aside-2") << "the first one set aside stays";
  EXPECT_EQ(slurp(package.transcripts() / "s_half.json.aside"), whole.substr(0, whole.size() / 2));
  EXPECT_EQ(package.setAside("s_none.json").error(), DocumentError::io(ENOENT));
  // The name must stay within the transcripts folder. Here ../episode.json would reach the
  // document, and it is refused as an invalid argument.
  EXPECT_EQ(package.setAside("../episode.json").error(), DocumentError::io(EINVAL));
}

// Parts heard so far are read only as regular files no longer than their bound, without waiting on
// a pipe; parts no pass could use or replace (another episode's source, a folder) are set aside.
TEST(EpisodePackage, ReadsPartsWithinTheirBoundAndTidiesTheOthers) {
  TempFolder folder;
  EpisodePackage package{folder.path};
  fs::create_directories(package.transcripts());
  // Dereferences the path without a check, so it must be given ids that make valid file names.
  const auto part = [&](const std::string& id) { return *package.transcriptPart(EntityID{id}); };
  spit(part("s_kept"), "words");
  spit(part("s_long"), std::string(4096, 'w'));
  ASSERT_EQ(::mkfifo(part("s_pipe").c_str(), 0600), 0);
  fs::create_directories(part("s_folder"));
  spit(part("s_gone"), "words");
  // The bound is inclusive: 4096 bytes pass a limit of 4096 and fail at 4095, and "words" just
  // fits into 5. The other rows each have their own code, so a caller can tell a pipe, a folder
  // and a missing part from one another.
  const struct {
    std::string id;
    std::size_t limit;
    std::optional<int> error;
  } cases[] = {
      {"s_kept", 5, std::nullopt}, {"s_long", 4096, std::nullopt}, {"s_long", 4095, EFBIG},
      {"s_pipe", 1 << 20, EINVAL}, {"s_folder", 1 << 20, EISDIR},  {"s_absent", 1 << 20, ENOENT},
  };
  for (const auto& each : cases) {
    const auto bytes = package.transcriptPartBytes(EntityID{each.id}, each.limit);
    if (each.error) EXPECT_EQ(bytes.error(), DocumentError::io(*each.error)) << each.id << " " << each.limit;
    else EXPECT_TRUE(bytes) << each.id << " " << each.limit;
  }

  // s_gone is left out on purpose: its part is a regular file but belongs to none of the episode's
  // sources, which is reason enough to set it aside.
  const std::vector<EntityID> sources{EntityID{"s_kept"}, EntityID{"s_long"}, EntityID{"s_pipe"}, EntityID{"s_folder"}};
  auto aside = package.tidyTranscripts(sources);
  std::ranges::sort(aside);
  EXPECT_EQ(aside, (std::vector<std::string>{"s_folder.part.json.aside", "s_gone.part.json.aside",
                                             "s_pipe.part.json.aside"}));
  EXPECT_EQ(slurp(part("s_kept")), "words");
  // Being longer than some reader's limit is no reason to be set aside; tidying looks at the kind
  // of file and at its source.
  EXPECT_TRUE(fs::is_regular_file(part("s_long")));
  EXPECT_TRUE(package.tidyTranscripts(sources).empty()) << "nothing more to tidy";
  // Written again once the folder in its place is gone.
  EXPECT_TRUE(package.setTranscriptPart(std::string("new"), EntityID{"s_folder"}));

  // The job's small files never hold a reader either.
  ASSERT_EQ(::mkfifo(package.hearingHere().c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(package.transcriptJob(EntityID{"s_kept"})->c_str(), 0600), 0);
  // Both would hang here if the pipes were opened for a plain read. Instead they count as not set.
  EXPECT_FALSE(package.hearsHere());
  EXPECT_FALSE(package.pendingTranscript(EntityID{"s_kept"}));
  // The write has to put a regular file in the pipe's place, or the next read would still find
  // nothing.
  ASSERT_TRUE(package.setHearsHere(true));
  EXPECT_TRUE(package.hearsHere());
}

// A write into a transcripts folder that cannot be made says the system's own reason.
TEST(EpisodePackage, TranscriptWritesSayWhyTheyFailed) {
  TempFolder folder;
  EpisodePackage package{folder.path};
  // With a file under the folder's name, no transcripts folder can be made, and both writes below
  // have to pass on ENOTDIR instead of a general code.
  spit(package.transcripts(), "a file in the folder's place");
  EXPECT_EQ(package.write(Transcript{}, EntityID{"s_a"}).error(), DocumentError::io(ENOTDIR));
  EXPECT_EQ(package.setTranscriptPart(std::string("words"), EntityID{"s_a"}).error(), DocumentError::io(ENOTDIR));
}

TEST(RecordingNote, ReadsBothRecords) {
  Episode e = fixtureEpisode();
  // The take is cut from this very source, so the pair is one a recording could leave.
  RecordingNote note{e.sources[0], e.takes[0]};
  EXPECT_EQ(RecordingNote::fromJson(note.toJson()).value(), note);
  auto json = note.toJson();
  // Neither record is optional: without the take the note is refused, and the error names the
  // missing key.
  json.erase("take");
  EXPECT_EQ(RecordingNote::fromJson(json).error(), "take: missing");
}

}  // namespace episode_package_tests
