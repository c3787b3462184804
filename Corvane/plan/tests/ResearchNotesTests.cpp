#include "ResearchNotes.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;

namespace {

class Notes : public ::testing::Test {
 protected:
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
  const auto notes = ResearchNotes::add({pdf, bare, pdf}, package);
  ASSERT_TRUE(notes) << notes.error().message();
  ASSERT_EQ(notes->size(), 3u);
  EXPECT_EQ((*notes)[0].name, "Paper.PDF");
  EXPECT_TRUE((*notes)[0].file.starts_with("notes/n_"));
  EXPECT_TRUE((*notes)[0].file.ends_with(".pdf"));
  EXPECT_EQ((*notes)[1].name, "README");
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
  const auto failed = ResearchNotes::add({second, gone, first}, package);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::make_error_code(std::errc::no_such_file_or_directory));
  // The earlier call's note stays; this call's first copy went.
  EXPECT_EQ(kept().size(), 1);
}
