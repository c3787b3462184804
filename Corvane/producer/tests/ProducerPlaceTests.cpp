// Where the person is, as golden texts: the place sentence, the context line and the suggestions
// for every route, stage and tab, and the plan stage's counts.
#include "ProducerPlace.hpp"

#include "VezuveVor/document/Episode.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using Kind = Route::Kind;
using S = EpisodeStage;

namespace {

// Builds a ProducerPlace from a route, the open tabs and an episode, and compares the three texts
// it derives with fixed ones. No window, producer or file is involved: small helpers make the
// episode's parts and findings, and expectCases() runs each table. A place refers to its episode
// by pointer, so the episodes are named locals that outlive the tables. A null episode stands for
// one still opening, which is not the same as an episode without a title.
VezuveVor::Part part(std::string title) {
  VezuveVor::Part p;
  p.id = VezuveVor::EntityID::make('p');
  p.title = std::move(title);
  return p;
}

// The number is what a note's [n] refers to, so it is the one value that varies; the rest is
// filler.
VezuveVor::Finding finding(std::int64_t number) {
  VezuveVor::Finding f{};
  f.number = number;
  f.title = "F";
  f.kind = VezuveVor::Finding::Kind::news;
  return f;
}

// Goes through UTF-8, so that the expected texts may hold characters outside ASCII.
QStringList list(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out << QString::fromUtf8(t);
  return out;
}

struct Case {
  ProducerPlace at;
  const char* place;
  const char* context;
  QStringList suggestions;
};

// Uses EXPECT, so one wrong text does not hide the cases after it. The context and suggestions
// failures print the expected place to show which row they belong to.
void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(c.at.place(), QString::fromUtf8(c.place));
    EXPECT_EQ(c.at.context(), QString::fromUtf8(c.context)) << c.place;
    EXPECT_EQ(c.at.suggestions(), c.suggestions) << c.place;
  }
}

TEST(ProducerPlace, PagesThatAreNoEpisodes) {
  // Sets the route alone; the tabs, episode and counts keep their defaults, as these pages have no
  // episode.
  const auto page = [](Kind kind) { return ProducerPlace{Route::to(kind)}; };
  // Shared by three routes: welcome and the sound check are described to the Producer as the home
  // page.
  const QStringList home = list({"Which episodes are here?"});
  expectCases({
      {page(Kind::home), "the Studio home, which lists the episodes", "Studio", home},
      {page(Kind::welcome), "the Studio home, which lists the episodes", "Studio", home},
      {page(Kind::soundCheck), "the Studio home, which lists the episodes", "Studio", home},
      {page(Kind::newEpisode), "New episode, starting an episode", "New episode \u00b7 nothing researched yet",
       list({"What could my first episode be about?"})},
      {page(Kind::postingPlan), "the Posting plan, scheduling three weeks of clips after release",
       "Posting plan", list({"Skip weekends", "Use the same plan for every episode", "Stop after 2 weeks"})},
      {page(Kind::brandKit), "the show's brand kit: its colours, type, music and names", "Brand kit",
       list({"Add my guest's name to the list", "Make the brand kit warmer"})},
      {page(Kind::settings), "Settings", "Settings", list({"Which agent should I use?", "What leaves my computer?"})},
  });
}

TEST(ProducerPlace, TopicsComeFromTheEpisodesThereAre) {
  struct Case {
    std::int64_t episodes;
    const char* suggestion;
  };
  // The number named stops at 10. No episodes asks for a first idea, 1 drops the number, 3 and 10
  // are named as they are, and 42 still reads "last 10". The cases sit on both sides of each
  // change of wording.
  for (const Case& c : {Case{0, "What could my first episode be about?"}, Case{1, "Suggest topics from my last episode"},
                        Case{3, "Suggest topics from my last 3 episodes"},
                        Case{10, "Suggest topics from my last 10 episodes"},
                        Case{42, "Suggest topics from my last 10 episodes"}}) {
    ProducerPlace at{Route::to(Kind::newEpisode)};
    at.episodes = c.episodes;
    EXPECT_EQ(at.suggestions(), list({c.suggestion})) << c.episodes;
  }
}

TEST(ProducerPlace, EveryStageAndTab) {
  VezuveVor::Episode titled = VezuveVor::Episode::makeNew("Night shift", 1700000000, 1);
  const VezuveVor::Episode untitled = VezuveVor::Episode::makeNew("", 1700000000, 1);
  // The defaults are an episode still opening, the Script tab and the Best moments tab, so a row
  // spells out only what it is about.
  const auto at = [&](S stage, const VezuveVor::Episode* episode = nullptr, PlanTab plan = PlanTab::script,
                      ClipsTab clips = ClipsTab::moments) {
    // The last value is the length in samples: 48000 * 95 + 24000 is 95.5 seconds at 48000 a
    // second. The Scene video context shows it as 1:36, so the half second is rounded up and not
    // cut off to 1:35.
    return ProducerPlace{Route::episode(QStringLiteral("/e"), stage), plan, clips, episode, 48000 * 95 + 24000};
  };
  // A missing episode and an untitled one share the place sentence, which says "untitled" for
  // both. The context tells them apart: empty while the episode opens, "Untitled episode" once it
  // is known to have no title. Suggestions depend on the stage and tab and do not wait for the
  // episode.
  expectCases({
      {at(S::record, &titled), "the Record stage of the episode \u201cNight shift\u201d", "Record \u00b7 Night shift",
       list({"What's in this episode so far?"})},
      {at(S::edit, &titled), "the Edit stage of the episode \u201cNight shift\u201d", "Edit \u00b7 Night shift",
       list({"Take out the fillers", "Shorten the long pauses", "What's marked in this episode?"})},
      // While the episode opens, what the Producer sees is not known yet; an untitled one is.
      {at(S::mix), "the Mix stage of the episode \u201cuntitled\u201d", "",
       list({"Make my voice warmer", "Tune Studio sound for us", "How loud is it now?"})},
      {at(S::mix, &untitled), "the Mix stage of the episode \u201cuntitled\u201d", "Mix \u00b7 Untitled episode",
       list({"Make my voice warmer", "Tune Studio sound for us", "How loud is it now?"})},
      {at(S::clips), "the Clips stage of the episode \u201cuntitled\u201d, on its Best moments tab", "",
       list({"Find a funny one", "Shorter hooks", "Which one should go first?"})},
      {at(S::plan), "the Plan stage of the episode \u201cuntitled\u201d, on its Script tab", "",
       list({"What could this episode be about?"})},
      {at(S::package, &titled), "the Package stage of the episode \u201cNight shift\u201d", "Package \u00b7 Night shift",
       list({"Shorter description", "A title for YouTube", "Turkish show notes"})},
      {at(S::clips, &titled), "the Clips stage of the episode \u201cNight shift\u201d, on its Best moments tab",
       "Clips \u00b7 Night shift", list({"Find a funny one", "Shorter hooks", "Which one should go first?"})},
      {at(S::clips, &titled, PlanTab::script, ClipsTab::scene),
       "the Clips stage of the episode \u201cNight shift\u201d, on its Scene video tab",
       "Scene video \u00b7 from the 1:36 transcript", list({"Make it 15 seconds", "Funnier hook", "Write one for Shorts"})},
      {at(S::clips, nullptr, PlanTab::script, ClipsTab::scene),
       "the Clips stage of the episode \u201cuntitled\u201d, on its Scene video tab", "",
       list({"Make it 15 seconds", "Funnier hook", "Write one for Shorts"})},
      {at(S::publish, &titled), "the Publish stage of the episode \u201cNight shift\u201d", "Publish \u00b7 Night shift",
       list({"Publish now instead", "Write the YouTube description", "Use the captions look"})},
  });
  // A title of spaces is used as it is.
  VezuveVor::Episode spaces = titled;
  // Set on a copy, so titled keeps its name. Only an empty title is replaced by "untitled"; this
  // one is neither trimmed nor replaced.
  spaces.title = "  ";
  EXPECT_EQ(at(S::edit, &spaces).place(), QStringLiteral("the Edit stage of the episode \u201c  \u201d"));
  // Three spaces follow the dot: one from the separator and two from the title.
  EXPECT_EQ(at(S::edit, &spaces).context(), QStringLiteral("Edit \u00b7   "));
}

TEST(ProducerPlace, ThePlanStageCountsWhatIsWritten) {
  VezuveVor::Episode blank = VezuveVor::Episode::makeNew("Dreams", 1700000000, 1);
  // Two parts with nothing in them still count as "nothing written yet", so having parts is not
  // enough.
  blank.rundown.parts = {VezuveVor::Part{}, VezuveVor::Part{}};
  VezuveVor::Episode researched = blank;
  // A topic with no findings. It is enough for the Script tab to suggest writing the script, yet
  // the Research tab still says that nothing is researched.
  researched.research = VezuveVor::Research{.topic = "Dreams", .read = 0};
  VezuveVor::Episode written = blank;
  // One titled part among two blank ones. As soon as something is written every part counts,
  // blanks included, hence "3 segments".
  written.rundown.parts = {part("Cold open"), VezuveVor::Part{}, VezuveVor::Part{}};
  VezuveVor::Episode cited = researched;
  VezuveVor::Part citing = part("Cold open");
  // Cites one number that exists and one that does not. The findings are numbered 1 to 5, so [2]
  // counts, [7] is left out, and the context says "cites 1 sources".
  citing.note = "As [2] and [7] say";
  cited.rundown.parts = {citing, VezuveVor::Part{}, VezuveVor::Part{}, VezuveVor::Part{}};
  for (int n = 1; n <= 5; ++n) cited.research->sources.push_back(finding(n));
  cited.research->angle = "Dreams sort memories";
  // Kept apart from the number of findings: the Research tab shows 5 findings, from the list, and
  // 9 sources, from this value.
  cited.research->read = 9;
  // Sets the length in the suggestion "Make it fit 45 minutes"; the written episode has no
  // research and gets 30.
  cited.research->brief.minutes = 45;
  // Takes the episode by reference and stores its address, so it must be given one of the locals
  // above and not a temporary.
  const auto at = [](const VezuveVor::Episode& e, PlanTab tab) {
    return ProducerPlace{Route::episode(QStringLiteral("/e"), S::plan), tab, ClipsTab::moments, &e, 0};
  };
  expectCases({
      {at(researched, PlanTab::script), "the Plan stage of the episode \u201cDreams\u201d, on its Script tab",
       "Script \u00b7 nothing written yet", list({"Write the script"})},
      {at(blank, PlanTab::script), "the Plan stage of the episode \u201cDreams\u201d, on its Script tab",
       "Script \u00b7 nothing written yet", list({"What could this episode be about?"})},
      {at(written, PlanTab::script), "the Plan stage of the episode \u201cDreams\u201d, on its Script tab",
       "Script \u00b7 3 segments", list({"Tighten the cold open", "Add a counterpoint", "Make it fit 30 minutes"})},
      {at(cited, PlanTab::script), "the Plan stage of the episode \u201cDreams\u201d, on its Script tab",
       "Script \u00b7 4 segments, cites 1 sources", list({"Tighten the cold open", "Add a counterpoint", "Make it fit 45 minutes"})},
      {at(researched, PlanTab::research), "the Plan stage of the episode \u201cDreams\u201d, on its Research tab",
       "Research \u00b7 nothing researched yet", list({"What could this episode be about?"})},
      {at(cited, PlanTab::research), "the Plan stage of the episode \u201cDreams\u201d, on its Research tab",
       "Research \u00b7 5 findings, 9 sources",
       list({"Find a counterexample", "Which number should open the episode?", "Write the script"})},
  });
}

}  // namespace
