// The Studio sound runner: what it wants of an episode, rebuilt voices, the before/after switch.
#include "EpisodeTesting.hpp"
#include "SoundWorks.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;

struct Sounding : testing::Test {
  StudioTest::Studio studio;
  VezuveVor::Source voice = studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
};

TEST_F(Sounding, NoSettingsNoWantsAndReadyAtOnce) {
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  studio.episode.sound.reset();
  works.update(studio.episode);
  EXPECT_TRUE(SoundWorks::wanted(studio.episode, studio.package).empty());
  EXPECT_TRUE(works.ready());
  EXPECT_EQ(heard, 0);
}

TEST_F(Sounding, ARebuiltVoiceIsHeardAtOnceAndNeverProcessed) {
  auto sound = VezuveVor::StudioSound::standard();
  sound.rebuild = VezuveVor::StudioSound::Rebuild{{{voice.id.value, voice.file}}, {}};
  studio.episode.sound = sound;
  const auto wants = SoundWorks::wanted(studio.episode, studio.package);
  ASSERT_EQ(wants.size(), 1u);
  EXPECT_EQ(wants[0].rebuilt, studio.package.url / voice.file);
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  works.update(studio.episode);
  EXPECT_EQ(heard, 1);
  ASSERT_TRUE(works.made().contains(voice.id));
  EXPECT_EQ(works.made().at(voice.id).lift, 1.0f);
  EXPECT_TRUE(works.ready());
  works.update(studio.episode);
  EXPECT_EQ(heard, 1) << "the same episode changes nothing";
}

TEST_F(Sounding, TheSwitchTellsOnlyWhenFlipped) {
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  works.setAfter(true);
  EXPECT_EQ(heard, 0);
  works.setAfter(false);
  EXPECT_EQ(heard, 1);
}

TEST_F(Sounding, MissingVoicesAreMadeOneAtATime) {
  studio.episode.sound = VezuveVor::StudioSound::standard();
  SoundWorks works(studio.package);
  int heard = 0;
  works.onHeard = [&] { ++heard; };
  works.update(studio.episode);
  EXPECT_FALSE(works.ready());
  ASSERT_TRUE(
      EpisodeTesting::until([&] { return works.ready() || works.state().kind == SoundWorks::State::Kind::failed; }));
  EXPECT_TRUE(works.ready());
  ASSERT_TRUE(works.made().contains(voice.id));
  EXPECT_TRUE(std::filesystem::exists(works.made().at(voice.id).file));
  EXPECT_EQ(heard, 1);
}

}  // namespace
