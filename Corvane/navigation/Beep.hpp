#pragma once

namespace Corvane {

// The studio's alert sound, where a control refuses what was typed: the X server's bell (what
// the desktop plays as its alert). Under the automation driver it tells the driving process
// instead, on standard output. Never fails; without an X display it does nothing.
struct Beep {
  static void alert();
  static void alert(bool drive);
};

}  // namespace Corvane
