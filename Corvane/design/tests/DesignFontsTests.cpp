/*
 * Checks that the built-in fonts reach Qt's font database under one family, in a fixed file order,
 * and that files already present are not registered again.
 */
#include "DesignFonts.hpp"

#include <gtest/gtest.h>
#include <QFontDatabase>

using namespace Corvane;

TEST(DesignFonts, RegisteredOnceFromTheProgramsResources) {
  EXPECT_TRUE(DesignFonts::registered());
  EXPECT_TRUE(DesignFonts::registered());
  EXPECT_TRUE(QFontDatabase::families().contains(DesignFonts::systemFamily()));
  const QStringList files = DesignFonts::files();
  ASSERT_EQ(files.size(), 18);
  EXPECT_EQ(files.first(), QStringLiteral("Inter-Thin.otf"));
  // The list holds nine upright files, indexes 0 to 8, then starts the italics at 9.
  EXPECT_EQ(files[9], QStringLiteral("Inter-ThinItalic.otf"));
  EXPECT_TRUE(files.contains(QStringLiteral("Inter-Italic.otf")));
}

TEST(DesignFonts, FilesTheProcessAlreadyHasAreNotRegisteredAgain) {
  const QStringList files = DesignFonts::files();
  // The argument names files already present and the result lists the rest: all 18 leave none, the
  // nine upright leave those from index 9.
  EXPECT_EQ(DesignFonts::registerFiles(files), QStringList());
  const QStringList upright = files.mid(0, 9);
  EXPECT_EQ(DesignFonts::registerFiles(upright), files.mid(9));
  EXPECT_EQ(DesignFonts::registerFiles({}), files);
}

TEST(DesignFonts, ABuiltInFileIsRegisteredWhereItLies) {
  const int id = DesignFonts::registerBuiltIn(QStringLiteral(":/Corvane/Design/fonts/Inter-Bold.otf"));
  ASSERT_GE(id, 0);
  EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{DesignFonts::systemFamily()});
  EXPECT_EQ(DesignFonts::registerBuiltIn(QStringLiteral(":/Corvane/Design/fonts/none.otf")), -1);
}
