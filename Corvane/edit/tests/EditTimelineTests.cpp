// The timeline's side of the edit stage's model: lane headers with mute and "Hear only" as one
// undo step each, the playhead at rest, the add buttons' picker, the desk's seek and the canvas
// redrawn by every change of the history, undo and redo among them.
#include "EditTesting.hpp"

namespace EditTesting {
namespace {

TEST_F(Stage, HeadersNameTracksAndToggleMuteAndSoloAsOneStepEach) {
  start.tracks[0].name = "Ana";
  open();
  const QVariantMap second = edit->trackHeader(QString::fromStdString(track(1).id.value));
  EXPECT_EQ(second.value(u"exists"_s), true);
  EXPECT_EQ(second.value(u"kind"_s), u"voice"_s);
  EXPECT_EQ(second.value(u"name"_s), QString());
  EXPECT_EQ(second.value(u"voiceNumber"_s), 2);
  EXPECT_EQ(edit->trackHeader(QString::fromStdString(track(0).id.value)).value(u"name"_s), u"Ana"_s);
  EXPECT_EQ(edit->trackHeader(QString::fromStdString(track(2).id.value)).value(u"kind"_s), u"music"_s);
  EXPECT_EQ(edit->trackHeader(u"t_gone"_s).value(u"exists"_s), false);

  const QString id = QString::fromStdString(track(1).id.value);
  edit->toggleSolo(id);
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(now().track(track(1).id)->solo);
  EXPECT_EQ(undoName(), u"Undo Track Change"_s);
  edit->toggleMute(id);
  edit->toggleMute(id);
  EXPECT_EQ(commits, 3);
  EXPECT_FALSE(now().track(track(1).id)->muted);
  EXPECT_TRUE(now().track(track(1).id)->solo) << "mute leaves solo as the episode has it";
  EXPECT_EQ(edit->trackHeader(id).value(u"solo"_s), true);
  edit->toggleMute(u"t_gone"_s);
  EXPECT_EQ(commits, 3) << "a track that is gone: nothing";
}

TEST_F(Stage, ThePlayheadAtRestTheAddButtonsAndTheDesksSeek) {
  take(source("voice"), 0, 0);
  open();
  FakeCanvas canvas;
  edit->timeline().setCanvas(&canvas);
  edit->seek(5 * second);
  EXPECT_EQ(canvas.revealed, std::vector<std::int64_t>{5 * second});
  EXPECT_EQ(edit->timelinePosition(0), double(5 * second));
  EXPECT_EQ(edit->canvas(), nullptr) << "a canvas without a driver's view";
  edit->openPickerFor(u"music"_s);
  EXPECT_EQ(edit->picking(), Track::Kind::music);
  edit->openPickerFor(u"nonsense"_s);
  EXPECT_EQ(edit->picking(), Track::Kind::music);
}

TEST_F(Stage, UndoAndRedoRedrawTheCanvas) {
  const Source voice = source("voice");
  take(voice, 0, 0);
  open();
  FakeCanvas canvas;
  edit->timeline().setCanvas(&canvas);
  const QString id = QString::fromStdString(track(0).id.value);
  edit->toggleMute(id);
  ASSERT_FALSE(canvas.shown.empty());
  canvas.shown.clear();
  episode->undo();
  ASSERT_EQ(canvas.shown.size(), 1u) << "undo redraws once";
  EXPECT_FALSE(now().track(track(0).id)->muted);
  episode->redo();
  EXPECT_EQ(canvas.shown.size(), 2u) << "redo redraws once";
}

}  // namespace
}  // namespace EditTesting
