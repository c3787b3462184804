/*
 * Checks how files given as notes are copied into an episode's package and how their text is read
 * back. The fixture makes an empty package folder in a temporary directory, and the tests add
 * files to it, look at the names and bytes stored, and ask for the text either by a path on disk
 * or by a note's name within the package. Copying is all or nothing for one call, while reading
 * answers with no value when there is no text to give.
 */
#include "ResearchNotes.hpp"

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

class Notes : public ::testing::Test {
 protected:
  // `dir` is declared before `package`, so it exists by the time the package's path is built from
  // it. Only the package folder is made here, which lets a test see whether `add` creates the
  // notes folder.
  Notes() : package{QDir(dir.path()).filePath(QStringLiteral("E.corvane")).toStdString()} {
    QDir().mkpath(QString::fromStdString(package.url.string()));
  }
  QUrl file(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(path);
  }
  // Lists the names of regular files; a notes folder that doesn't exist gives an empty list.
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
  // The same file is given twice on purpose. Each mention gets a copy and a stored name of its
  // own, because leaving out duplicates is not done at this level.
  const auto notes = ResearchNotes::add({pdf, bare, pdf}, package);
  ASSERT_TRUE(notes) << notes.error().message();
  ASSERT_EQ(notes->size(), 3u);
  EXPECT_EQ((*notes)[0].name, "Paper.PDF");
  EXPECT_TRUE((*notes)[0].file.starts_with("notes/n_"));
  EXPECT_TRUE((*notes)[0].file.ends_with(".pdf"));
  EXPECT_EQ((*notes)[1].name, "README");
  // A name without an extension gets none in the package either, so there is no dot anywhere in
  // the stored path.
  EXPECT_EQ((*notes)[1].file.find('.'), std::string::npos);
  EXPECT_EQ((*notes)[2].name, "Paper.PDF");
  EXPECT_NE((*notes)[2].file, (*notes)[0].file);
  QFile copy(QString::fromStdString((package.url / (*notes)[1].file).string()));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "words");
}

TEST_F(Notes, AFailedCopyTakesThisCallsCopiesBack) {
  const QUrl first = file(QStringLiteral("a.txt"), "a");
  ASSERT_TRUE(ResearchNotes::add({first}, package));
  const QUrl second = file(QStringLiteral("b.txt"), "b");
  const QUrl gone = QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("gone.txt")));
  // The missing file stands in the middle, so one copy has already been made when the call fails.
  // The error handed back is the one for the missing file.
  const auto failed = ResearchNotes::add({second, gone, first}, package);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::make_error_code(std::errc::no_such_file_or_directory));
  // The earlier call's note stays; this call's first copy went.
  EXPECT_EQ(kept().size(), 1);
}

TEST_F(Notes, TheTextOfEachKindOfNote) {
  const QString french = QString::fromUtf8(
      "Le r\u00eave est une activit\u00e9 mentale qui se produit pendant le sommeil. On a longtemps pens\u00e9 que "
      "les r\u00eaves \u00e9taient des messages; aujourd'hui on \u00e9tudie leur r\u00f4le dans la m\u00e9moire. "
      "Pr\u00e8s de la moiti\u00e9 des gens se souviennent d'un r\u00eave chaque semaine.");
  // With the mark written, the encoded bytes begin with FE FF, which tells a reader the byte
  // order.
  QStringEncoder bigEndian(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
  // Cases that read as text cover a UTF-8 mark, which is not part of the result, a name with no
  // extension, Latin-1 and big-endian UTF-16. In Latin-1 the accented letters are single bytes
  // that don't form valid UTF-8, so that case needs another decoding. Blank and empty files give
  // no value, and neither does old.doc, although its bytes are plain words.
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
      {"letter.docx", "PK\x03\x04 word/document.xml", std::nullopt},
      {"old.doc", "plain words inside", std::nullopt},
      {"styled.RTF", "{\\rtf1\\ansi Hello}", std::nullopt},
  };
  for (const auto& c : cases) {
    const QUrl url = file(QString::fromUtf8(c.name), c.bytes);
    EXPECT_EQ(ResearchNotes::text(std::filesystem::path(url.toLocalFile().toStdString())), c.text) << c.name;
  }
  EXPECT_EQ(ResearchNotes::text(std::filesystem::path(QDir(dir.path()).filePath(QStringLiteral("gone.txt")).toStdString())),
            std::nullopt);
}

TEST_F(Notes, APackagesNoteIsReadOnlyAsARegularFileBeneathItsNotes) {
  const auto notes = ResearchNotes::add({file(QStringLiteral("Mine.txt"), "Dreams replay the day.")}, package);
  ASSERT_TRUE(notes && notes->size() == 1u);
  EXPECT_EQ(ResearchNotes::text((*notes)[0].file, package), QStringLiteral("Dreams replay the day."));
  // A pipe would never end: it is refused before anything waits on it.
  const std::string pipe = (package.url / "notes" / "n_pipe.txt").string();
  // The notes folder must exist for this, and the `add` above has made it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(ResearchNotes::text("notes/n_pipe.txt", package), std::nullopt);
  EXPECT_EQ(ResearchNotes::text("notes", package), std::nullopt);
  // Cutting six characters takes off "notes/", so a stored "notes/n_x.txt" is asked for as
  // "n_x.txt".
  EXPECT_EQ(ResearchNotes::text((*notes)[0].file.substr(6), package), std::nullopt);  // not under notes/
  // This path leads back to the very file read above, yet it is refused because of its form.
  EXPECT_EQ(ResearchNotes::text("notes/../notes/" + (*notes)[0].file.substr(6), package), std::nullopt);
}
