/*
 * Checks what Launch::parse makes of a command line: options and their defaults, the folders the
 * studio works in, values it refuses, and the spelling of the package to open. The tests pass only
 * what a user would type, and a helper adds the program's path. Expected folders come from
 * QStandardPaths when no home is given and from fixed paths below the home when one is, so the
 * defaults depend on the environment the tests run in.
 */
#include "Launch.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// Puts the program's path first, where argv has it. The list is taken by value, so the caller's
// own arguments stay as they were.
Launch parse(QStringList arguments) {
  arguments.prepend(u"/usr/bin/corvane"_s);
  return Launch::parse(arguments);
}

// The name's case matters on a case-sensitive file system: the music and movies folders use
// "Corvane", the data and cache folders "corvane".
QString corvane(QStandardPaths::StandardLocation location, const QString& name = u"Corvane"_s) {
  return QDir(QStandardPaths::writableLocation(location)).filePath(name);
}

}  // namespace

TEST(Launch, OptionsAndTheirDefaults) {
  const Launch none = parse({});
  EXPECT_FALSE(none.home);
  EXPECT_EQ(none.windowSize(), QSize(1512, 982));
  // These are unset rather than zero or empty. For soak that matters, because 0 is a value a user
  // can give.
  EXPECT_FALSE(none.appearance || none.drive || none.soak || none.window || none.open);
  EXPECT_EQ(none.stage, EpisodeStage::edit);
  EXPECT_EQ(none.episodes, corvane(QStandardPaths::MusicLocation));
  EXPECT_EQ(none.movies, corvane(QStandardPaths::MoviesLocation));
  EXPECT_EQ(none.support, corvane(QStandardPaths::GenericDataLocation, u"corvane"_s));
  EXPECT_EQ(none.caches, corvane(QStandardPaths::GenericCacheLocation, u"corvane"_s));

  // Gives every option a value other than its default, so that one that isn't read shows up below.
  const Launch all = parse({u"--home"_s, u"/tmp/h"_s, u"--appearance"_s, u"light"_s, u"--window"_s, u"1300x760"_s,
                            u"--drive"_s, u"--soak"_s, u"2.5"_s, u"--open"_s, u"/tmp/e.corvane"_s, u"--stage"_s,
                            u"mix"_s, u"--exercise"_s, u"--test-episode"_s});
  EXPECT_EQ(all.home, u"/tmp/h"_s);
  // With a home given, the four folders are fixed paths below it and no longer follow the system's
  // standard locations.
  EXPECT_EQ(all.episodes, u"/tmp/h/Music/Corvane"_s);
  EXPECT_EQ(all.movies, u"/tmp/h/Movies/Corvane"_s);
  EXPECT_EQ(all.support, u"/tmp/h/.local/share/corvane"_s);
  EXPECT_EQ(all.caches, u"/tmp/h/.cache/corvane"_s);
  EXPECT_EQ(all.appearance, u"light"_s);
  EXPECT_EQ(all.windowSize(), QSize(1300, 760));
  EXPECT_TRUE(all.drive && all.exercise && all.testEpisode);
  EXPECT_EQ(all.soak, 2.5);
  EXPECT_EQ(all.open, u"/tmp/e.corvane"_s);
  EXPECT_EQ(all.stage, EpisodeStage::mix);
  EXPECT_TRUE(all.ignored.isEmpty());
}

TEST(Launch, EveryOptionCase) {
  struct Case {
    QStringList arguments;
    // Unset both when the option is missing and when its value is refused; `ignored` tells some of
    // those cases apart.
    std::optional<QSizeF> window;
    std::optional<double> soak;
    EpisodeStage stage;
    std::optional<QString> appearance;
    std::optional<QString> open;
    bool drive;
    // Counts values that read as numbers but can't be used, such as 0x700 or a soak of -1. Text
    // that doesn't read as a value, such as "wide" or "soon", counts 0.
    int ignored;  // reported values
  };
  const auto E = EpisodeStage::edit;
  const std::nullopt_t no = std::nullopt;
  // Some rows look odd but are the rule. In "1200xabcx800" the part that is no number is dropped
  // and two numbers remain, while "1x2x3" has three and gives no size. A refused number keeps the
  // earlier value (30 then -1 stays 30), but unreadable soak text clears it (30 then "soon" is
  // unset). "--open" takes the next argument as its path even when that looks like an option, so
  // "--open --drive" leaves drive off. Names match exactly: "Mix", "Dark", "-drive" and
  // "--drive=1" set nothing.
  const Case cases[] = {
      {{u"--window"_s, u"1200x800"_s}, QSizeF(1200, 800), no, E, no, no, false, 0},
      {{u"--window"_s, u"1200.5x800.25"_s}, QSizeF(1200.5, 800.25), no, E, no, no, false, 0},
      {{u"--window"_s, u"1200X800"_s}, no, no, E, no, no, false, 0},
      {{u"--window"_s, u"1200x"_s}, no, no, E, no, no, false, 0},
      {{u"--window"_s, u"1x2x3"_s}, no, no, E, no, no, false, 0},
      {{u"--window"_s, u"1200xabcx800"_s}, QSizeF(1200, 800), no, E, no, no, false, 0},
      {{u"--window"_s, u"wide"_s}, no, no, E, no, no, false, 0},
      {{u"--window"_s, u"0x700"_s}, no, no, E, no, no, false, 1},
      {{u"--window"_s, u"-5x700"_s}, no, no, E, no, no, false, 1},
      {{u"--window"_s, u"nanx700"_s}, no, no, E, no, no, false, 1},
      {{u"--window"_s, u"infx700"_s}, no, no, E, no, no, false, 1},
      {{u"--window"_s, u"1300x760"_s, u"--window"_s, u"0x1"_s}, QSizeF(1300, 760), no, E, no, no, false, 1},
      {{u"--window"_s}, no, no, E, no, no, false, 0},
      {{u"--soak"_s, u"30"_s}, no, 30.0, E, no, no, false, 0},
      {{u"--soak"_s, u"30"_s, u"--soak"_s, u"soon"_s}, no, no, E, no, no, false, 0},
      {{u"--soak"_s, u"30"_s, u"--soak"_s, u"-1"_s}, no, 30.0, E, no, no, false, 1},
      {{u"--soak"_s, u"0"_s}, no, 0.0, E, no, no, false, 0},
      {{u"--soak"_s, u"-0.5"_s}, no, no, E, no, no, false, 1},
      {{u"--soak"_s, u"-inf"_s}, no, no, E, no, no, false, 1},
      {{u"--soak"_s, u"inf"_s}, no, no, E, no, no, false, 1},
      {{u"--soak"_s, u"nan"_s}, no, no, E, no, no, false, 1},
      {{u"--soak"_s}, no, no, E, no, no, false, 0},
      {{u"--stage"_s, u"mix"_s, u"--stage"_s, u"edit"_s}, no, no, EpisodeStage::mix, no, no, false, 0},
      {{u"--stage"_s, u"plan"_s}, no, no, EpisodeStage::plan, no, no, false, 0},
      {{u"--stage"_s, u"publish"_s}, no, no, EpisodeStage::publish, no, no, false, 0},
      {{u"--stage"_s, u"Mix"_s}, no, no, E, no, no, false, 0},
      {{u"--appearance"_s, u"dark"_s}, no, no, E, u"dark"_s, no, false, 0},
      {{u"--appearance"_s, u"Dark"_s}, no, no, E, no, no, false, 0},
      {{u"--appearance"_s, u"light"_s, u"--appearance"_s, u"dim"_s}, no, no, E, u"light"_s, no, false, 0},
      {{u"--open"_s}, no, no, E, no, no, false, 0},
      {{u"--open"_s, u"--drive"_s}, no, no, E, no, QDir::current().filePath(u"--drive"_s), false, 0},
      {{u"--drive=1"_s, u"/some/bare/path"_s, u"-drive"_s}, no, no, E, no, no, false, 0},
      {{u"--drive"_s}, no, no, E, no, no, true, 0},
  };
  for (const Case& c : cases) {
    const Launch launch = parse(c.arguments);
    // Labels a failure with its command line, as the rows have no names of their own.
    const std::string name = c.arguments.join(u' ').toStdString();
    EXPECT_EQ(launch.window, c.window) << name;
    EXPECT_EQ(launch.soak, c.soak) << name;
    EXPECT_EQ(launch.stage, c.stage) << name;
    EXPECT_EQ(launch.appearance, c.appearance) << name;
    EXPECT_EQ(launch.open, c.open) << name;
    EXPECT_EQ(launch.drive, c.drive) << name;
    EXPECT_EQ(launch.ignored.size(), c.ignored) << name;
  }
}

// The last --home wins, and the folders follow it rather than /tmp/one, wherever it stands among
// the options.
TEST(Launch, HomeGivenAfterOpenAndRelativePaths) {
  const Launch launch = parse({u"--open"_s, u"/x/e"_s, u"--home"_s, u"/tmp/one"_s, u"--home"_s, u"rel/home"_s});
  // A relative home is resolved against the current directory. This works on the text alone, so
  // rel/home needn't exist.
  const QString home = QDir::cleanPath(QDir::current().absoluteFilePath(u"rel/home"_s));
  EXPECT_EQ(launch.home, home);
  EXPECT_EQ(launch.episodes, home + u"/Music/Corvane"_s);
  EXPECT_EQ(launch.support, home + u"/.local/share/corvane"_s);
}

TEST(Launch, OpenIsSpelledAsTheFolderListsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The package is stored with a decomposed "é"; the command line spells it composed.
  const QString stored = u"Cafe\u0301.corvane"_s;
  // Linux keeps file names as plain bytes, so on most file systems the composed spelling wouldn't
  // find this folder. The parser has to match it against the folder's entries and answer with the
  // stored name.
  ASSERT_TRUE(QDir(dir.path()).mkdir(stored));
  const Launch launch = parse({u"--open"_s, dir.filePath(u"Caf\u00e9.corvane"_s)});
  EXPECT_EQ(launch.open, dir.filePath(stored));

  // A package that does not exist, or a name of another case, is taken as given.
  const Launch missing = parse({u"--open"_s, dir.filePath(u"cafe\u0301.corvane"_s)});
  // Comes back still decomposed: with no entry to match, the spelling isn't normalised either.
  EXPECT_EQ(missing.open, dir.filePath(u"cafe\u0301.corvane"_s));
}
