// What the home page says and where its taps lead: the status line at each stage and release
// time, the stage an episode and a fact open at, the facts' lines, the tiles, the posts' tags.
#include "ClockText.hpp"
#include "HomeLines.hpp"

#include <gtest/gtest.h>

namespace home_lines {

using namespace Corvane;
using namespace Qt::StringLiterals;
using Stage = EpisodeStatus::Stage;
using Item = HomeFacts::Item;

// Passed as the current time to every status and stage check, so no result hangs on the day the
// tests run; release times are written as offsets from it.
constexpr std::int64_t friday = 1'800'007'200;  // 2027-01-15 10:00:00 UTC
// Fixed so that weekday and month names, the decimal point and the size units match the expected
// strings on a machine with other regional settings.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Leaves the title unset, which the "Untitled episode" check further down relies on. Without a
// release time the stage alone decides the wording.
LibrarySummary at(Stage stage, std::optional<std::int64_t> release = std::nullopt) {
  LibrarySummary made;
  made.url = QUrl::fromLocalFile(u"/library/e.corvane"_s);
  made.status = EpisodeStatus(stage, release);
  return made;
}

TEST(HomeLines, SaysWhereTheCurrentEpisodeStandsAndOpensItThere) {
  struct Case {
    LibrarySummary episode;
    QString line;
    EpisodeStage opens;
  };
  // The first seven rows have no release, so the stage speaks. In the last three the release
  // decides: reached, it overrides even the editing stage. 518'399 s is one second short of six
  // days and still reads as a weekday; 518'400 s is exactly six days and reads as a date. Both
  // fall on Thursday, Jan 21, so only the form changes.
  const Case cases[] = {
      {at(Stage::planning), u"Episode 1234 is being planned."_s, EpisodeStage::plan},
      {at(Stage::recording), u"Episode 1234 is waiting for its recording."_s, EpisodeStage::record},
      {at(Stage::editing), u"Episode 1234 is in edit."_s, EpisodeStage::edit},
      {at(Stage::packaging), u"Episode 1234 is being packaged."_s, EpisodeStage::package},
      {at(Stage::clips), u"Episode 1234 is in clips."_s, EpisodeStage::clips},
      {at(Stage::publishing), u"Episode 1234 is ready to go out."_s, EpisodeStage::publish},
      {at(Stage::out), u"Episode 1234 is out."_s, EpisodeStage::publish},
      // Released this very second: out, whatever the stage.
      {at(Stage::editing, friday), u"Episode 1234 is out."_s, EpisodeStage::publish},
      {at(Stage::publishing, friday + 518'399), u"Episode 1234 goes out Thu."_s, EpisodeStage::publish},
      {at(Stage::publishing, friday + 518'400), u"Episode 1234 goes out Jan 21."_s, EpisodeStage::publish},
  };
  for (const auto& c : cases) {
    // The number 1234 has to appear without a group separator, though this locale would normally
    // write 1,234.
    EXPECT_EQ(HomeLines::status(c.episode, 1234, std::nullopt, friday, english), c.line);
    EXPECT_EQ(HomeLines::stage(c.episode, friday), c.opens) << c.line.toStdString();
  }
  // Episode number, then clip count: 3 gives "3 clips are", and a count of 1 must change both noun
  // and verb.
  const HomeFacts::Clips clips{QUrl(), 7, 3};
  EXPECT_EQ(HomeLines::status(at(Stage::editing), 7, clips, friday, english),
            u"Episode 7 is in edit. 3 clips are ready to share."_s);
  EXPECT_EQ(HomeLines::status(at(Stage::editing), 7, HomeFacts::Clips{QUrl(), 7, 1}, friday, english),
            u"Episode 7 is in edit. 1 clip is ready to share."_s);
  // With no current episode the clips are passed but not mentioned; the invitation stands alone.
  EXPECT_EQ(HomeLines::status(std::nullopt, 0, clips, friday, english),
            u"Pick up where you left off, or start a new episode."_s);
}

TEST(HomeLines, WordsEachFactAndOpensItsStage) {
  const QString dot = u" \u00b7 "_s;
  struct Case {
    // Holds one of several fact types, and the type held picks the title, the detail and the place
    // to open.
    Item::Kind kind;
    QString title, detail;
    EpisodeStage stage;
    // Tells apart two facts that open the same stage: made clips and a scene video both lead to
    // clips, but only the scene video asks for its own tab.
    bool sceneTab;
  };
  // Lengths are in frames at 48'000 a second, so (42 * 60 + 10) * 48'000 reads 42:10. Zero cuts
  // drop the separator and the cuts phrase altogether. Sizes are decimal, 12'300'000 bytes being
  // 12.3 MB, and an empty folder reads "Zero KB".
  const Case cases[] = {
      {Item::Transcribed{(42 * 60 + 10) * 48'000, 0}, u"Transcribed episode 1204"_s, u"42:10"_s, EpisodeStage::edit, false},
      {Item::Transcribed{(42 * 60 + 10) * 48'000, 3}, u"Transcribed episode 1204"_s,
       u"42:10"_s + dot + u"3 cuts marked for you"_s, EpisodeStage::edit, false},
      {Item::Clips{5, 12'300'000}, u"Made 5 clips for episode 1204"_s, u"12.3 MB, with captions burned in"_s,
       EpisodeStage::clips, false},
      {Item::Clips{1, 2'000'000}, u"Made 1 clip for episode 1204"_s, u"2 MB, with captions burned in"_s,
       EpisodeStage::clips, false},
      {Item::Transcribed{60 * 48'000, 1}, u"Transcribed episode 1204"_s, u"1:00"_s + dot + u"1 cut marked for you"_s,
       EpisodeStage::edit, false},
      {Item::Scene{38}, u"Made episode 1204's scene video"_s, u"38 s"_s + dot + u"vertical"_s, EpisodeStage::clips, true},
      {Item::HostFolder{0}, u"Made episode 1204's folder for your host"_s, u"Ready to upload"_s + dot + u"Zero KB"_s,
       EpisodeStage::publish, false},
  };
  for (const auto& c : cases) {
    const Item item{QUrl(), 1204, c.kind, 0};
    EXPECT_EQ(HomeLines::title(item, english), c.title);
    EXPECT_EQ(HomeLines::detail(item, english), c.detail);
    EXPECT_EQ(HomeLines::opening(item).stage, c.stage);
    EXPECT_EQ(HomeLines::opening(item).sceneTab, c.sceneTab);
  }
}

TEST(HomeLines, TheNumbersTiles) {
  struct Case {
    std::int64_t frames;
    QString text;
  };
  // Under ten minutes a length reads in minutes and seconds (1:59 is not "1 m"); from ten on, in
  // whole minutes; always from the length to the nearest second, as an episode's clock reads it.
  const Case hours[] = {{0, u"0 m"_s},           {2'855'999, u"59 s"_s},        {2'879'999, u"1 m 0 s"_s},
                        {119 * 48'000, u"1 m 59 s"_s}, {5'951'999, u"2 m 4 s"_s},
                        {599 * 48'000, u"9 m 59 s"_s}, {600 * 48'000, u"10 m"_s},  {659 * 48'000, u"10 m"_s},
                        {172'775'999, u"59 m"_s},      {172'799'999, u"1 h 0 m"_s}, {172'800'000, u"1 h 0 m"_s},
                        {190'080'000, u"1 h 6 m"_s}};
  // Rounding to the second comes before the split into units: 2'879'999 frames are 59.99998 s,
  // which become 60 s and so "1 m 0 s", while 2'855'999 frames are just under 59.5 s and stay "59
  // s". From ten minutes on the leftover seconds are dropped, so 659 s is "10 m".
  for (const auto& c : hours) EXPECT_EQ(HomeLines::hours(c.frames), c.text) << c.frames;
  // The same frames must give the same seconds in both forms, or a tile and a card would disagree
  // about one episode.
  EXPECT_EQ(clockText(5'951'999), u"2:04"_s) << "the card of that episode";

  const auto none = HomeLines::tiles(3, 0, 0, 0, std::nullopt, english);
  const auto some = HomeLines::tiles(5, 2, 190'080'000, 2, HomeFacts::Clips{QUrl(), 1204, 4}, english);
  // Flattens a tile to four strings, so one comparison covers it and a failure prints all of it. A
  // missing key reads as an empty string, or as "plain" for the flag.
  const auto tile = [](const QVariantList& tiles, int i) {
    const auto map = tiles[i].toMap();
    return QStringList{map[u"label"_s].toString(), map[u"value"_s].toString(), map[u"change"_s].toString(),
                       map[u"good"_s].toBool() ? u"good"_s : u"plain"_s};
  };
  // A month with nothing in it still shows its zero but is not marked good. The parentheses keep
  // the macro from splitting the list at its commas.
  EXPECT_EQ(tile(none, 0), (QStringList{u"Episodes out"_s, u"3"_s, u"+0 this month"_s, u"plain"_s}));
  EXPECT_EQ(tile(none, 1), (QStringList{u"Edited this month"_s, u"0 m"_s, u"0 episodes"_s, u"plain"_s}));
  EXPECT_EQ(tile(none, 2), (QStringList{u"Clips ready"_s, u"0"_s, QString(), u"plain"_s}));
  EXPECT_EQ(tile(some, 0), (QStringList{u"Episodes out"_s, u"5"_s, u"+2 this month"_s, u"good"_s}));
  EXPECT_EQ(tile(some, 1), (QStringList{u"Edited this month"_s, u"1 h 6 m"_s, u"2 episodes"_s, u"good"_s}));
  // Clips name their episode and stay plain even when there are some, unlike the two monthly
  // tiles.
  EXPECT_EQ(tile(some, 2), (QStringList{u"Clips ready"_s, u"4"_s, u"from episode 1204"_s, u"plain"_s}));
  // A count of one takes the singular, and a total under ten minutes keeps its seconds.
  const auto one = HomeLines::tiles(1, 1, 119 * 48'000, 1, std::nullopt, english);
  EXPECT_EQ(tile(one, 1), (QStringList{u"Edited this month"_s, u"1 m 59 s"_s, u"1 episode"_s, u"good"_s}));
}

TEST(HomeLines, PostsAskForAnAudienceOnlyOnTikTok) {
  // Starts with no audience chosen, the state that must hold a TikTok post back for an answer.
  ScheduledPost post{u"p"_s, u"Mon"_s, u"Jan 18"_s, u"Cold open"_s, {}, SocialPlatform::tiktok, Palette::forest, 0,
                     std::nullopt};
  auto row = HomeLines::post(post);
  EXPECT_EQ(row[u"tag"_s], u"Needs your OK"_s);
  EXPECT_EQ(row[u"tone"_s], u"warning"_s);
  EXPECT_EQ(row[u"platform"_s], u"TikTok"_s);
  EXPECT_EQ(row[u"palette"_s], u"forest"_s);
  post.tiktokAudience = TikTokAudience::friends;
  EXPECT_EQ(HomeLines::post(post)[u"tag"_s], u"Queued"_s);
  post.platform = SocialPlatform::instagram;
  // Clears the audience chosen above, so "Queued" here comes from the platform and not from a
  // leftover choice.
  post.tiktokAudience.reset();
  row = HomeLines::post(post);
  EXPECT_EQ(row[u"tag"_s], u"Queued"_s);
  EXPECT_EQ(row[u"platform"_s], u"Instagram Reels"_s);
  EXPECT_EQ(row[u"icon"_s], u"sf:camera"_s);
}

TEST(HomeLines, SaidHitsNameTheirEpisode) {
  LibrarySummary episode = at(Stage::editing);
  EXPECT_EQ(HomeLines::saidEpisode(episode, 12), u"12 \u00b7 Untitled episode"_s);
  episode.title = u"Night owls"_s;
  EXPECT_EQ(HomeLines::saidEpisode(episode, 12), u"12 \u00b7 Night owls"_s);
  // No episode gives an empty string, not "Untitled episode" with a zero in front.
  EXPECT_EQ(HomeLines::saidEpisode(std::nullopt, 0), QString());
  // The noun follows the count.
  EXPECT_EQ(HomeLines::allEpisodes(1), u"1 episode"_s);
  // Zero has wording of its own, and "All" appears for two but not for one.
  EXPECT_EQ(HomeLines::allEpisodes(0), u"No episodes yet"_s);
  EXPECT_EQ(HomeLines::allEpisodes(2), u"All 2 episodes"_s);
}

}  // namespace home_lines
