// What happened while the user was away, read from packages and folders made in the test with
// their file times set: each kind of fact by how its folder is read, the clips pick, the
// fourteen-day window, newest first and at most four, and what is left out.
#include "HomeFacts.hpp"
#include "HomeTesting.hpp"

#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/Spoken.hpp"

#include <gtest/gtest.h>

namespace home_facts {

using namespace Corvane;
using namespace Qt::StringLiterals;
using HomeTesting::file;
using HomeTesting::second;
using Item = HomeFacts::Item;
namespace fs = std::filesystem;

constexpr std::int64_t now = 1'800'000'000;
constexpr std::int64_t day = 86'400;

struct Facts : testing::Test, HomeTesting::Library {
  // The place of package `name` numbered `number`, with folders of its own under the test's.
  HomeFacts::Place place(const std::string& name, std::int64_t number, std::int64_t length = 0) {
    const QString folder = QString::fromStdString(name);
    return {url(name), number, length, movies + u'/' + folder, root + u"/Exports/"_s + folder,
            u"Scene video (9x16).mp4"_s};
  }
  fs::path in(const QString& folder, const std::string& name) const { return fs::path(folder.toStdString()) / name; }
  // An episode of a minute without words, its scene's voice take `frames` long when given.
  void plain(const std::string& name, std::optional<std::int64_t> frames = std::nullopt) {
    auto made = HomeTesting::episode(name, 10, 60);
    if (frames) {
      VezuveVor::SceneVideo scene{};
      scene.voice = VezuveVor::SceneVideo::Voice{
          {VezuveVor::EntityID::make('s'), VezuveVor::Source::Kind::recording, "takes/scene.caf", 1, *frames, "Scene",
           std::nullopt},
          {}};
      made.scene = scene;
    }
    write(name, made, {}, now - day);
  }
};

TEST_F(Facts, ReadsEachKindFromItsFolder) {
  // Transcribed with filler words the cleanup finder marks; the transcript's time dates the fact.
  const auto episode = HomeTesting::episode("Talk", 10, 60);
  const auto words = HomeTesting::spoken(HomeTesting::split("so um I think uh we should um start"));
  write("a", episode, words, now - 5 * day);
  VezuveVor::Transcripts transcripts{{episode.sources.at(0).id, VezuveVor::Transcript("en", words)}};
  const auto cuts = static_cast<std::int64_t>(
      VezuveVor::Cleanup(VezuveVor::Spoken(episode, transcripts), episode).cuts().size());
  ASSERT_GT(cuts, 0);
  const auto a = place("a", 7, 42 * 60 * second);
  // One clip in three sizes (named with " (" twice, cut before the last), the scene video, and
  // a file that is no video.
  file(in(a.movies, "Best (take 2) (9x16).mp4"), 300, now - 4 * day);
  file(in(a.movies, "Best (take 2) (1x1).mp4"), 200, now - 3 * day);
  file(in(a.movies, "Best (take 2) (16x9).mp4"), 100, now - 4 * day);
  file(in(a.movies, "Scene video (9x16).mp4"), 50, now - 2 * day);
  file(in(a.movies, "notes.txt"), 10, now);
  // A host folder holding only a hidden file still counts, and its folder inside does not.
  file(in(a.host, ".DS_Store"), 6, now - 1 * day);
  fs::create_directories(in(a.host, "inside"));

  const HomeFacts facts = HomeFacts::read({a}, now);
  const std::vector<Item> expected = {
      {a.url, 7, Item::HostFolder{6}, now - 1 * day},
      {a.url, 7, Item::Scene{0}, now - 2 * day},  // the package has no scene, so no voice take
      {a.url, 7, Item::Clips{1, 600}, now - 3 * day},
      {a.url, 7, Item::Transcribed{42 * 60 * second, cuts}, now - 5 * day},
  };
  EXPECT_EQ(facts.items, expected);
  EXPECT_EQ(facts.clips, (HomeFacts::Clips{a.url, 7, 1}));
  EXPECT_EQ(facts.items[2].id(), a.url.path() + u"#clips(count: 1, bytes: 600)"_s);
}

TEST_F(Facts, TheSceneVideoTakesItsSecondsFromTheVoiceTake) {
  struct Case {
    std::optional<std::int64_t> frames;
    std::int64_t seconds;
  };
  const Case cases[] = {{36'000, 1}, {23'999, 0}, {48'000 * 38, 38}, {std::nullopt, 0}};
  std::vector<HomeFacts::Place> places;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "s" + std::to_string(i);
    plain(name, cases[i].frames);
    places.push_back(place(name, static_cast<std::int64_t>(i + 1)));
    file(in(places.back().movies, "Scene video (9x16).mp4"), 1, now - 1 - static_cast<std::int64_t>(i));
  }
  const HomeFacts facts = HomeFacts::read(places, now);
  ASSERT_EQ(facts.items.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(facts.items[i].kind, Item::Kind(Item::Scene{cases[i].seconds})) << i;
  EXPECT_EQ(facts.clips, std::nullopt);
}

TEST_F(Facts, TheNewestClipsPickTheEpisodeWhateverTheirAge) {
  std::vector<HomeFacts::Place> places;
  for (const auto* name : {"a", "b", "c"}) {
    plain(name);
    places.push_back(place(name, std::ssize(places) + 1));
  }
  // Twenty days old: no item, yet still the newest clips of all.
  file(in(places[1].movies, "Old (9x16).mp4"), 1, now - 20 * day);
  auto facts = HomeFacts::read(places, now);
  EXPECT_TRUE(facts.items.empty());
  EXPECT_EQ(facts.clips, (HomeFacts::Clips{places[1].url, 2, 1}));
  // Two episodes whose newest clips share a time: the first place wins.
  file(in(places[2].movies, "New (9x16).mp4"), 1, now - day);
  file(in(places[0].movies, "Other (9x16).mp4"), 1, now - day);
  facts = HomeFacts::read(places, now);
  EXPECT_EQ(facts.clips, (HomeFacts::Clips{places[0].url, 1, 1}));
  EXPECT_EQ(facts.items.size(), 2u);
  EXPECT_EQ(facts.items[0].url, places[0].url) << "equal times keep the places' order";
}

TEST_F(Facts, KeepsTheLastFourteenDaysNewestFirstAndAtMostFour) {
  std::vector<HomeFacts::Place> places;
  const std::int64_t ages[] = {14 * day, 14 * day - 1, 3 * day, -day, 2 * day, 5 * day, 0};
  for (std::size_t i = 0; i < std::size(ages); ++i) {
    const std::string name = "e" + std::to_string(i);
    plain(name);
    places.push_back(place(name, static_cast<std::int64_t>(i + 1)));
    file(in(places.back().host, "episode.mp3"), 1, now - ages[i]);
  }
  const auto facts = HomeFacts::read(places, now);
  // Exactly fourteen days is out, one second younger in, a future time in; five in the window
  // leave the oldest out, and the seventh place is never looked at.
  std::vector<std::int64_t> numbers;
  for (const auto& item : facts.items) numbers.push_back(item.number);
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{4, 5, 3, 6}));
}

TEST_F(Facts, UnreadablePackagesAndTranscriptsStillUnderWayLeaveGaps) {
  // Only the note of a transcription under way: no fact.
  plain("job");
  file(path("job") / "transcripts" / "s_x.job", 5, now - day);
  // A damaged document: no transcribed fact and no scene length, its videos still count.
  file(path("bad") / "episode.json", 3, now - day);
  file(path("bad") / "transcripts" / "s_x.json", 5, now - day);
  const auto bad = place("bad", 2);
  file(in(bad.movies, "Scene video (9x16).mp4"), 1, now - day);
  // Folders that are missing count as empty.
  const auto facts = HomeFacts::read({place("job", 1), bad, place("missing", 3)}, now);
  EXPECT_EQ(facts.items, (std::vector<Item>{{bad.url, 2, Item::Scene{0}, now - day}}));
}

TEST_F(Facts, TranscribedOnlyOnceEverySourceHasItsWordsAndNoHearingIsUnderWay) {
  // Two voices, each taken onto its own track: each must have its words stored.
  auto made = HomeTesting::episode("Two", 10, 60);
  const VezuveVor::Source second{VezuveVor::EntityID::make('s'), VezuveVor::Source::Kind::recording,
                                 "takes/co-host.caf", 1, 60 * HomeTesting::second, "Co-host", std::nullopt};
  const VezuveVor::Take take{VezuveVor::EntityID::make('k'), second.id, made.tracks.at(0).id, 0, 0, second.frames,
                             std::nullopt};
  auto both = made.applying(VezuveVor::Edit::insert({second}, {take}, {}));
  ASSERT_TRUE(both.has_value());
  const auto words = HomeTesting::spoken(HomeTesting::split("so we made radio"));
  struct Case {
    const char* name;
    bool secondStored;
    const char* beside;  // a file in "transcripts" besides the words, or none
    bool fact;
  };
  const Case cases[] = {
      {"one of two stored", false, nullptr, false},
      {"a quit left it half heard", false, ".here", false},
      {"heard again here", true, ".here", false},
      {"heard on the service", true, "SECOND.job", false},
      {"both stored", true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("two-") + std::to_string(&c - cases);
    write(name, *both, words, now - day);
    const VezuveVor::EpisodePackage package{path(name)};
    if (c.secondStored) {
      ASSERT_TRUE(package.write(VezuveVor::Transcript("en", words), second.id).has_value());
      HomeTesting::touch(*package.transcript(second.id), now - 2 * day);
    }
    if (c.beside) {
      std::string beside = c.beside;
      if (beside.starts_with("SECOND")) beside.replace(0, 6, second.id.value);
      file(package.transcripts() / beside, 4, now - day);
    }
    const auto facts = HomeFacts::read({place(name, 2)}, now);
    ASSERT_EQ(facts.items.size(), c.fact ? 1u : 0u);
    // Dated by the newest of the words stored.
    if (c.fact) {
      EXPECT_EQ(facts.items[0].at, now - day);
    }
  }
}

}  // namespace
