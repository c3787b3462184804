// The Studio sound setter: each caller's change as exactly one "Studio Sound" step or none, a
// refused change leaving the undo menu as it was, and undo back to an episode without settings.
#include "EpisodeTesting.hpp"
#include "OpenEpisode.hpp"

#include "Finished.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using VezuveVor::Episode;
using VezuveVor::StudioSound;

struct Setting : testing::Test {
  StudioTest::TempDir dir;
  VezuveVor::EpisodePackage package{dir.path / "e.corvane"};
  // The same starting episode goes to disk and, with other sound settings, into the opened ones.
  Episode start = Episode::makeNew("Talk", 0, 1);

  Setting() {
    // Set before a test opens an episode, so the players made with it run on the fake output.
    OpenEpisode::useEngines(EpisodeTesting::fakeOutput());
    // Cleared before the package is created, so the file on disk begins without settings too.
    start.sound.reset();
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, start));
  }
  // Waits for pending writes while dir still exists: members are destroyed only after this body
  // has run.
  ~Setting() override { CorvaneTesting::finished(OpenEpisode::allWritten()); }
  // The settings given here exist in memory alone; the package on disk keeps what start holds.
  std::shared_ptr<OpenEpisode> open(std::optional<StudioSound> sound) {
    auto episode = start;
    episode.sound = std::move(sound);
    return std::make_shared<OpenEpisode>(package, episode, OpenEpisode::Transcripts{}, nullptr);
  }
};

// What a change is applied to when the episode has no settings: the standard ones with the switch
// off.
StudioSound off() {
  auto sound = StudioSound::standard();
  sound.on = false;
  return sound;
}

// A step is made when the settings afterwards differ from those before and keep the rules. Having
// none differs from having the standard ones switched off, so even an empty change on no settings
// is a step.
TEST_F(Setting, EachChangeIsOneStepOrNone) {
  using Change = std::function<void(StudioSound&)>;
  struct Case {
    const char* what;
    std::optional<StudioSound> before;
    Change change;
    bool step;
    std::optional<StudioSound> after;  // when a step is made
  };
  auto strength40 = off();
  strength40.strength = 40;
  // Flipping the switch on the settings of off() gives exactly the standard ones.
  auto on = StudioSound::standard();
  auto noRebuild = StudioSound::standard();
  const Case cases[] = {
      {"a released strength on no settings", std::nullopt, [](StudioSound& s) { s = s.withStrength(40, {}); }, true,
       strength40},
      {"the switch on no settings", std::nullopt, [](StudioSound& s) { s.on = !s.on; }, true, on},
      {"a change of nothing on no settings", std::nullopt, [](StudioSound&) {}, true, off()},
      {"the target already set", StudioSound::standard(),
       [](StudioSound& s) {
         // Both values are the standard ones already, so the result equals what was there and no
         // step is made.
         s.loudness = true;
         s.target = -1600;
       },
       false, std::nullopt},
      {"the strength already stored", StudioSound::standard(), [](StudioSound& s) { s = s.withStrength(70, {}); },
       false, std::nullopt},
      {"no rebuild to remove", noRebuild, [](StudioSound& s) { s.rebuild.reset(); }, false, std::nullopt},
      {"a strength beyond the rules", StudioSound::standard(), [](StudioSound& s) { s.strength = 101; }, false,
       std::nullopt},
  };
  // Each case opens an episode of its own, so canUndo() can be true only through the change under
  // test.
  for (const Case& c : cases) {
    auto episode = open(c.before);
    QSignalSpy changes(episode.get(), &OpenEpisode::historyChanged);
    episode->setSound(c.change);
    EXPECT_EQ(changes.count(), c.step ? 1 : 0) << c.what;
    EXPECT_EQ(episode->canUndo(), c.step) << c.what;
    if (c.step) {
      EXPECT_EQ(episode->undoTitle(), QStringLiteral("Undo Studio Sound")) << c.what;
      EXPECT_EQ(episode->episode().sound, c.after) << c.what;
    } else {
      // Without a step the settings stay exactly as they were, including for the refused strength
      // of 101.
      EXPECT_EQ(episode->episode().sound, c.before) << c.what;
    }
  }
}

TEST_F(Setting, ARefusedChangeLeavesTheLastStepNamedAndUndoingBothTogglesLeavesNoSettings) {
  auto episode = open(std::nullopt);
  const auto toggle = [](StudioSound& s) { s.on = !s.on; };
  // The first toggle goes from none to on and the second from on to off, which makes two steps.
  episode->setSound(toggle);
  episode->setSound(toggle);
  ASSERT_TRUE(episode->episode().sound);
  EXPECT_FALSE(episode->episode().sound->on);
  const auto last = episode->history().undoStep();
  // A target of -100 breaks the rules, so the whole change is dropped and the last step stays the
  // one to undo.
  episode->setSound([](StudioSound& s) { s.target = -100; });
  EXPECT_EQ(episode->history().undoStep(), last) << "refused in silence";
  EXPECT_EQ(episode->undoTitle(), QStringLiteral("Undo Studio Sound"));
  episode->undo();
  EXPECT_TRUE(episode->episode().sound->on);
  // The second undo brings back having no settings at all, not settings that are switched off.
  episode->undo();
  EXPECT_EQ(episode->episode().sound, std::nullopt);
  EXPECT_FALSE(episode->canUndo());
  // Saving runs in the background, so the package is read again only after this episode's writes
  // have ended.
  EXPECT_TRUE(CorvaneTesting::finished(OpenEpisode::written(episode->url())));
  EXPECT_EQ(package.read()->sound, std::nullopt) << "the undo is saved too";
}

}  // namespace
