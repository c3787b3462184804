// Held keys told from new presses, by Qt's mark and by the time stamps X11 gives its repeats.
#include "KeyRepeat.hpp"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Corvane::KeyRepeat;

struct Step {
  bool press;
  int key;
  bool autoRepeat;
  quint64 timestamp;
  bool repeats;  // for a press: what the filter says
};

TEST(KeyRepeat, APressAtTheTimeOfTheKeysReleaseIsTheKeyStillHeld) {
  constexpr int space = Qt::Key_Space;
  const std::vector<Step> steps = {
      {true, space, false, 1000, false},  // pressed
      {false, space, false, 1500, false},  // the first repeat's release, read before its press came
      {true, space, false, 1500, true},   // ... so neither is marked, but they share their time
      {false, space, true, 1533, false},  // later repeats arrive marked
      {true, space, true, 1533, true},
      {false, space, false, 1800, false},  // let go
      {true, space, false, 2400, false},  // pressed again
      {false, space, false, 2500, false},
      {true, Qt::Key_Delete, false, 2500, false},  // another key at that time is a press of its own
      {false, Qt::Key_Delete, false, 2600, false},
      {true, space, false, 2600, false},
      {false, space, false, 0, false},  // events made in code carry no time: Qt's mark alone counts
      {true, space, false, 0, false},
  };
  KeyRepeat filter;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.press)
      EXPECT_EQ(filter.pressRepeats(step.key, step.autoRepeat, step.timestamp), step.repeats) << "step " << i;
    else
      filter.released(step.key, step.autoRepeat, step.timestamp);
  }
}

}  // namespace
