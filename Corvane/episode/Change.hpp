#pragma once

#include <QString>
#include <array>

namespace Corvane {

// The name of one undo step of the open episode: what the user did, not how the document
// changed. The history keeps it as the step's name; the Undo and Redo menu items show its titles.
enum class Change {
  rename,
  record,
  bringIn,
  addSound,
  move,
  trim,
  fade,
  level,
  duck,
  loop,
  split,
  duplicate,
  remove,
  cut,
  track,
  plan,
  language,
  removeMarked,
  restore,
  rerecord,
  sound,
  cover,
  covers,
  notes,
  package,
  clips,
  newClip,
  clip,
  release,
  research,
  script,
  scene,
  transcribeAgain,
};

inline constexpr int changeCount = 33;

// Every change, in declaration order.
const std::array<Change, changeCount>& allChanges();
// "Undo Rename", "Undo Lower Under Voices", ...
QString undoTitle(Change change);
QString redoTitle(Change change);
// The case's own name ("rename", "bringIn"), for logs and the automation driver.
QString caseName(Change change);

}  // namespace Corvane
