// The waveform's capsules: sizes, the 2-point dot of silence, bars taller than the amplitude and
// the tinted part.
#include "Waveform.hpp"

#include <gtest/gtest.h>

namespace {

using Corvane::Waveform;

// The ten equal levels let progress alone decide the tint, and the second part sets progress to 0
// so that only the frames matter.
TEST(Waveform, BarsAreLaidFromTheLeadingEdgeCentredWithTheTintedPartBeforeTheProgress) {
  const QList<qreal> ten(10, 0.5);
  struct Case {
    qreal progress;
    int tinted;
  };
  // A progress of 0.25 over ten bars falls at 2.5, and bars 0, 1 and 2 are expected tinted: a bar
  // reached partway counts whole.
  for (const Case c : {Case{0.25, 3}, Case{0, 0}, Case{1, 10}}) {
    const auto laid = Waveform::capsules(ten, c.progress, 22, 2, 2, 22);
    ASSERT_EQ(laid.size(), 10);
    int tinted = 0;
    for (qsizetype i = 0; i < laid.size(); ++i) {
      tinted += laid[i].tinted ? 1 : 0;
      EXPECT_EQ(laid[i].tinted, i < c.tinted) << c.progress << " bar " << i;
    }
    EXPECT_EQ(tinted, c.tinted);
  }
  // Bars start 4 apart and are centred on y = 11: level 0.5 of 22 is 11 high, so its top is 5.5.
  // NaN must come out as silence does, 2 high.
  const auto laid = Waveform::capsules({0, 0.5, 2, qQNaN()}, 0, 22, 2, 2, 22);
  EXPECT_EQ(laid[0].frame, QRectF(0, 10, 2, 2)) << "silence is a dot";
  EXPECT_EQ(laid[1].frame, QRectF(4, 5.5, 2, 11));
  EXPECT_EQ(laid[2].frame.height(), 44) << "a level above 1 is taller than the amplitude";
  EXPECT_EQ(laid[3].frame.height(), 2);
  EXPECT_TRUE(Waveform::capsules({}, 0.5, 22, 2, 2, 22).isEmpty());
}

}  // namespace
