/*
 * Checks the words and marks of the import progress card as plain data, with no window: its title,
 * its caption and its step rows. Each test runs a table of inputs through one function of
 * ImportProgressData. The expected wording is written out here, not taken from the text table, so
 * a change there shows up as a failure.
 */
#include "ImportProgressData.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Mark = ImportProgressData::Mark;
using Step = Bringing::Step;

TEST(ImportProgress, Names) {
  struct Row {
    QStringList names;
    QString title;
  };
  const Row rows[] = {
      {{u"a.wav"_s}, u"a.wav"_s}, {{u"A"_s, u"B"_s}, u"A + B"_s}, {{u"A"_s, u"B"_s, u"C"_s}, u"A + 2 more"_s}};
  for (const Row& row : rows) EXPECT_EQ(ImportProgressData::name({row.names}), row.title);
}

TEST(ImportProgress, Caption) {
  // A fixed locale keeps the decimal point in "44.1" whatever the machine is set to.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct Row {
    std::optional<double> seconds;
    std::optional<double> rate;
    std::optional<QString> origin;
    QString caption;
  };
  // Without a length the caption is one space, even when the rate and origin are known. 3599.6 s
  // is under an hour, so it is written in minutes and rounds to 60:00, while 3600 s gets an hours
  // place.
  const Row rows[] = {
      {std::nullopt, 48000.0, u"Zoom"_s, u" "_s},
      {3599.6, std::nullopt, std::nullopt, u"60:00"_s},
      {3600, std::nullopt, std::nullopt, u"1:00:00"_s},
      {123.5, 48000.0, std::nullopt, u"2:04 · 48 kHz"_s},
      {62, 44100.0, u"Zoom"_s, u"1:02 · 44.1 kHz · from Zoom"_s},
      {3723, std::nullopt, u"Riverside"_s, u"1:02:03 · from Riverside"_s},
  };
  for (const Row& row : rows) {
    Bringing bringing{{u"a"_s}, row.seconds, row.rate, row.origin};
    EXPECT_EQ(ImportProgressData::meta(bringing, english), row.caption) << row.caption.toStdString();
  }
}

TEST(ImportProgress, Steps) {
  struct Row {
    int files;
    Step step;
    int notLinedUp;
    std::vector<ImportProgressData::Step> steps;
  };
  const QString copied = u"Copied into the studio"_s;
  // A single file has no line-up row. With three files, one not placed gives "2 of 3", and three
  // not placed means that nothing matched.
  const Row rows[] = {
      {1, Step::copying, 0, {{Mark::working, copied}}},
      {1, Step::done, 0, {{Mark::done, copied}}},
      {3, Step::copying, 0, {{Mark::working, copied}, {Mark::waiting, u"Lining up 3 files to the same clock"_s}}},
      {3, Step::liningUp, 0, {{Mark::done, copied}, {Mark::working, u"Lining up 3 files to the same clock"_s}}},
      {3, Step::done, 0, {{Mark::done, copied}, {Mark::done, u"3 files lined up to the same clock, one track each"_s}}},
      {3,
       Step::done,
       1,
       {{Mark::done, copied},
        {Mark::warning,
         u"2 of 3 files lined up to the same clock. The rest start with the first; slide them in the edit if they're off."_s}}},
      {3,
       Step::done,
       3,
       {{Mark::done, copied},
        {Mark::warning, u"No sound the files share, so they start together. Slide one in the edit if it's off."_s}}},
  };
  for (const Row& row : rows) {
    Bringing bringing;
    // The names are fillers; how many there are decides the rows and the count in the text.
    for (int i = 0; i < row.files; ++i) bringing.names.append(u"f%1"_s.arg(i));
    bringing.step = row.step;
    bringing.notLinedUp = row.notLinedUp;
    EXPECT_EQ(ImportProgressData::stepsOf(bringing), row.steps) << row.files << " " << int(row.step);
  }
}
