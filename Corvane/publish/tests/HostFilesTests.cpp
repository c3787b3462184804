// The release folder for podcast hosts: chapters in milliseconds and the show notes over their
// edge cases, the tag in front of the MP3, a real export of a short episode read back by mutagen,
// eyeD3, ffprobe and identify, the earlier folder in the Trash under its own name, and a failure,
// a refused target or another episode's folder that leaves everything as it was.
#include "PublishPackage.hpp"

#include "HostFiles.hpp"
#include "ExportMessage.hpp"
#include "PublishData.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace Corvane;
using namespace PublishTest;
using Chapter = VezuveVor::ID3Tag::Chapter;
using namespace Qt::StringLiterals;

namespace {

// Lists the entry names directly in a folder, hidden ones included, in sorted order, because a
// directory walk promises no order and the tests compare whole lists. The error code keeps the
// walk from throwing, so a folder that does not exist gives the same empty list as an empty one.
std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) found.push_back(entry.path().filename().string());
  std::ranges::sort(found);
  return found;
}

// Reads a whole file. One that cannot be opened gives an empty array, so a comparison with real
// content fails with a readable message and does not stop the test.
QByteArray bytes(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Builds a source without a package on disk. The title goes to both the episode and the look,
// while the show is in the look alone and the number in the source itself. A number left out stays
// nullopt, which is different from any value given.
HostFiles::Source plain(std::string title, std::string show, std::optional<std::int64_t> number, std::string notes) {
  HostFiles::Source source;
  source.audio.episode = VezuveVor::Episode::makeNew(title, 0, 1);
  source.audio.episode.packaging.notes = std::move(notes);
  source.look.title = QString::fromStdString(title);
  source.look.show = QString::fromStdString(show);
  source.number = number;
  return source;
}

// A test's own Trash: the freedesktop one under XDG_DATA_HOME.
struct OwnTrash {
  QTemporaryDir data;
  // Member initialisers run before the constructor's body, so this holds the value from before the
  // variable is pointed at the temporary folder. Moving the read into the body after qputenv would
  // lose it.
  QByteArray before = qgetenv("XDG_DATA_HOME");
  OwnTrash() { qputenv("XDG_DATA_HOME", data.path().toUtf8()); }
  // The body of a destructor runs before the members go, so the variable stops naming the
  // temporary folder before that folder is deleted. The variable belongs to the whole process:
  // without this line later tests would send their trash to a path that is gone.
  ~OwnTrash() { qputenv("XDG_DATA_HOME", before); }
  fs::path trash() const { return fs::path(data.path().toStdString()) / "Trash"; }
};

}  // namespace

// Each row gives starts and a length in samples at 48,000 a second and the milliseconds expected
// from them. A chapter ends where the next one starts, and the last at the length given.
TEST(HostFilesChapters, MillisecondsAndTitlesOverTheEdgeCases) {
  const std::int64_t s = 48'000;
  struct Case {
    const char* what;
    std::vector<VezuveVor::Chapter> chapters;
    std::int64_t length;
    std::vector<Chapter> expected;
  };
  // In the truncation row 47 samples are 0.98 ms and 95 are 1.98 ms, so 0 and 1 are expected where
  // rounding would give 1 and 2. In the last row 5,000,000 seconds are 5,000,000,000 ms, more than
  // 32 bits hold, so the end stays at 4,294,967,295 and does not wrap to a small number. A blank
  // title takes its place counted from 1: the second chapter becomes "Part 2" even when the first
  // has a title.
  const Case cases[] = {
      {"none", {}, 10 * s, {}},
      {"the last ends at the length", {{0, "A"}, {5 * s, "B"}}, 9 * s, {{"A", 0, 5000}, {"B", 5000, 9000}}},
      {"blank titles are numbered by place", {{0, "A"}, {s, "  "}, {2 * s, ""}}, 3 * s,
       {{"A", 0, 1000}, {"Part 2", 1000, 2000}, {"Part 3", 2000, 3000}}},
      {"a length before the last start ends it where it starts", {{4 * s, "A"}}, 2 * s, {{"A", 4000, 4000}}},
      {"a negative start is 0", {{-s, "A"}, {s, "B"}}, 2 * s, {{"A", 0, 1000}, {"B", 1000, 2000}}},
      {"milliseconds are truncated", {{47, "A"}}, 95, {{"A", 0, 1}}},
      {"hours fit, beyond 32 bits is held", {{0, "A"}}, std::int64_t(5'000'000) * s,
       {{"A", 0, 4294967295u}}},
  };
  for (const auto& c : cases) EXPECT_EQ(HostFiles::id3Chapters(c.chapters, c.length), c.expected) << c.what;
}

// The text is made of blocks with one blank line between them: the title with its show line, the
// notes, the chapters. A block with nothing in it takes its blank line along, and the text ends in
// a single newline.
TEST(HostFilesNotes, TitleShowLineNotesAndChapters) {
  const std::int64_t s = 48'000;
  struct Case {
    const char* what;
    HostFiles::Source source;
    std::vector<VezuveVor::Chapter> chapters;
    QString expected;
  };
  // The chapter times show hours only from 3600 s on, and the leading unit is not padded: 65 s is
  // 1:05, 3599 s is 59:59, and 3725 s is 1 h 2 min 5 s, so 1:02:05. The start before zero is
  // written as 0:00. The fifth chapter's title is white space alone and becomes "Part 5", counted
  // over all chapters and not over the blank ones.
  const Case cases[] = {
      {"title alone", plain("T", "", std::nullopt, ""), {}, "T\n"},
      {"number without a show", plain("T", "", 7, ""), {}, "T\nEpisode 7\n"},
      {"show and number", plain("T", "Night Talk", 12, ""), {}, u"T\nNight Talk \u00B7 Episode 12\n"_s},
      {"notes of white space add nothing", plain("T", "S", std::nullopt, " \n\t "), {}, "T\nS\n"},
      {"notes trimmed, inner lines kept", plain("T", "", std::nullopt, "\n  a\n\nb  \n"), {}, "T\n\na\n\nb\n"},
      {"chapters with minutes, hours and blank titles",
       plain("T", "", std::nullopt, ""),
       {{-s, "Cold open"}, {65 * s, ""}, {3599 * s, "Last minute"}, {3600 * s, "Hour"}, {3725 * s, "  "}},
       "T\n\nChapters\n0:00 Cold open\n1:05 Part 2\n59:59 Last minute\n1:00:00 Hour\n1:02:05 Part 5\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostFiles::showNotes(c.source, c.chapters), c.expected) << c.what;
}

TEST(HostFilesTag, PutsTheTagInFrontOfEveryByteOfTheFile) {
  QTemporaryDir dir;
  const fs::path mp3 = fs::path(dir.path().toStdString()) / "a.mp3";
  // More than two chunks, so the copy's chunking is crossed.
  QByteArray audio(2'500'000, '\0');
  // The values repeat every 251 bytes. That is a prime, so no power of two is a multiple of it,
  // and a block of such a size that was dropped, repeated or swapped would put wrong values in its
  // place. A file of one repeated byte would hide that.
  for (qsizetype i = 0; i < audio.size(); ++i) audio[i] = char(i * 7 % 251);
  QFile out(QString::fromStdString(mp3.string()));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(audio);
  // Closing writes out what QFile still buffers. The tag is put on through the path, so without
  // this it could work on a shorter file.
  out.close();
  const VezuveVor::ID3Tag tag{"Title", "Show", 3, std::nullopt, {{"A", 0, 1000}}};
  ASSERT_TRUE(HostFiles::tag(mp3, tag));
  // The expected file is built from the tag's own bytes followed by the audio, so the comparison
  // covers the length, the order and the content at once. How the tag itself is laid out is left
  // to the peers in the export test.
  const auto head = tag.bytes();
  ASSERT_TRUE(head);
  EXPECT_EQ(bytes(mp3), QByteArray(reinterpret_cast<const char*>(head->data()), qsizetype(head->size())) + audio);
  EXPECT_EQ(names(mp3.parent_path()), std::vector<std::string>{"a.mp3"}) << "the working file is gone";
  EXPECT_FALSE(HostFiles::tag(mp3.parent_path() / "missing.mp3", tag));
  EXPECT_EQ(names(mp3.parent_path()), std::vector<std::string>{"a.mp3"}) << "a failed tag leaves nothing";
}

// The members go in reverse order: the Trash variable is restored first and the episode's files go
// after it. The show is added to the setup here, so source() and target() both depend on this
// constructor having run.
class HostFilesExport : public ::testing::Test {
 protected:
  Episode made{"Night sounds"};
  OwnTrash trash;
  HostFilesExport() { made.setup.add(u"Night Talk"_s, StudioSetup::People::solo); }

  // Makes a new source for each export from a short-lived PublishData, so nothing of an earlier
  // run is carried over in the model. The number 12 and the show added by the constructor have to
  // agree with the folder named in target().
  HostFiles::Source source() {
    PublishData data(made.open, &made.setup, 12, QString::fromStdString(made.exports.string()), {});
    return data.source();
  }
  fs::path target() const { return made.exports / "Night Talk" / "Episode 12"; }
  // The real audio export with the test's video step. A test that needs a step to fail takes this
  // value and replaces one member, as the failure test does.
  HostFiles::Steps steps() const { return {&ExportData::exportNow, testVideo()}; }
};

TEST_F(HostFilesExport, TheFolderHoldsEveryFileAndPeersReadThem) {
  std::vector<double> reports;
  // Reports are collected under a lock, so the callback may come from several threads. They are
  // read without it further down, which counts on no report arriving after make() has returned.
  std::mutex reported;
  const auto files = HostFiles::make(
      source(), target(), made.exports,
      [&](double p) {
        std::lock_guard lock(reported);
        reports.push_back(p);
      },
      {}, steps());
  ASSERT_TRUE(files) << files.error().detail.toStdString();
  std::vector<std::string> returned;
  for (const auto& file : *files) returned.push_back(file.filename().string());
  // The returned paths come in a fixed order, so this list is compared unsorted. The folder is
  // then compared with a sorted copy that also has the mark: the mark lies in the folder but is
  // not among the files handed back.
  EXPECT_EQ(returned, (std::vector<std::string>{"Night sounds.mp3", "Night sounds.m4a", "Night sounds.wav", "Cover.jpg",
                                                "Show notes.txt", "Night sounds.srt", "Night sounds.mp4",
                                                "YouTube thumbnail.jpg"}));
  auto sorted = returned;
  sorted.push_back(HostFiles::markName);
  std::ranges::sort(sorted);
  EXPECT_EQ(names(target()), sorted) << "exactly these files, and the mark";
  // The mark is the episode's id and a newline. A later export reads the folder's owner from it,
  // so a change to this form changes which folders are taken for the episode's own.
  EXPECT_EQ(bytes(target() / HostFiles::markName), QByteArray::fromStdString(made.open->episode().id.value + "\n"));
  EXPECT_EQ(names(made.exports / "Night Talk"), std::vector<std::string>{"Episode 12"}) << "no working folder left";
  ASSERT_FALSE(reports.empty());
  EXPECT_DOUBLE_EQ(reports.back(), 1.0);
  EXPECT_TRUE(std::ranges::all_of(reports, [](double p) { return p >= 0 && p <= 1; }));

  const QString mp3 = QString::fromStdString((target() / "Night sounds.mp3").string());
  const QString m4a = QString::fromStdString((target() / "Night sounds.m4a").string());
  // mutagen reads the MP3's tag.
  const QByteArray tag = output("/usr/bin/python3", {"-c", R"(
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
print("TIT2", t["TIT2"].text[0])
print("TPE1", t["TPE1"].text[0])
print("TALB", t["TALB"].text[0])
print("TRCK", t["TRCK"].text[0])
print("TCON", t["TCON"].text[0])
pic = t.getall("APIC")[0]
print("APIC", pic.mime, pic.data[:2].hex())
print("CTOC", len(t.getall("CTOC")))
print("CHAP", len(t.getall("CHAP")))
print("SIZE", t.size)
)", mp3});
  // The script's output is searched line by line and printed on a failure. When mutagen cannot
  // read the file the expected text is missing, and the message shows whatever was printed
  // instead.
  EXPECT_TRUE(tag.contains("TIT2 Night sounds")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("TPE1 Night Talk")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("TALB Night Talk")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("TRCK 12")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("TCON Podcast")) << tag.toStdString();
  // ffd8 are the first two bytes of any JPEG, so this checks the picture's data as well as the
  // type the tag declares for it.
  EXPECT_TRUE(tag.contains("APIC image/jpeg ffd8")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("CTOC 1")) << tag.toStdString();
  EXPECT_TRUE(tag.contains("CHAP 2")) << tag.toStdString();
  // The bytes after the tag are the exported MP3: they start with an MPEG frame.
  const QByteArray all = bytes(target() / "Night sounds.mp3");
  // When the script printed no size, indexOf gives -1, the text cut from there does not read as a
  // number and the size becomes 0. The first assertion below then stops the test before any byte
  // is looked up.
  const qsizetype sizeAt = tag.indexOf("SIZE ");
  const qsizetype tagSize = tag.mid(sizeAt + 5).trimmed().toLongLong();
  // An ID3v2 header alone takes 10 bytes, so a real tag is longer. The next assertion makes sure
  // two bytes follow the tag, which the lookups after it need.
  ASSERT_GT(tagSize, 10);
  ASSERT_GT(all.size(), tagSize + 2);
  // An MPEG audio frame starts with eleven set bits: a byte of 0xFF and the top three bits of the
  // next. The cast is needed because char may be signed, where 0xFF would compare as -1.
  EXPECT_EQ(quint8(all[tagSize]), 0xFF);
  EXPECT_EQ(quint8(all[tagSize + 1]) & 0xE0, 0xE0);
  // The cover in the tag is 1400 x 1400.
  const QByteArray picture = output("/usr/bin/python3", {"-c", R"(
import sys
from mutagen.id3 import ID3
open(sys.argv[2], "wb").write(ID3(sys.argv[1]).getall("APIC")[0].data)
)", mp3, QString::fromStdString((made.root / "apic.jpg").string())});
  EXPECT_EQ(output("identify", {"-format", "%m %wx%h", QString::fromStdString((made.root / "apic.jpg").string())}),
            "JPEG 1400x1400");
  // eyeD3 and ffprobe read the MP3.
  const QByteArray eyed3 = output("eyeD3", {mp3});
  EXPECT_TRUE(eyed3.contains("Night sounds")) << eyed3.toStdString();
  EXPECT_TRUE(output("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", mp3})
                  .contains("mp3"));

  // mutagen reads the M4A's metadata; it has no track number.
  const QByteArray described = output("/usr/bin/python3", {"-c", R"(
import sys
from mutagen.mp4 import MP4
m = MP4(sys.argv[1])
print("nam", m.tags.get("\xa9nam"))
print("ART", m.tags.get("\xa9ART"))
print("alb", m.tags.get("\xa9alb"))
print("trkn", m.tags.get("trkn"))
c = m.tags.get("covr")
print("covr", len(c), c[0].imageformat == 13 if c else None)
)", m4a});
  EXPECT_TRUE(described.contains("nam ['Night sounds']")) << described.toStdString();
  EXPECT_TRUE(described.contains("ART ['Night Talk']")) << described.toStdString();
  EXPECT_TRUE(described.contains("alb ['Night Talk']")) << described.toStdString();
  EXPECT_TRUE(described.contains("trkn None")) << described.toStdString();
  // One picture, and its format is 13, which is mutagen's value for a JPEG cover.
  EXPECT_TRUE(described.contains("covr 1 True")) << described.toStdString();
  EXPECT_TRUE(output("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name", "-of",
                                 "csv=p=0", m4a})
                  .contains("aac"));

  // The cover in the folder is the large one, 3000 pixels a side, while the MP3 carries 1400. The
  // two are checked apart because a mix-up would still leave a valid picture in both places.
  EXPECT_EQ(output("identify", {"-format", "%m %wx%h", QString::fromStdString((target() / "Cover.jpg").string())}),
            "JPEG 3000x3000");
  EXPECT_EQ(output("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height", "-of",
                               "csv=p=0", QString::fromStdString((target() / "Night sounds.mp4").string())})
                .trimmed(),
            "1920,1080");
  // The captions parse as SubRip.
  const QByteArray subtitles = output("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                                  QString::fromStdString((target() / "Night sounds.srt").string())});
  EXPECT_TRUE(subtitles.contains("subrip")) << subtitles.toStdString();
  EXPECT_TRUE(bytes(target() / "Night sounds.srt").contains("night")) << "the words are captioned";
  // The notes are compared byte for byte, as UTF-8: C2 B7 is the middle dot. The space after \xB7
  // matters, since a hex escape takes in every hex digit that follows and the E of "Episode" is
  // one. The second chapter has a blank title and starts at two seconds, so it reads "0:02 Part
  // 2".
  EXPECT_EQ(bytes(target() / "Show notes.txt"),
            "Night sounds\nNight Talk \xC2\xB7 Episode 12\n\nWhere the night goes.\nSecond line.\n\nChapters\n0:00 Hello\n0:02 Part 2\n");
}

TEST_F(HostFilesExport, ASecondExportReplacesTheFolderAndTrashesTheFirst) {
  ASSERT_TRUE(HostFiles::make(source(), target(), made.exports, [](double) {}, {}, steps()));
  // A file no export makes. The first run left the mark with this episode's id, so the folder
  // still counts as its own and is replaced; without a mark an unknown file would make the export
  // leave the folder alone, as the test after this one shows.
  QFile stray(QString::fromStdString((target() / "stray.txt").string()));
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  stray.close();
  // A working folder a killed run left beside the target goes at the next export.
  fs::create_directories(made.exports / "Night Talk" / ".Episode 12.0B0E6B3E-4D2E-4F8A-9C3D-1E2F3A4B5C6D");
  ASSERT_TRUE(HostFiles::make(source(), target(), made.exports, [](double) {}, {}, steps()));
  EXPECT_FALSE(fs::exists(target() / "stray.txt")) << "files of the earlier run never mix in";
  // The list includes hidden names, so this one comparison shows that both the leftover working
  // folder and the one this run used are gone.
  EXPECT_EQ(names(made.exports / "Night Talk"), std::vector<std::string>{"Episode 12"});
  // The freedesktop Trash keeps the things themselves in "files" and a record for each under the
  // same name in "info". There is one entry because the first export had no earlier folder to
  // move.
  const auto trashed = names(trash.trash() / "files");
  ASSERT_EQ(trashed.size(), 1u);
  EXPECT_TRUE(fs::exists(trash.trash() / "files" / trashed[0] / "stray.txt"));
  // The Trash restores it under its own name, where it was.
  EXPECT_EQ(trashed[0], "Episode 12");
  const QByteArray info = bytes(trash.trash() / "info" / (trashed[0] + ".trashinfo"));
  EXPECT_TRUE(info.startsWith("[Trash Info]")) << info.toStdString();
  // The text searched for is 6 characters long, so this is where the path starts. When it is
  // missing, indexOf gives -1 and the sum is 5, which the assertion below catches.
  const qsizetype path = info.indexOf("\nPath=") + 6;
  ASSERT_GT(path, 6) << info.toStdString();
  // The record stores the path percent-encoded, with %20 for the spaces in "Night Talk" and
  // "Episode 12", so it is decoded before it is compared.
  EXPECT_EQ(QUrl::fromPercentEncoding(info.mid(path, info.indexOf('\n', path) - path)),
            QString::fromStdString(target().string()));
  EXPECT_TRUE(info.contains("DeletionDate=")) << info.toStdString();
}

TEST_F(HostFilesExport, AFolderOfAnotherEpisodeIsLeftByteForByte) {
  struct Case {
    const char* what;
    std::optional<std::string> mark;
    std::vector<std::string> files;
    bool replaced;
  };
  const std::string own = made.open->episode().id.value;
  // Where there is a mark it decides alone: another id refuses a folder whose file name fits, and
  // this episode's id accepts a file under an earlier title. Without a mark the file names decide,
  // and one name the export would not make under the current title is enough to refuse, as "notes
  // for me.txt" is beside "Night sounds.mp3".
  const Case cases[] = {
      {"another title, made before marks", std::nullopt, {"Older talk.mp3", "Show notes.txt"}, false},
      {"a file of someone's own", std::nullopt, {"Night sounds.mp3", "notes for me.txt"}, false},
      {"marked for another episode", "e-another", {"Night sounds.mp3"}, false},
      {"this episode's, made before marks", std::nullopt, {"Night sounds.mp3", "Cover.jpg", "YouTube thumbnail.jpg"}, true},
      {"this episode's under its earlier title", own, {"Earlier title.mp3"}, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(target());
    // The Trash is emptied for each row as well. A second "Episode 12" beside the first could not
    // keep its plain name there, and the check for that name would fail.
    fs::remove_all(trash.trash());
    fs::create_directories(target());
    // Being a map, this keeps the names in sorted order, so the list built from it further down
    // can be compared with names() directly.
    std::map<std::string, QByteArray> before;
    for (const std::string& file : c.files) {
      QFile out(QString::fromStdString((target() / file).string()));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      // The content is made from the row and the file name, so a file swapped with another or left
      // over from an earlier row is noticed. The QFile closes at the end of each round, which
      // writes the bytes before the export looks at the folder.
      before[file] = QByteArray::fromStdString(c.what + file);
      out.write(before[file]);
    }
    if (c.mark) {
      QFile out(QString::fromStdString((target() / HostFiles::markName).string()));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(QByteArray::fromStdString(*c.mark + "\n"));
      before[HostFiles::markName] = QByteArray::fromStdString(*c.mark + "\n");
    }
    const auto result = HostFiles::make(source(), target(), made.exports, [](double) {}, {}, steps());
    EXPECT_EQ(bool(result), c.replaced) << c.what;
    if (c.replaced) {
      EXPECT_EQ(names(trash.trash() / "files"), std::vector<std::string>{"Episode 12"}) << c.what;
      // A result that holds files has no error, so the checks below must not be reached for a
      // folder that was replaced.
      continue;
    }
    EXPECT_EQ(result.error().kind, HostFiles::Failure::Kind::taken) << c.what;
    EXPECT_EQ(result.error().detail, u"Episode 12"_s) << c.what;
    std::vector<std::string> left;
    for (const auto& [file, content] : before) {
      left.push_back(file);
      EXPECT_EQ(bytes(target() / file), content) << c.what << " " << file;
    }
    EXPECT_EQ(names(target()), left) << c.what;
    EXPECT_EQ(names(made.exports / "Night Talk"), std::vector<std::string>{"Episode 12"}) << "no working folder left";
    EXPECT_FALSE(fs::exists(trash.trash() / "files")) << c.what;
  }
}

TEST_F(HostFilesExport, AFailureInTheMiddleLeavesTheEarlierFolderUntouched) {
  ASSERT_TRUE(HostFiles::make(source(), target(), made.exports, [](double) {}, {}, steps()));
  const auto before = names(target());
  const QByteArray notes = bytes(target() / "Show notes.txt");
  HostFiles::Steps failing = steps();
  failing.video = [](const HostFiles::Source&, const fs::path&, const fs::path&, const fs::path& folder,
                     const QString& name, const HostFiles::Progress&,
                     std::stop_token) -> std::expected<std::vector<fs::path>, HostFiles::Failure> {
    // Leaves a partial movie in the folder the step was given before it reports the failure, so
    // the cleanup has a real file to remove and not just an empty folder.
    QFile half(QString::fromStdString((folder / (name.toStdString() + ".mp4")).string()));
    half.open(QIODevice::WriteOnly);
    half.write("half a movie");
    return std::unexpected(HostFiles::Failure{HostFiles::Failure::Kind::files, std::nullopt, "No space left"});
  };
  const auto failed = HostFiles::make(source(), target(), made.exports, [](double) {}, {}, failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().detail, "No space left");
  EXPECT_EQ(names(target()), before);
  EXPECT_EQ(bytes(target() / "Show notes.txt"), notes);
  EXPECT_EQ(names(made.exports / "Night Talk"), std::vector<std::string>{"Episode 12"}) << "no working folder left";
  EXPECT_FALSE(fs::exists(trash.trash() / "files")) << "nothing went to the Trash";

  // A stop before the video ends the same way.
  std::stop_source stop;
  // The stop is requested before make() starts, so the token is already stopped at the first check
  // and the outcome does not depend on timing.
  stop.request_stop();
  const auto stopped = HostFiles::make(source(), target(), made.exports, [](double) {}, stop.get_token(), steps());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, HostFiles::Failure::Kind::cancelled);
  EXPECT_EQ(names(target()), before);
  EXPECT_EQ(names(made.exports / "Night Talk"), std::vector<std::string>{"Episode 12"});
}

TEST_F(HostFilesExport, RefusesEveryTargetButAnEpisodesFolderBeforeTouchingAnything) {
  fs::create_directories(made.exports / "Show" / "Keep");
  const fs::path outside = made.root / "elsewhere" / "Show" / "Episode";
  // A target has to lie exactly two levels below Exports, under a name that is not hidden and with
  // no step upwards. The list has the root, one level, three levels, a hidden name, a path
  // outside, and two with "..": the last of these leads back to Exports/Show, which is one level
  // deep.
  const fs::path refused[] = {made.exports, made.exports / "Show", made.exports / "Show" / ".hidden",
                              made.exports / "Show" / "..", made.exports / ".." / "Exports" / "Show", outside,
                              made.exports / "Show" / "Keep" / "deeper"};
  for (const auto& target : refused) {
    const auto result = HostFiles::make(source(), target, made.exports, [](double) {}, {}, steps());
    ASSERT_FALSE(result) << target;
    EXPECT_EQ(result.error().kind, HostFiles::Failure::Kind::refused) << target;
  }
  // Looking at the folders after all the refusals shows that none of them made a show folder, a
  // working folder or the path outside first and refused afterwards.
  EXPECT_EQ(names(made.exports), std::vector<std::string>{"Show"});
  EXPECT_EQ(names(made.exports / "Show"), std::vector<std::string>{"Keep"});
  EXPECT_FALSE(fs::exists(made.root / "elsewhere"));
}

TEST(HostFilesCommand, SaysWhyNothingWasMadeAndExitsNonZero) {
  // An episode with nothing recorded has nothing to export.
  QTemporaryDir home;
  const fs::path library = fs::path(home.path().toStdString()) / "Music" / "Corvane";
  const fs::path package = library / "e.corvane";
  ASSERT_TRUE(VezuveVor::EpisodePackage::create(package, VezuveVor::Episode::makeNew("Empty", 0, 1)));
  QProcess tool;
  tool.start(STAGETOOL, {u"hostfiles"_s, QString::fromStdString(package.string()), u"--home"_s, home.path(),
                         u"--number"_s, u"3"_s});
  ASSERT_TRUE(tool.waitForFinished(120000));
  EXPECT_EQ(tool.exitCode(), 1);
  // Qt may say something of its own first; the last line is the model's message.
  EXPECT_EQ(tool.readAllStandardError().trimmed().split('\n').last(),
            exportMessage(StudioAudio::ExportError::nothing()).toUtf8());
  EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
  EXPECT_EQ(names(library / "Exports" / "Corvane"), std::vector<std::string>{}) << "no working folder left";

  // A number that does not read exits with 2, apart from the 1 of an export that failed, so a
  // calling script can tell a wrong call from an episode that could not be made. The same QProcess
  // can start again because its first run has finished.
  tool.start(STAGETOOL, {u"hostfiles"_s, QString::fromStdString(package.string()), u"--number"_s, u"x"_s});
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 2);
}

// A time limit's SIGTERM while the folder is made stops the export as the stage's cancel does:
// the tool says so, exits with 1 and leaves nothing in the library's Exports folder.
TEST(HostFilesCommand, ASignalStopsTheExportAndLeavesNothingBehind) {
  PublishTest::Episode made;
  QProcess tool;
  tool.start(STAGETOOL, {u"hostfiles"_s, QString::fromStdString(made.package.url.string()), u"--home"_s,
                         QString::fromStdString(made.root.string())});
  ASSERT_TRUE(tool.waitForStarted(60000));
  // Once its working folder is there, the export is under way.
  const auto working = [&] {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(made.exports, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->path().filename().string().starts_with(".")) return true;
    return false;
  };
  // Waits for the working folder or the tool's end, whichever comes first, so a quick export does
  // not use up the two minutes. qWaitFor runs the event loop, which QProcess needs to notice that
  // the tool has ended.
  const bool caught = QTest::qWaitFor([&] { return working() || tool.state() == QProcess::NotRunning; }, 120000);
  ASSERT_TRUE(caught);
  if (tool.state() == QProcess::NotRunning) GTEST_SKIP() << "the export ended before it could be stopped";
  tool.terminate();
  ASSERT_TRUE(tool.waitForFinished(120000));
  // A normal exit means the tool handled the signal and left by itself. Had the signal killed it,
  // QProcess would report a crash and the exit code below would say nothing.
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 1);
  EXPECT_TRUE(tool.readAllStandardError().contains("stopped before the release folder was made"));
  // Collects files and skips folders: an empty show folder may stay behind, but no file may.
  std::vector<std::string> left;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(made.exports, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (!it->is_directory()) left.push_back(it->path().string());
  EXPECT_EQ(left, std::vector<std::string>{}) << "nothing of the export is kept";
}

TEST(HostFilesNames, TitlesWithNothingFileSafeExportIntoAFolderOfTheirOwn) {
  struct Case {
    const char* title;
    const char* show;  // none when empty
    std::optional<std::int64_t> number;
    const char* folder;  // under Exports
    const char* base;
  };
  // A title with nothing usable falls back to "Untitled episode" and a show to "Corvane", each by
  // itself. In the second row the number names the folder, "Episode 3", while the files in it
  // still take the title's fallback.
  const Case cases[] = {
      {"...", "", std::nullopt, "Corvane/Untitled episode", "Untitled episode"},
      {"///", "...", 3, "Corvane/Episode 3", "Untitled episode"},
      {".", "Night Talk", std::nullopt, "Night Talk/Untitled episode", "Untitled episode"},
  };
  for (const auto& c : cases) {
    Episode made{c.title, false, {}, ""};
    if (*c.show) made.setup.add(QString::fromUtf8(c.show), StudioSetup::People::solo);
    // A folder that belongs to something else. It has to be there afterwards as the one neighbour
    // of the new show folder.
    fs::create_directories(made.exports / "Keep");
    PublishData data(made.open, &made.setup, c.number, QString::fromStdString(made.exports.string()), {});
    const fs::path target = data.folder().toStdString();
    EXPECT_EQ(target, made.exports / c.folder) << c.title;
    // The model's own folder is given to make(), which refuses hidden names and wrong depths. A
    // fallback that let "..." through as a folder name would fail here.
    const auto files =
        HostFiles::make(data.source(), target, made.exports, [](double) {}, {}, {&ExportData::exportNow, testVideo()});
    ASSERT_TRUE(files) << c.title << " " << files.error().detail.toStdString();
    EXPECT_EQ(files->front().filename(), std::string(c.base) + ".mp3") << c.title;
    // The first part of the folder is the show's: "Corvane/Episode 3" gives "Corvane". The sort is
    // needed because "Night Talk" comes after "Keep" while "Corvane" comes before it.
    std::vector<std::string> expected{fs::path(c.folder).begin()->string(), "Keep"};
    std::ranges::sort(expected);
    EXPECT_EQ(names(made.exports), expected) << c.title;
    EXPECT_TRUE(std::ranges::none_of(names(target),
                                     [](const std::string& n) { return n.starts_with('.') && n != HostFiles::markName; }))
        << "no release file has a hidden name";
  }
}
