// The menu's Split at Playhead and Duplicate on the edit stage's model: the desk holds the
// model, the menu's keys come as the automation driver sends them ("key 17 cmd", "key 2 cmd")
// to a real window under Xvfb, and the commands follow the model's selection.
#include "EditTesting.hpp"

#include "Desk.hpp"
#include "Drive.hpp"
#include "QmlFaults.hpp"
#include "StudioCommands.hpp"

#include <QGuiApplication>
#include <QQuickWindow>

namespace {

using namespace EditTesting;

// Checks that the menu's commands follow the desk and the selection, and that real key presses
// reach the model and record undo steps. The desk gets the episode first and the edit model
// second. Split is enabled once the model is there, while Duplicate also needs a selected clip.
// Keys go through the focused window and the clips change later, so the test waits for the clip
// count before reading titles.
bool enabled(const StudioCommands& commands, const QString& id) {
  const auto command = commands.command(id);
  return command && command->enabled;
}

TEST_F(Stage, SplitAndDuplicateFromTheMenuActOnTheSelectedClip) {
  take(source("voice"), 0, 0);
  const Source bed = source("bed", Source::Kind::imported, 10 * second);
  const Clip music = clip(bed, track(2).id, Anchor::start(0), 10 * second);
  add({bed}, {}, {music});
  OpenEpisode::useEngines(EpisodeTesting::fakeOutput());
  ASSERT_TRUE(VezuveVor::EpisodePackage::create(package.url, start).has_value());
  episode = std::make_shared<OpenEpisode>(package, start, OpenEpisode::Transcripts{}, nullptr);
  auto model = std::make_shared<EditData>(episode, nullptr, fakeImport(imports));

  QQuickWindow window;
  window.resize(400, 300);
  window.show();
  window.requestActivate();
  // Key presses go to the window with focus, so sending one before this holds would lose it.
  ASSERT_TRUE(EpisodeTesting::until([&] { return QGuiApplication::focusWindow() == &window; }));
  Desk desk;
  StudioCommands commands(&desk, nullptr, nullptr);
  commands.attach(&window);
  desk.setEpisode(episode);
  EXPECT_FALSE(enabled(commands, u"split"_s)) << "no edit stage on the desk";
  desk.setEdit(model);
  EXPECT_TRUE(enabled(commands, u"split"_s));
  EXPECT_FALSE(enabled(commands, u"duplicate"_s)) << "no clip selected";

  model->setSelection(TimelineSelection::item(Placement::Item::clip(music.id)));
  EXPECT_TRUE(enabled(commands, u"duplicate"_s)) << "the menu follows the selection";
  Drive::key(2, true);  // D
  ASSERT_TRUE(EpisodeTesting::until([&] { return episode->episode().clips.size() == 2; }));
  EXPECT_EQ(episode->undoTitle(), u"Undo Duplicate"_s);
  // The copy becomes the chosen clip. The split below depends on this: 13 s lies inside the copy
  // (10 to 20 s) but outside the first clip (0 to 10 s).
  EXPECT_EQ(model->chosenClip(), episode->episode().clips.back().id);

  episode->player()->seek(13 * second);
  Drive::key(17, true);  // T
  ASSERT_TRUE(EpisodeTesting::until([&] { return episode->episode().clips.size() == 3; }));
  EXPECT_EQ(episode->undoTitle(), u"Undo Split"_s) << "the copy, from 10 s to 20 s, split at 13 s";

  model->setSelection(std::nullopt);
  EXPECT_FALSE(enabled(commands, u"duplicate"_s));
  // Taking the model off the desk disables Split again, though the episode is still set.
  desk.clearEdit(model.get());
  EXPECT_FALSE(enabled(commands, u"split"_s));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
