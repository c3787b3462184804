// The items drawn at the display's rate in a real window under Xvfb: LiveText reads its source
// at every frame only while running and in a window, and formats and draws only on a change; the
// meter bar and the live wave tick only while shown and running.
#include "LiveText.hpp"
#include "LiveWave.hpp"
#include "MeterBar.hpp"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;

namespace {

// A value the text follows, read through its property.
class Counter : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 frames READ frames)
 public:
  // The property has no notify signal, so a write to frames_ announces nothing; the text can learn
  // of it only by reading again.
  qint64 frames() const { return frames_; }
  qint64 frames_ = 0;
};

// Asks for a single update, so reaching a higher count depends on items in the window that keep
// asking for frames. After 30 seconds it gives up and returns the count it has, without failing
// the test.
int framesDrawn(QQuickWindow& window, int wanted) {
  int drawn = 0;
  const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&drawn] { ++drawn; });
  window.requestUpdate();
  (void)QTest::qWaitFor([&] { return drawn >= wanted; }, 30000);
  // The connection must go before the return, as its lambda refers to the local counter.
  QObject::disconnect(connection);
  return drawn;
}

}  // namespace

TEST(FrameItemsWindow, LiveTextReadsEachFrameOnlyWhileRunningAndDrawsOnlyOnAChange) {
  QQuickWindow window;
  window.resize(300, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // Declared before the text and so destroyed after it: the source outlives the item that reads
  // it.
  Counter counter;
  LiveText text;
  text.setSize({200, 30});
  text.setFormat(QStringLiteral("clock"));
  text.setProperty(QStringLiteral("frames"));
  text.setSource(&counter);
  text.setValue(48000 * 5);
  // At 48000 frames a second, 240000 frames read as five seconds.
  EXPECT_EQ(text.text().toStdString(), "00:00:05") << "not running: the value";
  const int formatted = text.formats();
  text.setValue(48000 * 5);
  EXPECT_EQ(text.formats(), formatted) << "the same value is not formatted again";

  text.setRunning(true);
  EXPECT_EQ(text.reads(), 0) << "not in a window: nothing read";
  EXPECT_FALSE(text.ticking());
  text.setParentItem(window.contentItem());
  EXPECT_TRUE(text.ticking());
  EXPECT_EQ(text.reads(), 1) << "put in a window while running: read at once";
  // The counter is at 0, so the change from five seconds to zero shows that the source has taken
  // over from the value.
  EXPECT_EQ(text.text().toStdString(), "00:00:00");

  const int readsBefore = text.reads();
  const int formatsBefore = text.formats();
  framesDrawn(window, 20);
  EXPECT_GE(text.reads() - readsBefore, 15) << "one read a frame, and the frames keep coming";
  EXPECT_EQ(text.formats(), formatsBefore) << "an unchanged value is neither formatted nor drawn";

  // 2928100 frames are 61 seconds and 100 frames over, which the clock shows as 00:01:01. The next
  // value, 100 frames later, falls in the same second: a new number with the same text.
  counter.frames_ = 48000 * 61 + 100;
  framesDrawn(window, 3);
  EXPECT_EQ(text.text().toStdString(), "00:01:01");
  // Three frames or more have passed, yet the count grows by one, since only the first read found
  // a new value.
  EXPECT_EQ(text.formats(), formatsBefore + 1);
  counter.frames_ = 48000 * 61 + 200;
  framesDrawn(window, 3);
  EXPECT_EQ(text.formats(), formatsBefore + 2) << "a new value is formatted";
  EXPECT_EQ(text.text().toStdString(), "00:01:01") << "but the same text is not drawn again";

  text.setParentItem(nullptr);
  EXPECT_FALSE(text.ticking()) << "out of the window: no more frames";
  const int readsOut = text.reads();
  // Waits by time, not by frames: the text is out of the window and no longer asks for any.
  QTest::qWait(200);
  EXPECT_EQ(text.reads(), readsOut);
  text.setParentItem(window.contentItem());
  text.setRunning(false);
  EXPECT_FALSE(text.ticking());
  // The five seconds set at the start were kept all the while the source was being read.
  EXPECT_EQ(text.text().toStdString(), "00:00:05") << "stopped: the value again";
  text.setParentItem(nullptr);
}

TEST(FrameItemsWindow, MetersAndWavesTickOnlyWhileShownAndRunning) {
  QQuickWindow window;
  window.resize(400, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  MeterBar meter;
  meter.setSize({92, 10});
  LiveWave wave;
  wave.setSize({300, 72});
  meter.setParentItem(window.contentItem());
  wave.setParentItem(window.contentItem());
  EXPECT_TRUE(meter.ticking());
  EXPECT_TRUE(wave.ticking());
  const int drawn = wave.drawn();
  framesDrawn(window, 10);
  // The bound is 8 for 10 frames, so the test does not demand a draw for every swap.
  EXPECT_GE(wave.drawn() - drawn, 8) << "the wave draws every frame";
  EXPECT_EQ(meter.reading().toStdString(), "\u2014") << "no model: no level";

  // Each item is stopped in a different way: the wave stays visible but is told to be still, while
  // the meter is only hidden. Either must be enough to end the ticking.
  wave.setStill(true);
  meter.setVisible(false);
  EXPECT_FALSE(wave.ticking());
  EXPECT_FALSE(meter.ticking());
  const int still = wave.drawn();
  QTest::qWait(300);
  EXPECT_EQ(wave.drawn(), still) << "a still wave draws no frames";
  meter.setParentItem(nullptr);
  wave.setParentItem(nullptr);
}

#include "FrameItemsWindowTests.moc"
