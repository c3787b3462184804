/*
 * Checks the order and titles of the stages, the stage at which an episode's work begins, the row
 * of stages the switch shows, and the locale made from a language and the user's region. All of it
 * is plain values in and out, with no window or event loop.
 */
#include "AppLocale.hpp"
#include "EpisodeStage.hpp"
#include "StageSwitch.hpp"

#include <QDate>
#include <VezuveVor/document/Episode.hpp>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

VezuveVor::Source source(VezuveVor::Source::Kind kind) {
  VezuveVor::Source s{};
  s.kind = kind;
  return s;
}

}  // namespace

TEST(EpisodeStage, OrderAndTitles) {
  QStringList titles;
  for (const EpisodeStage stage : allStages) titles << title(stage);
  EXPECT_EQ(titles, (QStringList{u"Plan"_s, u"Record"_s, u"Edit"_s, u"Mix"_s, u"Package"_s, u"Clips"_s, u"Publish"_s}));
}

TEST(EpisodeStage, WhereWorkBegins) {
  using Kind = VezuveVor::Source::Kind;
  VezuveVor::Part written{};
  written.script = "Hello there.";
  struct Case {
    const char* name;
    bool research;
    std::vector<VezuveVor::Part> parts;
    std::vector<Kind> sources;
    EpisodeStage first;
  };
  // A part with a script or a research, even an empty one, puts plan first whatever the sources
  // are. Otherwise library sources are passed over: library then imported begins at edit, library
  // then recording at record, and library alone at record like a new episode.
  const Case cases[] = {
      {"new", false, {VezuveVor::Part{}}, {}, EpisodeStage::record},
      {"imported", false, {}, {Kind::imported}, EpisodeStage::edit},
      {"library then recording", false, {}, {Kind::library, Kind::recording}, EpisodeStage::record},
      {"library then imported", false, {}, {Kind::library, Kind::imported}, EpisodeStage::edit},
      {"only library", false, {}, {Kind::library}, EpisodeStage::record},
      {"written part", false, {written}, {Kind::imported}, EpisodeStage::plan},
      {"empty research", true, {}, {Kind::recording}, EpisodeStage::plan},
  };
  for (const Case& c : cases) {
    VezuveVor::Episode episode = VezuveVor::Episode::makeNew("T", 0, 1);
    if (c.research) episode.research = VezuveVor::Research{};
    // Replaces whatever parts makeNew gave, so a case with an empty list really has none.
    episode.rundown.parts = c.parts;
    for (const Kind kind : c.sources) episode.sources.push_back(source(kind));
    EXPECT_EQ(firstStage(episode), c.first) << c.name;
  }
}

TEST(StageSwitch, ItemsShown) {
  auto shown = [](const StageSwitch& row) {
    QStringList words;
    for (const auto& item : row.items())
      words << (item.ticked ? u"✓"_s : u""_s) + item.title + (item.active ? u"*"_s : u""_s);
    return words.join(u' ');
  };
  struct Case {
    StageSwitch row;
    QString items;
  };
  // The second stage is where the row starts. A tick needs its stage in the row: with both flags
  // set, a row from publish shows Publish alone and unticked, while a row from plan with the first
  // flag ticks Plan.
  const Case cases[] = {
      {{EpisodeStage::plan, EpisodeStage::plan, false, false}, u"Plan* Record Edit Mix Package Clips Publish"_s},
      {{EpisodeStage::mix, EpisodeStage::edit, false, false}, u"Edit Mix* Package Clips Publish"_s},
      {{EpisodeStage::publish, EpisodeStage::publish, true, true}, u"Publish*"_s},
      {{EpisodeStage::edit, EpisodeStage::plan, true, false}, u"✓Plan Record Edit* Mix Package Clips Publish"_s},
      {{EpisodeStage::edit, EpisodeStage::edit, false, true}, u"Edit* Mix Package Clips Publish"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.row), c.items);
}

TEST(AppLocale, LanguageWithTheUsersRegion) {
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale app = AppLocale::make(german, u"en"_s);
  EXPECT_EQ(app.language(), QLocale::English);
  EXPECT_EQ(app.territory(), QLocale::Germany);
  EXPECT_EQ(app.toString(1234.5, 'f', 1), QLocale(QLocale::English, QLocale::Germany).toString(1234.5, 'f', 1));
  // English alone would give a point; the comma shows that the numbers follow the region.
  EXPECT_EQ(app.decimalPoint(), u","_s);
  // A region named by the identifier gives way to the user's.
  EXPECT_EQ(AppLocale::make(german, u"en_US"_s).territory(), QLocale::Germany);
  // Without an identifier the user's locale comes back unchanged, language included.
  EXPECT_EQ(AppLocale::make(german, std::nullopt), german);
}
