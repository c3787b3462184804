/*
 * Checks the settings read from command-line arguments: first an empty list and a full one, then a
 * table of values that cannot be used, each of which must leave the same result as an option not
 * given.
 */
#include "Launch.hpp"

#include <QDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(Launch, OptionsAndTheirDefaults)
{
    const Launch none = Launch::parse({});
    EXPECT_EQ(none.home, QDir::homePath());
    EXPECT_EQ(none.windowSize(), QSize(1512, 982));
    EXPECT_FALSE(none.appearance || none.drive || none.soak);
    EXPECT_EQ(none.episodes(), QDir(QDir::homePath()).filePath(u"Music/Corvane"_s));

    const Launch all = Launch::parse({u"--home"_s, u"/tmp/h"_s, u"--appearance"_s, u"light"_s, u"--window"_s,
                                      u"1300x760"_s, u"--drive"_s, u"--soak"_s, u"2.5"_s, u"--open"_s, u"/tmp/e.corvane"_s,
                                      u"--stage"_s, u"edit"_s, u"--exercise"_s, u"--test-episode"_s});
    EXPECT_EQ(all.home, u"/tmp/h"_s);
    // Both folders hang off the home, so --home alone moves them.
    EXPECT_EQ(all.episodes(), u"/tmp/h/Music/Corvane"_s);
    EXPECT_EQ(all.movies(), u"/tmp/h/Movies/Corvane"_s);
    EXPECT_EQ(all.appearance, u"light"_s);
    EXPECT_EQ(all.windowSize(), QSize(1300, 760));
    EXPECT_TRUE(all.drive && all.exercise && all.testEpisode);
    EXPECT_EQ(all.soak, 2.5);
    EXPECT_EQ(all.open, u"/tmp/e.corvane"_s);
    EXPECT_EQ(all.stage, u"edit"_s);
}

TEST(Launch, MalformedValuesAreIgnored)
{
    struct Case {
        QStringList arguments;
        QSize window;
        std::optional<QString> appearance;
        std::optional<double> soak;
    };
    // Some rows look usable: 0x700 has two numbers but no width, Dark differs from an accepted
    // name only in case if light is a guide, and inf reads as a number but is not finite. An
    // option that ends the list has no value to take.
    const Case cases[] = {
        {{u"--window"_s, u"wide"_s}, {1512, 982}, std::nullopt, std::nullopt},
        {{u"--window"_s, u"0x700"_s}, {1512, 982}, std::nullopt, std::nullopt},
        {{u"--window"_s}, {1512, 982}, std::nullopt, std::nullopt},
        {{u"--appearance"_s, u"Dark"_s}, {1512, 982}, std::nullopt, std::nullopt},
        {{u"--soak"_s, u"soon"_s}, {1512, 982}, std::nullopt, std::nullopt},
        {{u"--soak"_s}, {1512, 982}, std::nullopt, std::nullopt},
        {{u"--soak"_s, u"inf"_s}, {1512, 982}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Launch launch = Launch::parse(c.arguments);
        EXPECT_EQ(launch.windowSize(), c.window) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(launch.appearance, c.appearance);
        EXPECT_EQ(launch.soak, c.soak);
    }
}
