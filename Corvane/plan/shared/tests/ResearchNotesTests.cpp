/*
 * Tests the copying of notes into a package and the reading of their text, on real files in a
 * temporary folder. PDFs and .docx archives are made in memory by helpers, and a shell script
 * takes the place of antiword. Most tests go through ResearchNotes; the limits of the .doc reader
 * are tested on NoteReaders directly, since they are passed there.
 */
#include "NoteReaders.hpp"
#include "ResearchNotes.hpp"

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QImage>
#include <zip.h>

#include <QBuffer>
#include <QDir>
#include <QStringEncoder>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

using namespace Corvane;

namespace {

// Gives each test its own temporary folder with an empty package in it; the folder goes with the
// fixture.
class Notes : public ::testing::Test {
 protected:
  // `dir` is declared before `package` and so exists when the package's path is made from it.
  Notes() : package{QDir(dir.path()).filePath(QStringLiteral("E.corvane")).toStdString()} {
    QDir().mkpath(QString::fromStdString(package.url.string()));
  }
  // Writes a source file beside the package, not in it, and gives its URL as a file chooser would.
  QUrl file(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(path);
  }
  // The names now in the package's notes folder; a missing folder gives an empty list.
  QStringList kept() const {
    return QDir(QString::fromStdString((package.url / "notes").string())).entryList(QDir::Files);
  }

  QTemporaryDir dir;
  VezuveVor::EpisodePackage package;
};

}  // namespace

TEST_F(Notes, NothingGivenMakesNoFolder) {
  const auto notes = ResearchNotes::add({}, package);
  ASSERT_TRUE(notes);
  EXPECT_TRUE(notes->empty());
  EXPECT_FALSE(QDir(QString::fromStdString((package.url / "notes").string())).exists());
}

TEST_F(Notes, FilesAreCopiedUnderNewNamesWithTheirExtensionLowerCased) {
  const QUrl pdf = file(QStringLiteral("Paper.PDF"), "%PDF");
  const QUrl bare = file(QStringLiteral("README"), "words");
  // The same PDF is given twice, to show that add() does not merge repeats.
  const auto notes = ResearchNotes::add({pdf, bare, pdf}, package);
  ASSERT_TRUE(notes) << notes.error().message();
  ASSERT_EQ(notes->size(), 3u);
  EXPECT_EQ((*notes)[0].name, "Paper.PDF");
  EXPECT_TRUE((*notes)[0].file.starts_with("notes/n_"));
  EXPECT_TRUE((*notes)[0].file.ends_with(".pdf"));
  EXPECT_EQ((*notes)[1].name, "README");
  // A name without an extension gets no trailing dot either.
  EXPECT_EQ((*notes)[1].file.find('.'), std::string::npos);
  EXPECT_EQ((*notes)[2].name, "Paper.PDF");
  // Two copies of one source, each under its own name.
  EXPECT_NE((*notes)[2].file, (*notes)[0].file);
  QFile copy(QString::fromStdString((package.url / (*notes)[1].file).string()));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "words");
}

TEST_F(Notes, AFailedCopyTakesThisCallsCopiesBack) {
  const QUrl first = file(QStringLiteral("a.txt"), "a");
  // A note from an earlier call, which the failing call below must leave alone.
  ASSERT_TRUE(ResearchNotes::add({first}, package));
  const QUrl second = file(QStringLiteral("b.txt"), "b");
  const QUrl gone = QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("gone.txt")));
  // The first file is copied, the second can't be opened and the third is not reached.
  const auto failed = ResearchNotes::add({second, gone, first}, package);
  ASSERT_FALSE(failed);
  // The cause of the failed opening comes back, not an error from the clean-up.
  EXPECT_EQ(failed.error(), std::make_error_code(std::errc::no_such_file_or_directory));
  // The earlier call's note stays; this call's first copy went.
  EXPECT_EQ(kept().size(), 1);
}

TEST_F(Notes, TheTextOfEachKindOfNote) {
  // Its accented letters are single bytes in Latin-1 and, followed by plain letters, no valid
  // UTF-8, so "latin.txt" can't pass as UTF-8.
  const QString french = QString::fromUtf8(
      "Le r\u00eave est une activit\u00e9 mentale qui se produit pendant le sommeil. On a longtemps pens\u00e9 que "
      "les r\u00eaves \u00e9taient des messages; aujourd'hui on \u00e9tudie leur r\u00f4le dans la m\u00e9moire. "
      "Pr\u00e8s de la moiti\u00e9 des gens se souviennent d'un r\u00eave chaque semaine.");
  // Writes the byte order mark FE FF first, from which the reader can tell the encoding.
  QStringEncoder bigEndian(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
  // A case without a text expects nothing. Byte arrays that hold zero bytes are given their
  // length, as a plain literal would end at the first zero. The mixed-case extensions show that
  // case doesn't matter.
  const struct {
    const char* name;
    QByteArray bytes;
    std::optional<QString> text;
  } cases[] = {
      {"a.md", "\xEF\xBB\xBF# Dreams\nThey sort the day.", QStringLiteral("# Dreams\nThey sort the day.")},
      {"README", "words", QStringLiteral("words")},
      {"latin.txt", french.toLatin1(), french},
      {"wide.TEXT", bigEndian.encode(french), french},
      {"blank.txt", "  \n\t\r\n", std::nullopt},
      {"empty.txt", "", std::nullopt},
      {"broken.pdf", "%PDF-1.4 not really", std::nullopt},
      {"broken.docx", "PK\x03\x04 word/document.xml", std::nullopt},
      {"notes.markdown", "- one\n- two", QStringLiteral("- one\n- two")},
      {"little.UTF16", QByteArray("\xFF\xFE", 2) + QByteArray("h\0i\0", 4), QStringLiteral("hi")},
      {"styled.RTF",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red0\\green0\\blue0;}"
       "{\\*\\generator Writer;}\\f0\\fs24 Caf\\'e9 \\b open\\b0\\par Na\\u239?ve \\{x\\}\\tab end}",
       QString::fromUtf8("Caf\u00e9 open\nNa\u00efve {x}\tend")},
      {"fake.rtf", "not rich text at all", std::nullopt},
      // Bytes no encoding explains.
      {"noise.txt", QByteArray("\x00\x9f\x00\x81\xfe\x00\x00\x8d\x01\x02", 10), std::nullopt},
  };
  for (const auto& c : cases) {
    const QUrl url = file(QString::fromUtf8(c.name), c.bytes);
    EXPECT_EQ(ResearchNotes::text(std::filesystem::path(url.toLocalFile().toStdString())), c.text) << c.name;
  }
  // A missing file gives nothing, just as an unreadable one does.
  EXPECT_EQ(ResearchNotes::text(std::filesystem::path(QDir(dir.path()).filePath(QStringLiteral("gone.txt")).toStdString())),
            std::nullopt);
}

TEST_F(Notes, APackagesNoteIsReadOnlyAsARegularFileBeneathItsNotes) {
  const auto notes = ResearchNotes::add({file(QStringLiteral("Mine.txt"), "Dreams replay the day.")}, package);
  ASSERT_TRUE(notes && notes->size() == 1u);
  EXPECT_EQ(ResearchNotes::text((*notes)[0].file, package), QStringLiteral("Dreams replay the day."));
  // A pipe would never end: it is refused before anything waits on it.
  const std::string pipe = (package.url / "notes" / "n_pipe.txt").string();
  // Nothing writes to this pipe, so an opening that waited would hang the test.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(ResearchNotes::text("notes/n_pipe.txt", package), std::nullopt);
  // The folder itself is no note.
  EXPECT_EQ(ResearchNotes::text("notes", package), std::nullopt);
  EXPECT_EQ(ResearchNotes::text((*notes)[0].file.substr(6), package), std::nullopt);  // not under notes/
  // This path leads to the very same note, yet ".." is refused whatever it resolves to.
  EXPECT_EQ(ResearchNotes::text("notes/../notes/" + (*notes)[0].file.substr(6), package), std::nullopt);
}

namespace {

// A PDF of pages drawn with the given words; a page without words holds only a picture.
QByteArray pdfOf(const QStringList& pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots an inch one unit is one point, so the positions below lie well inside the page.
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  for (qsizetype i = 0; i < pages.size(); ++i) {
    // The writer starts on its first page, so a new one is needed only from the second on.
    if (i > 0) writer.newPage();
    if (pages[i].isEmpty()) {
      QImage picture(200, 100, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      painter.drawImage(QPoint(40, 40), picture);
    } else {
      painter.drawText(QPoint(40, 80), pages[i]);
    }
  }
  // Ending the painter finishes the PDF; without it `bytes` would be returned incomplete.
  painter.end();
  return bytes;
}

// A .docx as Word writes it, reduced to its document part.
QByteArray docxOf(const QByteArray& body) {
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
      body + "</w:body></w:document>";
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close() gives up the archive's hold on the source, so a second one is taken to read the
  // buffer afterwards.
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  // The 0 leaves the data with `xml`, which must live until zip_close() reads it.
  zip_source_t* part = zip_source_buffer(archive, xml.constData(), zip_uint64_t(xml.size()), 0);
  zip_file_add(archive, "word/document.xml", part, ZIP_FL_OVERWRITE);
  // The archive is written into the buffer only here, so its size is asked for after this.
  zip_close(archive);
  zip_source_open(out);
  zip_source_seek(out, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(out);
  zip_source_seek(out, 0, SEEK_SET);
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  zip_source_read(out, bytes.data(), zip_uint64_t(size));
  zip_source_close(out);
  // Gives back the hold taken by zip_source_keep().
  zip_source_free(out);
  return bytes;
}

}  // namespace

TEST_F(Notes, PdfsAndWordDocumentsGiveTheirText) {
  const QUrl three = file(QStringLiteral("A.PDF"), pdfOf({QStringLiteral("First page"), QStringLiteral("Second page"),
                                                          QStringLiteral("Third page")}));
  const auto notes = ResearchNotes::add({three}, package);
  ASSERT_TRUE(notes && notes->size() == 1u);
  EXPECT_TRUE((*notes)[0].file.ends_with(".pdf"));
  const auto text = ResearchNotes::text((*notes)[0].file, package);
  ASSERT_TRUE(text);
  // The positions show that the pages come in their order, whatever the reader puts between them.
  const qsizetype first = text->indexOf(QStringLiteral("First page")), second = text->indexOf(QStringLiteral("Second page")),
                  third = text->indexOf(QStringLiteral("Third page"));
  EXPECT_TRUE(first >= 0 && first < second && second < third) << text->toStdString();
  // A page that is only a picture reads as blank and so gives nothing, as a scan would.
  EXPECT_EQ(ResearchNotes::text(pdfOf({QString()}).toStdString(), QStringLiteral("pdf")), std::nullopt)
      << "a picture holds no words";

  // Two runs in one paragraph, then a paragraph with a tab element, to show what joins text and
  // what parts it.
  const QByteArray letter = docxOf(
      "<w:p><w:r><w:t>Dear</w:t></w:r><w:r><w:t xml:space=\"preserve\"> reader,</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Dreams</w:t><w:tab/><w:t>sort the day.</w:t></w:r></w:p>");
  // Runs join without a space of their own, the tab element becomes a tab, and each paragraph ends
  // in a line feed, the last one too.
  EXPECT_EQ(ResearchNotes::text(letter.toStdString(), QStringLiteral("DOCX")),
            QStringLiteral("Dear reader,\nDreams\tsort the day.\n"));
}

TEST_F(Notes, AnRtfdFolderIsReadThroughItsText) {
  const QString document = QDir(dir.path()).filePath(QStringLiteral("Letter.rtfd"));
  // The folder must exist first, as file() only creates the file inside it.
  QDir().mkpath(document);
  file(QStringLiteral("Letter.rtfd/TXT.rtf"), "{\\rtf1 Inside}");
  EXPECT_EQ(ResearchNotes::text(std::filesystem::path(document.toStdString())), QStringLiteral("Inside"));
}

// antiword, stood in for by a script on PATH: it must be given "-w", "0" and one private copy of
// the note, never the note's own path.
class OldWord : public Notes {
 protected:
  OldWord() : path(qgetenv("PATH")) {
    // The script's folder goes first, so it is found before an antiword installed on the machine;
    // the rest of PATH stays for the shell's own tools.
    qputenv("PATH", (bin.path() + u':').toUtf8() + path);
  }
  // The environment belongs to the whole process, so the old PATH is put back for the tests that
  // follow.
  ~OldWord() override { qputenv("PATH", path); }
  // Writes the script anew, so one test can try several behaviours in turn.
  void standIn(const QByteArray& script) {
    QFile out(QDir(bin.path()).filePath(QStringLiteral("antiword")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("#!/bin/sh\n" + script);
    out.close();
    // Without the owner's execute permission the script could not be started.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QTemporaryDir bin;
  QByteArray path;
};

TEST_F(OldWord, ADocIsReadByAntiwordWithinItsLimits) {
  // Each check exits with its own code: 9 for wrong arguments, 8 for a path that isn't the private
  // copy's, 7 for a copy without the given bytes. The words are printed only when all hold.
  standIn("[ \"$1\" = -w ] && [ \"$2\" = 0 ] && [ $# -eq 3 ] && [ -f \"$3\" ] || exit 9\n"
          "case \"$3\" in */corvane-note-*/note.doc) ;; *) exit 8;; esac\n"
          "grep -q 'OLE bytes' \"$3\" || exit 7\n"
          "printf 'Old words\\n'\n");
  EXPECT_EQ(ResearchNotes::text(std::string("OLE bytes"), QStringLiteral("doc")), QStringLiteral("Old words\n"));

  // A program that exits with an error gives nothing.
  standIn("exit 1\n");
  EXPECT_EQ(ResearchNotes::text(std::string("OLE bytes"), QStringLiteral("doc")), std::nullopt) << "a failure";
  // This prints without end, so it must be stopped at 64 KiB; the part already read is not passed
  // off as the note's text.
  standIn("yes words\n");
  EXPECT_EQ(NoteReaders::doc("OLE bytes", {std::chrono::seconds(5), 64 * 1024}), QString()) << "too much";
  // Sleeps far beyond the 300 ms allowed.
  standIn("sleep 30\n");
  QElapsedTimer took;
  took.start();
  EXPECT_EQ(NoteReaders::doc("OLE bytes", {std::chrono::milliseconds(300), 1024}), QString()) << "out of time";
  // A generous bound for slow machines that still lies well below the script's 30 seconds, so the
  // reader can't have waited for it to finish.
  EXPECT_LT(took.elapsed(), 10'000);
}
