// What the record screen's views show, without a window: the level follower on a fake clock,
// the meter and wave geometry, the texts of sources, parts, the transport and the bar.
#include "LevelFollower.hpp"
#include "LiveWave.hpp"
#include "MeterBar.hpp"
#include "RecordLooks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Corvane;

namespace {

// One display frame in seconds. At a fall of 24 dB a second this is 24 / 60 = 0.4 dB, the step the
// tests below count in.
constexpr double frame = 1.0 / 60;
std::string s(const QString& text) { return text.toStdString(); }

}  // namespace

TEST(LevelFollower, RisesAtOnceAndFallsAt24dBASecond) {
  LevelFollower f;
  EXPECT_EQ(f.level(), -60);
  EXPECT_EQ(f.peak(), -60);
  // The clock starts at 10 rather than 0 to show that the first reading is taken whole, whatever
  // its date.
  f.follow(-20.0, 10);
  EXPECT_EQ(f.level(), -20) << "the first frame jumps";
  EXPECT_EQ(f.peak(), -20);

  LevelFollower g;
  g.follow(-10.0, 0);
  int frames = 0;
  double t = 0;
  // 30 dB at 0.4 dB a frame takes 75 frames. The exact comparison with -40 after the loop holds
  // because the last step stops at the target instead of passing it.
  while (g.level() > -40) {
    t += frame;
    g.follow(-40.0, t);
    ++frames;
    if (frames == 1) { EXPECT_NEAR(g.level(), -10.4, 1e-9) << "0.4 dB a frame"; }
  }
  EXPECT_EQ(frames, 75) << "1.25 s from -10 to -40";
  EXPECT_EQ(g.level(), -40) << "never below the target";
  EXPECT_EQ(g.peak(), -10) << "held";
}

TEST(LevelFollower, HoldsThePeakStrictlyOnePointFiveSeconds) {
  LevelFollower f;
  f.follow(-10.0, 0);
  // The clock moves in quarter seconds because a single step counts for no more than that. These
  // times are also exact in binary, so the check at 1.5 s sits precisely on the limit and not a
  // rounding error beside it.
  f.follow(-50.0, 0.25);
  f.follow(-50.0, 0.5);
  f.follow(-50.0, 0.75);
  f.follow(-50.0, 1.0);
  f.follow(-50.0, 1.25);
  f.follow(-50.0, 1.5);
  EXPECT_EQ(f.peak(), -10) << "exactly 1.5 s: still held";
  f.follow(-50.0, 1.5 + frame);
  // The level has been falling all along and is near -46.4 dB by now, while the peak has lost only
  // this one frame's 0.4 dB.
  EXPECT_NEAR(f.peak(), -10.4, 1e-9) << "falls on the first frame past 1.5 s";
  EXPECT_GE(f.peak(), f.level());

  LevelFollower again;
  again.follow(-10.0, 0);
  // Without this refresh the hold would have begun at 0 and run out at 1.5 s, so the peak would
  // already be falling at 2.2 s.
  again.follow(-10.0, 1.0);  // equal to the peak: the hold starts again
  again.follow(-30.0, 2.2);
  EXPECT_EQ(again.peak(), -10) << "1.2 s since it was refreshed";
}

TEST(LevelFollower, StepsAreCappedAndNeverBackwards) {
  LevelFollower f;
  f.follow(-10.0, 0);
  f.follow(-60.0, 2);
  // 24 dB a second over the capped 0.25 s gives 6 dB, hence -10 to -16. A long pause between
  // frames can't make the meter drop all at once.
  EXPECT_NEAR(f.level(), -16, 1e-9) << "two seconds count as 0.25 s: at most 6 dB";
  f.follow(-60.0, 1);
  EXPECT_NEAR(f.level(), -16, 1e-9) << "an earlier date: nothing falls";
}

TEST(LevelFollower, FloorAndLevelsThatAreNotNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Positive infinity belongs here as well: a value that isn't finite reads as silence, not as
  // full scale.
  for (const std::optional<double> raw : {std::optional(-75.0), std::optional<double>(), std::optional(-inf),
                                         std::optional(inf), std::optional(nan)}) {
    LevelFollower f;
    f.follow(raw, 0);
    EXPECT_EQ(f.level(), -60);
    EXPECT_EQ(f.peak(), -60);
    EXPECT_TRUE(std::isfinite(f.peak()));
  }
}

TEST(LevelFollower, Reading) {
  struct Row {
    std::optional<double> raw;
    double peak;
    const char* reading;
  };
  const Row rows[] = {
      {-12.0, -12.5, "\u221213 dB"}, {-12.0, -12.4, "\u221212 dB"}, {std::nullopt, -12, "\u2014"},
      {-1.0, 0.4, "0 dB"},           {-1.0, 3.5, "4 dB"},            {-1.0, -0.4, "0 dB"},
      {std::numeric_limits<double>::infinity(), -10, "\u2014"},     {-1.0, 1e300, "\u2014"},
  };
  for (const Row& row : rows) EXPECT_EQ(s(LevelFollower::reading(row.raw, row.peak)), row.reading) << row.peak;
}

TEST(Meter, FractionsAndShapes) {
  // The scale is linear from -60 to 0 dB and clamped at both ends: -45 gives 15 / 60 = 0.25, and 6
  // gives 1.
  const std::pair<double, double> fractions[] = {{-60, 0}, {-75, 0}, {-30, 0.5}, {0, 1}, {6, 1}, {-45, 0.25}};
  for (const auto& [db, fraction] : fractions) EXPECT_DOUBLE_EQ(LevelFollower::fraction(db), fraction) << db;
  EXPECT_EQ(LevelFollower::fraction(std::numeric_limits<double>::quiet_NaN()), 0);

  // The fill is 0.5 × 92 = 46 wide and the tick starts at 0.75 × 92 = 69. The tick is 10 high
  // against the track's 6, so it stands out by 2 above and below.
  const auto laid = MeterBar::layout(0.5, 0.75, 92);
  EXPECT_EQ(laid.track, QRectF(0, 2, 92, 6));
  EXPECT_EQ(laid.fill, QRectF(0, 2, 46, 6));
  EXPECT_EQ(laid.tick, QRectF(69, 0, 2, 10));
  EXPECT_EQ(MeterBar::layout(0, 0, 56).fill.width(), 0) << "no level capsule";
  EXPECT_EQ(MeterBar::layout(1, 1, 56).fill, MeterBar::layout(1, 1, 56).track);

  // One or two meters get the wide size, three the middle one, and from four on the width stays at
  // 56.
  const std::pair<std::size_t, double> widths[] = {{0, 250}, {1, 250}, {2, 250}, {3, 92}, {4, 56}, {8, 56}};
  for (const auto& [n, width] : widths) EXPECT_EQ(RecordLooks::meterWidth(n), width) << n;
}

TEST(LiveWave, PhaseInsetsAndBars) {
  using namespace std::chrono;
  const auto t = system_clock::time_point(seconds(100));
  EXPECT_EQ(LiveWave::phase(std::nullopt, t), 0);
  // 25 ms being half a phase makes one step 50 ms. The result is held between 0 and 1, so late or
  // early frames can't push the bars further.
  EXPECT_DOUBLE_EQ(LiveWave::phase(t, t + milliseconds(25)), 0.5);
  EXPECT_EQ(LiveWave::phase(t, t + seconds(3)), 1) << "listening stopped: rests one step in";
  EXPECT_EQ(LiveWave::phase(t, t - seconds(1)), 0) << "a frame before the newest bar";

  EXPECT_EQ(LiveWave::insets(false), QMarginsF(0, 8, 0, 8));
  EXPECT_EQ(LiveWave::insets(true), QMarginsF(48, 0, 48, 0));
  EXPECT_EQ(LiveWave::barWidth(false), 2);
  EXPECT_EQ(LiveWave::barWidth(true), 3);

  // 180 heights on a canvas 179 wide put neighbouring bars exactly 1 apart, so bar i is centred on
  // x = i when the phase is 0. The numbers below can be read off directly.
  std::vector<double> heights(180, 0.03);
  heights.back() = 1;
  heights[90] = 0.5;
  const auto atRest = LiveWave::bars(heights, 0, 179, 100, true);
  ASSERT_EQ(atRest.size(), 180);
  EXPECT_EQ(atRest.front(), QRectF(-1.5, 50 - 0.75, 3, 1.5)) << "the oldest centred on the left edge";
  // Height 0.5 of half the 100 high canvas is 25, centred on 50, so the top is at 37.5. The bar is
  // 3 wide around x = 90 and starts at 88.5.
  EXPECT_EQ(atRest[90], QRectF(88.5, 37.5, 3, 25));
  EXPECT_EQ(atRest.back(), QRectF(177.5, 25, 3, 50)) << "height 1 spans half the canvas, on the right edge";

  const auto half = LiveWave::bars(heights, 0.5, 179, 100, false);
  ASSERT_EQ(half.size(), 180);
  // Half a step moves the first centre to -0.5, so the bar spans -1.5 to 0.5. It is cut at -1,
  // which leaves a width of 1.5.
  EXPECT_EQ(half.front(), QRectF(-1, 50 - 0.75, 1.5, 1.5)) << "cut at half a bar to the left";
  // Here the step is 1790 / 179 = 10, so at phase 1 the oldest bar spans -11 to -9, past the cut
  // at -1.
  EXPECT_EQ(LiveWave::bars(heights, 1, 1790, 100, false).size(), 179) << "a bar wholly outside is left out";
  EXPECT_EQ(half.back(), QRectF(177.5, 25, 2, 50));
  const auto rested = LiveWave::bars(heights, 1, 179, 100, false);
  EXPECT_EQ(rested.back().center().x(), 178) << "phase 1: one step in from the right";

  // The spacing is the width over the count less one, so a single height has none to place a bar
  // by.
  EXPECT_TRUE(LiveWave::bars({0.5}, 0, 100, 100, true).empty()) << "one height: only the line";
  EXPECT_TRUE(LiveWave::bars({}, 0, 100, 100, true).empty());
}

TEST(RecordLooks, SourceTexts) {
  // Only "usb-mic" and "odd" are present. "gone" and "scarlett" are left out on purpose, to show
  // the texts for devices that aren't in the list.
  std::vector<AudioCore::AudioDevice> devices(2);
  devices[0].uid = "usb-mic";
  devices[0].connection = AudioCore::AudioDevice::Connection::usb;
  devices[1].uid = "odd";
  devices[1].connection = AudioCore::AudioDevice::Connection::other;
  const RecordSource mic{QUuid::createUuid(), std::nullopt, RecordSource::Device{"usb-mic", 0, false}, "Yeti"};
  const RecordSource named{QUuid::createUuid(), "Maren", RecordSource::Device{"usb-mic", 0, false}, "Yeti"};
  const RecordSource gone{QUuid::createUuid(), std::nullopt, RecordSource::Device{"gone", 0, false}, "Old mic"};
  const RecordSource other{QUuid::createUuid(), std::nullopt, RecordSource::Device{"odd", 0, false}, "Odd"};
  const RecordSource line{QUuid::createUuid(), std::nullopt, RecordSource::Device{"scarlett", 2, true}, "Scarlett 4i4"};
  const RecordSource app{QUuid::createUuid(), std::nullopt, RecordSource::App{{"org.mozilla.firefox"}}, "Firefox"};

  EXPECT_EQ(s(RecordLooks::whereFrom(mic, devices)), "Yeti · USB");
  EXPECT_EQ(s(RecordLooks::whereFrom(gone, devices)), "Old mic");
  EXPECT_EQ(s(RecordLooks::whereFrom(other, devices)), "Odd");
  // Channels are stored from 0 and shown from 1, so channel 2 reads "input 3". The input number
  // comes from the source itself and needs no entry in the device list.
  EXPECT_EQ(s(RecordLooks::whereFrom(line, devices)), "Scarlett 4i4 · input 3");
  EXPECT_EQ(s(RecordLooks::whereFrom(app, devices)), "Computer audio · Firefox");

  EXPECT_EQ(s(RecordLooks::caption(mic, 0)), "You") << "the first unnamed device source";
  EXPECT_EQ(s(RecordLooks::caption(mic, 1)), "Yeti");
  EXPECT_EQ(s(RecordLooks::caption(named, 0)), "Maren");
  EXPECT_EQ(s(RecordLooks::caption(app, 0)), "Firefox") << "a program is never you";

  EXPECT_EQ(s(RecordLooks::icon(mic.origin)), "sf:mic");
  EXPECT_EQ(s(RecordLooks::icon(line.origin)), "sf:cable.connector");
  EXPECT_EQ(s(RecordLooks::icon(app.origin)), "sf:laptopcomputer");

  for (std::int64_t channel = 0; channel < 4; ++channel) {
    const SourceChoices::Choice input{RecordSource::Device{"scarlett", channel, true}, "Scarlett 4i4"};
    EXPECT_EQ(s(RecordLooks::place(input)), "Scarlett 4i4 · input " + std::to_string(channel + 1));
  }
  // A device name may contain "%1", which QString::arg would take for a placeholder, so names must
  // not pass through a later arg call.
  EXPECT_EQ(s(RecordLooks::place({RecordSource::Device{"usb-mic", 0, false}, "Yeti %1"})), "Yeti %1") << "verbatim";
  EXPECT_EQ(s(RecordLooks::detail({app.origin, "Firefox", SourceChoices::Detail::playing})), "Playing now");
  EXPECT_EQ(s(RecordLooks::detail({app.origin, "Firefox", SourceChoices::Detail::open})), "Open");
  EXPECT_EQ(s(RecordLooks::detail({mic.origin, "Yeti", SourceChoices::Detail::connection,
                                   AudioCore::AudioDevice::Connection::usb})),
            "USB");
  EXPECT_EQ(s(RecordLooks::detail({mic.origin, "Yeti"})), "") << "the other kind of connection";
}

TEST(RecordLooks, LengthsAndClocks) {
  // Lengths are cut down to whole seconds at 48000 frames each. 172800000 frames are exactly 3600
  // s, where the hours appear; one frame fewer still reads 59:59.
  const std::pair<std::int64_t, const char*> lengths[] = {
      {1, "0:00"},           {47999, "0:00"},           {48000 * 187, "3:07"},
      {172799999, "59:59"},  {172800000, "1:00:00"},    {48000LL * 3723 + 47999, "1:02:03"},
  };
  EXPECT_EQ(RecordLooks::partLength(0), std::nullopt) << "nothing recorded: no length";
  for (const auto& [frames, text] : lengths) EXPECT_EQ(s(*RecordLooks::partLength(frames)), text) << frames;

  // Unlike the lengths, the clock keeps its hours at all times, lets them grow past two digits,
  // and shows a negative position as zero. The LL is needed because 48000 × 3600 × 123 doesn't fit
  // a 32-bit int.
  const std::pair<std::int64_t, const char*> clocks[] = {
      {0, "00:00:00"},           {47999, "00:00:00"},        {59999, "00:00:01"},
      {48000 * 187, "00:03:07"}, {48000 * 3723, "01:02:03"}, {48000LL * 3600 * 123, "123:00:00"},
      {-5, "00:00:00"},
  };
  for (const auto& [frames, text] : clocks) EXPECT_EQ(s(RecordLooks::transportClock(frames)), text) << frames;
}

TEST(RecordLooks, PartsBarAndCounts) {
  EXPECT_EQ(s(RecordLooks::chipName("", 3)), "Part 3");
  EXPECT_EQ(s(RecordLooks::chipName("%1 intro", 3)), "%1 intro") << "shown as typed";
  EXPECT_EQ(s(RecordLooks::heading(2, "The kitchen")), "Part 2 · The kitchen");
  EXPECT_EQ(s(RecordLooks::heading(2, "")), "Part 2");
  EXPECT_EQ(s(RecordLooks::heading(std::nullopt, "")), "Part 1");
  // Filling in the number and then the name by chained arg calls would treat the name's own "%1"
  // and "%2" as places to fill.
  EXPECT_EQ(s(RecordLooks::heading(4, "%2 and %1")), "Part 4 · %2 and %1");

  EXPECT_EQ(s(RecordLooks::sourcesText(0)), "No microphone");
  EXPECT_EQ(s(RecordLooks::sourcesText(1)), "1 source");
  EXPECT_EQ(s(RecordLooks::sourcesText(3)), "3 sources");
  EXPECT_EQ(s(RecordLooks::markersText(1)), "1 marker in this part");
  EXPECT_EQ(s(RecordLooks::markersText(2)), "2 markers in this part");
  EXPECT_EQ(s(RecordLooks::retakesText(1)), "1 retake in this part");
  EXPECT_EQ(s(RecordLooks::retakesText(2)), "2 retakes in this part");

  EXPECT_EQ(s(RecordLooks::laneName(std::string("Maren"))), "Maren");
  // An empty name and a missing one are treated alike.
  EXPECT_EQ(s(RecordLooks::laneName(std::string())), "Voice 1");
  EXPECT_EQ(s(RecordLooks::laneName(std::nullopt)), "Voice 1");
}
