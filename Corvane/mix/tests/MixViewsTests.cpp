// What the mix stage's views show, without a window: the loudness readout and card in two
// locales, the bar's states, the banner's minutes, the listen row's bars and times, and the
// finishing-target rows.
#include "MixFixture.hpp"
#include "MusicLooks.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using namespace Qt::StringLiterals;
using MixTesting::MixEpisode;

// Fields not named here stay zero through the braces, so a case depends on its four figures alone.
AudioCore::Loudness loudness(double integrated, double truePeak, double range, double floor) {
  AudioCore::Loudness l{};
  l.integrated = integrated;
  l.truePeak = truePeak;
  l.range = range;
  l.floor = floor;
  return l;
}

// Builds a start whose measurement is already done: both sides go through Reading::of, and
// `measures` is off, so the figures a test expects come from its own numbers and not from audio.
MixData::Start measured(AudioCore::Loudness before, AudioCore::Loudness after) {
  StudioAudio::MixReading reading;
  reading.before = before;
  reading.after = after;
  MixData::Start start;
  start.reading = MixData::Reading::of(reading);
  start.measures = false;
  return start;
}

// Sets the process-wide default locale for one scope. The destructor goes back to the C locale,
// not to whatever was set before, so these must not be nested; and it needs a named variable,
// since a temporary would reset the locale before the next statement.
struct Locale {
  explicit Locale(const QString& name) { QLocale::setDefault(QLocale(name)); }
  ~Locale() { QLocale::setDefault(QLocale::c()); }
};

// Runs each case through the separate texts and through the card, so both must agree on sign,
// rounding, decimal mark and what is left out.
TEST(MixReadout, TheTextsOfWhatIsHeardInTwoLocales) {
  struct Case {
    const char16_t* locale;
    AudioCore::Loudness shown;
    const char16_t* number;
    const char16_t* peak;  // nullptr: none
    const char16_t* range;
    const char16_t* floor;
    const char16_t* peakColor;
  };
  // The figures sit on the rounding edges. A floor of −52.4 reads −52 but −52.5 reads −53; −0.04
  // loses its sign and reads 0.0, while 0.05 becomes +0.1. The peak's colour follows the rounded
  // figure, not the raw one: −0.96 is above −1 yet counts as success because it reads −1.0, and
  // −0.94 reads −0.9 and is destructive.
  const Case cases[] = {
      {u"en_US", loudness(-16.04, -1.04, 6.84, -52.4), u"−16.0", u"−1.0 dBTP", u"6.8 LU", u"−52 dB", u"success"},
      {u"de_DE", loudness(-16.04, -1.04, 6.84, -52.5), u"−16,0", u"−1,0 dBTP", u"6,8 LU", u"−53 dB", u"success"},
      {u"en_US", loudness(-0.04, 0.26, 3.0, -40), u"0.0", u"+0.3 dBTP", u"3.0 LU", u"−40 dB", u"destructive"},
      {u"en_US", loudness(-20, 0.04, 2, -60), u"−20.0", u"0.0 dBTP", u"2.0 LU", u"−60 dB", u"destructive"},
      {u"en_US", loudness(-20, -0.04, 2, -60), u"−20.0", u"0.0 dBTP", u"2.0 LU", u"−60 dB", u"destructive"},
      {u"en_US", loudness(-20, 0.05, 2, -60), u"−20.0", u"+0.1 dBTP", u"2.0 LU", u"−60 dB", u"destructive"},
      {u"en_US", loudness(-20, -0.96, 2, -60), u"−20.0", u"−1.0 dBTP", u"2.0 LU", u"−60 dB", u"success"},
      {u"en_US", loudness(-20, -0.94, 2, -60), u"−20.0", u"−0.9 dBTP", u"2.0 LU", u"−60 dB", u"destructive"},
      // Silence: no integrated loudness, so no range whatever it reads; no peak, no floor.
      {u"en_US", loudness(-INFINITY, -INFINITY, 5, -INFINITY), u"—", nullptr, nullptr, nullptr, u"tertiaryLabelToken"},
      // A range that is not finite gives no text either, never "inf LU".
      {u"en_US", loudness(-18, -3, INFINITY, NAN), u"−18.0", u"−3.0 dBTP", nullptr, nullptr, u"success"},
  };
  MixEpisode fixture(1);
  const auto episode = fixture.open();
  for (const Case& c : cases) {
    // Must exist before the texts are asked for and live until the end of the pass, because the
    // expected decimal marks depend on it.
    const Locale locale(QString::fromUtf16(c.locale));
    // The before side holds figures that no case expects, so showing the wrong side fails at the
    // number.
    MixData mix(episode, measured(loudness(-30, -10, 1, -70), c.shown));
    mix.setAfter(true);
    // An absent text becomes "none" on both sides, which lets nullopt be compared with a null
    // pointer in the table; std::string also prints readably when a check fails.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(u"none"_s).toStdString(); };
    const auto want = [](const char16_t* value) { return value ? QString::fromUtf16(value).toStdString() : "none"; };
    EXPECT_EQ(text(mix.peakText()), want(c.peak));
    EXPECT_EQ(text(mix.rangeText()), want(c.range));
    EXPECT_EQ(text(mix.floorText()), want(c.floor));
    const QVariantMap card = mix.loudnessCard();
    EXPECT_EQ(card[u"number"_s].toString(), QString::fromUtf16(c.number));
    // Holds for silence too: its number is a dash, but in the normal label colour, unlike the
    // dimmed dash shown when nothing was measured.
    EXPECT_EQ(card[u"numberColor"_s], u"labelToken"_s) << "a measurement exists";
    const QVariantList rows = card[u"rows"_s].toList();
    EXPECT_EQ(rows[0].toMap()[u"color"_s].toString(), QString::fromUtf16(c.peakColor));
    // The card has no absent values: where peakText() gives nullopt, the row still exists and
    // carries a dash.
    EXPECT_EQ(rows[0].toMap()[u"value"_s].toString().toStdString(), c.peak ? want(c.peak) : "—");
  }
}

TEST(MixReadout, TheSwitchShowsTheOtherReadingWithoutMeasuringAgain) {
  MixEpisode fixture(1);
  // Both readings are handed over at the start, so the only thing that changes between the checks
  // below is the side chosen by setAfter().
  MixData mix(fixture.open(), measured(loudness(-23.5, -6, 9, -48), loudness(-16, -1.5, 5, -60)));
  mix.setAfter(false);
  EXPECT_EQ(mix.loudnessCard()[u"number"_s], u"−23.5"_s);
  EXPECT_EQ(mix.floorText(), u"−48 dB"_s);
  mix.setAfter(true);
  EXPECT_EQ(mix.loudnessCard()[u"number"_s], u"−16.0"_s);
  EXPECT_EQ(mix.floorText(), u"−60 dB"_s);
}

// Empty, measuring and failed differ only in the busy and failed flags; the figures and their
// dimmed colour are the same for all three.
TEST(MixReadout, WithoutAMeasurementEveryFigureIsADash) {
  struct Case {
    MixData::Reading::Kind kind;
    bool busy;
    bool failed;
  };
  MixEpisode fixture(1);
  const auto episode = fixture.open();
  for (const Case c : {Case{MixData::Reading::Kind::empty, false, false},
                       Case{MixData::Reading::Kind::measuring, true, false},
                       Case{MixData::Reading::Kind::failed, false, true}}) {
    MixData::Start start;
    // Only the kind is given, so the reading carries no figures and shown() has nothing to return.
    start.reading = {c.kind};
    MixData mix(episode, start);
    EXPECT_EQ(mix.shown(), std::nullopt);
    EXPECT_EQ(mix.peakText(), std::nullopt);
    const QVariantMap card = mix.loudnessCard();
    EXPECT_EQ(card[u"busy"_s].toBool(), c.busy);
    EXPECT_EQ(card[u"failed"_s].toBool(), c.failed);
    EXPECT_EQ(card[u"number"_s], u"—"_s);
    EXPECT_EQ(card[u"numberColor"_s], u"tertiaryLabelToken"_s);
    for (const QVariant& row : card[u"rows"_s].toList()) {
      EXPECT_EQ(row.toMap()[u"value"_s], u"—"_s);
      EXPECT_EQ(row.toMap()[u"color"_s], u"tertiaryLabelToken"_s);
    }
  }
}

// Covers both directions, more points than bars and fewer, and then the two empty edges.
TEST(MixBars, AShapeIsReducedToTheLoudestOfEachShare) {
  std::vector<double> thousand(1000);
  // Every tenth point, at offset 3, is the only one above zero in its share of ten. Bar 0 must be
  // 0.003 and bar 99 must be 0.993; an average would give a tenth of that, and taking the first
  // point would give 0.
  for (std::size_t i = 0; i < thousand.size(); ++i) thousand[i] = double(i % 10 == 3 ? i : 0) / 1000.0;
  const auto hundred = MixData::bars(thousand, 100);
  ASSERT_EQ(hundred.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(hundred[i], double(10 * i + 3) / 1000.0);

  // Three points over 100 bars cannot split evenly (100 / 3 = 33.3), so each value fills 33 or 34
  // bars.
  const auto repeated = MixData::bars({0.1, 0.5, 0.9}, 100);
  ASSERT_EQ(repeated.size(), 100u);
  for (const double value : {0.1, 0.5, 0.9}) {
    const auto run = std::count(repeated.begin(), repeated.end(), value);
    EXPECT_TRUE(run == 33 || run == 34) << value << ": " << run;
  }
  // Since the input rises, a sorted result shows that the repeats of each value stand together and
  // in the input's order.
  EXPECT_TRUE(std::is_sorted(repeated.begin(), repeated.end()));
  // An empty shape still yields the requested count, as flat bars, so the picture keeps its width;
  // asking for no bars yields an empty list.
  EXPECT_EQ(MixData::bars({}, 4), std::vector<double>(4, 0.0));
  EXPECT_TRUE(MixData::bars({0.5}, 0).empty());
  // The picture's count: one bar per four points.
  EXPECT_EQ(std::max(1, int((398 + 2) * 0.25)), 100);
}

// Positions and lengths are sample counts at 48000 a second, position first.
TEST(MixListen, TimesAndThePlayedFraction) {
  EXPECT_EQ(MixData::listenTime(0, 0), u"0:00 / 0:00"_s);
  // A length of zero must give 0 and not the result of dividing by it.
  EXPECT_DOUBLE_EQ(MixData::played(0, 0), 0.0);
  EXPECT_EQ(MixData::listenTime(48000 * 90, 48000 * 64), u"1:04 / 1:04"_s) << "past the end shows the length";
  EXPECT_DOUBLE_EQ(MixData::played(48000 * 90, 48000 * 64), 1.0);
  // 3725 seconds is 1 hour, 2 minutes and 5 seconds. Hours appear only in the time that has them,
  // so the position stays 0:12.
  EXPECT_EQ(MixData::listenTime(48000 * 12, 48000 * 3725), u"0:12 / 1:02:05"_s);
  EXPECT_DOUBLE_EQ(MixData::played(48000 * 16, 48000 * 64), 0.25);
}

// Starting and stopping playback changes only what the listen row shows: the rest of the screen
// is not told to read the model again.
TEST(MixListen, PlayingTellsOnlyTheListenRow) {
  MixEpisode fixture(2);
  MIX_SPOKEN_OR_SKIP(fixture);
  MixData mix(fixture.open());
  // Both spies are attached after the model is built and before the first toggle, so they count
  // only what the calls below cause.
  QSignalSpy shown(&mix, &MixData::shownChanged);
  QSignalSpy listen(&mix, &MixData::listenChanged);
  mix.togglePlay();
  // Playback must really have begun, otherwise the signal counts would say nothing about playing.
  ASSERT_TRUE(mix.episode()->player()->isPlaying());
  EXPECT_EQ(mix.listen()[u"label"_s], u"Pause"_s);
  mix.togglePlay();
  // One signal for the start and one for the stop.
  EXPECT_EQ(listen.count(), 2);
  EXPECT_EQ(shown.count(), 0);
  mix.setPicked(VezuveVor::EntityID::make('t'));
  EXPECT_EQ(listen.count(), 3) << "every change of the screen reaches the listen row too";
}

TEST(MixBanner, MinutesAreRoundedUpAndTheStatesSayWhatHappens) {
  EXPECT_EQ(MixData::minutes(0), 0);
  // 59 minutes and 1 second is rounded up to 60. The next two checks pin the edge: 2880000 samples
  // are exactly one minute, and one sample more makes it 2.
  EXPECT_EQ(MixData::minutes(48000 * (59 * 60 + 1)), 60);
  EXPECT_EQ(MixData::minutes(2880000 + 1), 2);
  EXPECT_EQ(MixData::minutes(2880000), 1);
  MixEpisode fixture(1);
  const auto episode = fixture.open();
  EXPECT_FALSE(MixData(episode).banner()[u"shown"_s].toBool());
  MixData::Start working;
  working.tuning = MixData::Tuning::working;
  // The count is 0 because no take was added to this episode; the banner still shows its text
  // instead of hiding.
  EXPECT_EQ(MixData(episode, working).banner()[u"text"_s], u"Measuring 0 minutes and setting each processor…"_s);
  EXPECT_EQ(MixData(episode, working).banner()[u"fill"_s], u"accentSoft"_s);
  MixData::Start failed;
  failed.tuning = MixData::Tuning::failed;
  EXPECT_EQ(MixData(episode, failed).banner()[u"text"_s],
            u"I couldn't finish measuring the sound, so nothing was changed."_s);
  EXPECT_EQ(MixData(episode, failed).banner()[u"fill"_s], u"warningSoft"_s);
}

TEST(MixBar, TuningIsOfferedWithVoicesAndNotWhileItRuns) {
  struct Case {
    bool voice;
    MixData::Tuning tuning;
    bool enabled;
  };
  // A voice is needed and a running tuning blocks a second one, but a failed tuning leaves the
  // button enabled so it can be tried again.
  for (const Case c : {Case{false, MixData::Tuning::idle, false}, Case{true, MixData::Tuning::idle, true},
                       Case{true, MixData::Tuning::working, false}, Case{true, MixData::Tuning::failed, true}}) {
    MixEpisode fixture(1);
    // The take has to be added before open() below, since the model is built from the episode as
    // opened.
    if (c.voice) fixture.silentTake(0);
    MixData::Start start;
    start.tuning = c.tuning;
    MixData mix(fixture.open(), start);
    const QVariantMap bar = mix.bar();
    EXPECT_EQ(bar[u"tuneEnabled"_s].toBool(), c.enabled);
    EXPECT_EQ(bar[u"tuneOpacity"_s].toDouble(), c.enabled ? 1.0 : 0.4);
    EXPECT_EQ(bar[u"preset"_s], u"Solo voice"_s);
  }
  MixEpisode fixture(1);
  MixData mix(fixture.open());
  mix.setAfter(false);
  EXPECT_TRUE(mix.bar()[u"beforeSelected"_s].toBool());
  // The listen title follows the chosen side, so the bar and the listen row are checked together
  // after each setAfter().
  EXPECT_EQ(mix.listen()[u"title"_s], u"Before · as recorded"_s);
  mix.setAfter(true);
  EXPECT_TRUE(mix.bar()[u"afterSelected"_s].toBool());
  EXPECT_EQ(mix.bar()[u"afterFill"_s], u"fillSelected"_s);
  EXPECT_EQ(mix.listen()[u"title"_s], u"After · processed"_s) << "Studio sound is off";
  EXPECT_EQ(mix.listen()[u"label"_s], u"Play"_s);
  // The side stays on After; only the Studio sound setting changes, and the title must follow it.
  mix.toggleStudioSound();
  ASSERT_TRUE(mix.settings().on);
  EXPECT_EQ(mix.listen()[u"title"_s], u"After · Studio sound"_s);
}

TEST(MixFinish, TheChosenTargetsRowIsMarked) {
  MixEpisode fixture(1);
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  // Targets are in hundredths, so −2000 is −20, which none of the offered rows stands for. That is
  // why no row may be marked before finish() is called.
  fixture.episode.sound->target = -2000;
  MixData mix(fixture.open());
  for (const QVariant& row : mix.finishRows()) EXPECT_FALSE(row.toMap()[u"selected"_s].toBool());
  // Replaces the target with −14, the value of the second row, so the mark must appear there.
  mix.finish(-1400);
  const QVariantList rows = mix.finishRows();
  // Stops the test here if the count is wrong, because the rows are read by index below.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[1].toMap()[u"title"_s], u"YouTube · −14"_s);
  EXPECT_TRUE(rows[1].toMap()[u"selected"_s].toBool());
  EXPECT_EQ(rows[1].toMap()[u"icon"_s], u"sf:largecircle.fill.circle"_s);
  EXPECT_EQ(rows[0].toMap()[u"fill"_s], u"clearToken"_s);
}

TEST(MixMusicRows, EachSlotNamesItsMusicAndAnEmptyOneIsDimmedAndQuiet) {
  MusicLooks looks;
  // The arguments are the slot, the starter's id, the stored file's name and whether it is
  // playing. With neither starter nor file, the slot counts as empty.
  const QVariantMap none = looks.row(u"intro"_s, {}, {}, false);
  EXPECT_EQ(none[u"slotName"_s], u"Intro"_s);
  EXPECT_EQ(none[u"musicName"_s], u"None"_s);
  EXPECT_EQ(none[u"opacity"_s].toDouble(), 0.4);
  EXPECT_FALSE(none[u"listens"_s].toBool()) << "a tap on an empty slot does nothing";
  EXPECT_EQ(none[u"playLabel"_s], u"Play the intro"_s);
  // Playing changes the icon to pause, while the label keeps its "Play the …" wording.
  const QVariantMap starter = looks.row(u"sting"_s, u"sunday-loop"_s, {}, true);
  EXPECT_EQ(starter[u"slotName"_s], u"Between parts"_s);
  EXPECT_EQ(starter[u"musicName"_s], u"Sunday loop"_s);
  EXPECT_EQ(starter[u"icon"_s], u"sf:pause.fill"_s);
  EXPECT_EQ(starter[u"playLabel"_s], u"Play the sound between parts"_s);
  const QVariantMap own = looks.row(u"outro"_s, {}, u"my theme.m4a"_s, false);
  EXPECT_EQ(own[u"musicName"_s], u"my theme.m4a"_s) << "the file's name as stored";
  EXPECT_EQ(own[u"opacity"_s].toDouble(), 1.0);
  EXPECT_EQ(own[u"change"_s], u"Change"_s);

  const QVariantMap library = MusicLooks::library(true);
  QStringList chips;
  for (const QVariant& chip : library[u"chips"_s].toList()) chips << chip.toMap()[u"title"_s].toString();
  // Comparing the whole list pins the order of the chips as well as their titles, with "None"
  // last.
  EXPECT_EQ(chips, (QStringList{u"Sunday loop"_s, u"Late kitchen"_s, u"Paper planes"_s, u"Soft sting"_s, u"None"_s}));
  EXPECT_EQ(library[u"chips"_s].toList().last().toMap()[u"starter"_s], QString());
  EXPECT_FALSE(library[u"chooseEnabled"_s].toBool()) << "not while a file is being kept";
  EXPECT_EQ(library[u"choose"_s], u"Choose a file…"_s);
}

}  // namespace
