/*
 * Checks the pieces that give clips and the episode video their look and sound: layout numbers,
 * fades and levels, file names, ink and the brand's fonts. Many cases are tables of input and
 * expected result walked by one loop. The sound code is tried first on arrays made in memory, then
 * on WAV files written by the sox program, which has to be installed. Two of the font tests draw
 * the same content in different fonts and compare pixels, and skip in a build without the second
 * face.
 */
#include "ClipCardFrame.hpp"
#include "ClipLayout.hpp"
#include "ClipRender.hpp"
#include "ClipSound.hpp"
#include "ClipText.hpp"
#include "EpisodeVideoBase.hpp"
#include "ReadWords.hpp"

#include <BrandFonts.hpp>

#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Size = VezuveVor::Moment::Size;

TEST(ClipLayout, FixedGeometryOfEachSize) {
  struct Case {
    Size size;
    int width, height;
    QRectF slot;
    int bars;
    double barsWidth;
    ClipLayout::Placement placement;
    double columnX, columnWidth, railFromFoot;
    bool creditInColumn;
    double captionSize;
  };
  const Case cases[] = {
      {Size::vertical, 1080, 1920, {180, 240, 720, 720}, 24, 564, ClipLayout::Placement::foot(1500), 90, 840, 64, true, 76},
      {Size::square, 1080, 1080, {90, 90, 400, 400}, 20, 390, ClipLayout::Placement::foot(990), 90, 900, 8, false, 64},
      {Size::wide, 1920, 1080, {120, 160, 760, 760}, 30, 708, ClipLayout::Placement::middle(540), 980, 820, 64, true, 72},
  };
  for (const Case& c : cases) {
    const ClipLayout layout(c.size);
    SCOPED_TRACE(layout.width);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.slot, c.slot);
    EXPECT_EQ(layout.bars, c.bars);
    // Bars and gaps share one width, so n bars and the n - 1 gaps between them span 2n - 1 widths:
    // the vertical size's 24 bars take 47 x 12 = 564, the square's 20 take 39 x 10 = 390.
    EXPECT_EQ(layout.bar, layout.barGap);
    EXPECT_EQ(layout.barsWidth(), c.barsWidth);
    EXPECT_LT(layout.barsWidth(), layout.slot.width());
    EXPECT_EQ(layout.placement, c.placement);
    EXPECT_EQ(layout.columnX, c.columnX);
    EXPECT_EQ(layout.columnWidth, c.columnWidth);
    EXPECT_EQ(layout.railFromFoot, c.railFromFoot);
    EXPECT_EQ(layout.creditInColumn, c.creditInColumn);
    EXPECT_EQ(layout.captionSize, c.captionSize);
    EXPECT_EQ(layout, ClipLayout(c.size));
  }
  EXPECT_NE(ClipLayout(Size::vertical), ClipLayout(Size::wide));
  // The number alone does not make two placements equal: what it measures to, foot or middle,
  // counts too.
  EXPECT_NE(ClipLayout::Placement::foot(540), ClipLayout::Placement::middle(540));
}

TEST(ClipSound, FadesBothEnds) {
  struct Case {
    int frames, channels;
  };
  // 1 s, and a clip shorter than the fade-out (faded out over its whole length).
  for (const Case c : {Case{48000, 2}, Case{4800, 1}}) {
    SCOPED_TRACE(c.frames);
    // Samples of 1 make each faded sample equal to the gain applied to it, so the gain is read
    // straight from the result.
    std::vector<float> samples(static_cast<std::size_t>(c.frames * c.channels), 1.0f);
    ClipSound::fade(samples, c.channels, 48000);
    const auto at = [&](int frame) { return samples[static_cast<std::size_t>(frame * c.channels)]; };
    EXPECT_EQ(at(0), 0.0f);
    EXPECT_EQ(at(c.frames - 1), 0.0f);
    const int outFrames = std::min(c.frames, 9600);
    for (int frame : {1, 700, 1439, 1440, c.frames / 2, c.frames - 2}) {
      const float in = frame < 1440 ? static_cast<float>(frame) / static_cast<float>(std::min(c.frames, 1440)) : 1.0f;
      const float out = frame >= c.frames - outFrames
                            ? static_cast<float>(c.frames - 1 - frame) / static_cast<float>(outFrames)
                            : 1.0f;
      // Where the ramps overlap the smaller gain wins; they are not multiplied. At frame 700 of
      // the 4800-frame clip the fade-in gives 0.486 and the fade-out 4099 / 4800 = 0.854, so 0.486
      // is wanted, not 0.415.
      EXPECT_FLOAT_EQ(at(frame), std::min(in, out)) << frame;
      if (c.channels == 2) {
        EXPECT_EQ(samples[static_cast<std::size_t>(frame * 2 + 1)], at(frame));
      }
    }
  }
}

// A level covers 800 frames at 48 kHz, and the wanted values fit (dBFS + 54) / 48 held between 0
// and 1: -20 dBFS gives 34 / 48, while full scale would give 54 / 48 and stops at 1.
TEST(ClipSound, LevelsEverySixtiethOfASecond) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    int channels;
    std::size_t count;
    float first, last;
  };
  std::vector<float> square(96000);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 40) % 2 ? 1.0f : -1.0f;
  std::vector<float> partial(3200 + 100, 0.1f);  // -20 dBFS, with a final partial window
  const Case cases[] = {
      {"silence", std::vector<float>(96000, 0.0f), 2, 60, 0, 0},
      {"full scale", square, 2, 60, 1, 1},
      {"mono, partial window", partial, 1, 5, 34.0f / 48.0f, 34.0f / 48.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto levels = ClipSound::levelsOf(c.samples, c.channels, 48000);
    ASSERT_EQ(levels.size(), c.count);
    EXPECT_NEAR(levels.front(), c.first, 1e-4);
    // The mono case's 3300 frames fill four windows and leave 100 for a fifth, which is measured
    // over its own 100 frames. Divided by 800 instead, it would read about 9 dB lower, near 25 /
    // 48.
    EXPECT_NEAR(levels.back(), c.last, 1e-4);
  }
}

TEST(ClipSound, ReadsAFileFadedWithItsLevels) {
  QTemporaryDir dir;
  for (int channels : {1, 2}) {
    const QString wav = dir.filePath(u"tone%1.wav"_s.arg(channels));
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "48000", "-c", QString::number(channels), "-b", "16", wav, "synth",
                                        "1", "sine", "440", "vol", "0.5"}),
              0);
    const auto sound = ClipSound::read(wav.toStdString());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, channels);
    EXPECT_EQ(sound->rate, 48000);
    EXPECT_EQ(sound->samples.size(), static_cast<std::size_t>(48000 * channels));
    EXPECT_EQ(sound->samples.front(), 0.0f);
    EXPECT_EQ(sound->samples.back(), 0.0f);
    // Level 30 starts at 0.5 s, clear of the 30 ms fade-in and the 200 ms fade-out. It measures
    // power, not peak: the tone's peak of -6 dBFS would give a full 1.
    ASSERT_EQ(sound->levels.size(), 60u);
    // A sine at half scale: -9 dBFS, so 45/48 in the middle of the clip.
    EXPECT_NEAR(sound->levels[30], 45.0f / 48.0f, 0.01);
  }
  // A WAV without a single frame is an error, as a missing file is, not an empty sound.
  const QString empty = dir.filePath(u"empty.wav"_s);
  ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "48000", "-c", "1", empty, "trim", "0", "0"}), 0);
  EXPECT_EQ(ClipSound::read(empty.toStdString()), std::unexpected(ClipSound::Unreadable{}));
  EXPECT_FALSE(ClipSound::read(dir.filePath(u"missing.wav"_s).toStdString()));
}

TEST(ClipRender, FileNames) {
  struct Case {
    QString name, safe;
  };
  // Separators, control characters and wide spaces become plain spaces, runs of them shrink to
  // one, and a name of nothing but dots and separators comes out empty. Trimming also follows the
  // cut to 80: 79 letters and a space lose the space and end as 79.
  const Case cases[] = {
      {u"a/b:c\\d"_s, u"a b c d"_s},
      {u" ... "_s, QString()},
      {u"/// : ..."_s, QString()},
      {u"  Why we: start/stop...  "_s, u"Why we start stop"_s},
      {u"tabs\tand\n\nlines\u2003wide"_s, u"tabs and lines wide"_s},
      {u"nul\0and\u0007bell"_s, u"nul and bell"_s},
      {QString(100, u'x'), QString(80, u'x')},
      {QString(79, u'x') + u" ."_s + u"yyy"_s, QString(79, u'x')},
      // Eighty characters as people count them: each flag is two code points, four UTF-16 units.
      {u"\U0001F1EB\U0001F1F7"_s.repeated(90), u"\U0001F1EB\U0001F1F7"_s.repeated(80)},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipRender::fileName(c.name), c.safe) << c.name.toStdString();
}

TEST(ClipRender, InkPerPalette) {
  const VideoFile::Ink coverText{1, 1, 1};
  const VideoFile::Ink coverInk{0x1B / 255.0, 0x1D / 255.0, 0x22 / 255.0};
  // Going over every palette holds a newly added one to white ink too. The tolerance is under one
  // 8-bit step, 1 / 255 or about 0.004, so a colour one step off fails.
  for (Palette palette : Palettes::all) {
    const VideoFile::Ink ink = ClipRender::ink(palette);
    const VideoFile::Ink want = palette == Palette::paper ? coverInk : coverText;
    EXPECT_NEAR(ink.red, want.red, 1e-3);
    EXPECT_NEAR(ink.green, want.green, 1e-3);
    EXPECT_NEAR(ink.blue, want.blue, 1e-3);
  }
}

// Captions are set in the brand's family wherever the program carries it (the design face
// stands for the rest), at the weight of cover titles.
TEST(ClipText, CaptionsInTheBrandFamily) {
  for (const Brand::Font font : Brand::allFonts()) {
    const QFont caption = ClipText::font(TextStyle::coverTitle(), font, 72);
    // QFontInfo tells the family Qt really found; QFont would repeat the requested name even if no
    // such font is registered.
    EXPECT_EQ(QFontInfo(caption).family(), BrandFonts::drawn(font)) << rawValue(font).toStdString();
    EXPECT_EQ(caption.pixelSize(), 72);
  }
}

// A card's preview sets its hook in the brand's family, as the rendered captions are: another
// family draws other pixels, the design face's own name the same ones as none.
TEST(ClipCardFrame, DrawsTheHookInTheBrandFamily) {
  const auto carried = BrandFonts::carried();
  if (std::ranges::find(carried, Brand::Font::fraunces) == carried.end())
    GTEST_SKIP() << "the build carries no Fraunces";
  (void)BrandFonts::registered();
  // Paints one card straight into an image. Qt makes a dynamic property of a name it does not
  // know, so a renamed property still compiles here but its value goes undrawn.
  const auto drawn = [](const QString& font) {
    ClipCardFrame frame;
    frame.setSize({168, 298});
    frame.setProperty("hook", u"Harbour lights were the first thing we saw."_s);
    frame.setProperty("length", u"0:42"_s);
    frame.setProperty("font", font);
    QImage image(168, 298, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill, places the card leaves unpainted
    // could differ between two equal drawings.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    frame.paint(&painter);
    return image;
  };
  const QImage plain = drawn(QString());
  EXPECT_TRUE(drawn(u"Inter"_s) == plain);
  EXPECT_FALSE(drawn(u"Fraunces"_s) == plain) << "the hook is not in the brand's family";
}

// The episode video's frames and its thumbnail stand over the cover drawn in the brand's family.
TEST(EpisodeVideoBase, DrawsTheCoverInTheBrandFamily) {
  const auto carried = BrandFonts::carried();
  if (std::ranges::find(carried, Brand::Font::fraunces) == carried.end())
    GTEST_SKIP() << "the build carries no Fraunces";
  const ClipRender::Look inter{
      .title = u"Harbour Lights"_s, .show = u"Night Shift"_s, .number = u"EP 12"_s, .palette = Palette::paper};
  ClipRender::Look fraunces = inter;
  fraunces.font = Brand::Font::fraunces;
  // Only the cover's square is compared, so a change of font elsewhere in the background cannot
  // satisfy the test.
  const QRect cover(int(EpisodeVideoBase::coverX), int(EpisodeVideoBase::coverY), int(EpisodeVideoBase::coverSide),
                    int(EpisodeVideoBase::coverSide));
  const QImage plain = EpisodeVideoBase{inter}.render().copy(cover);
  const QImage drawn = EpisodeVideoBase{fraunces}.render().copy(cover);
  ASSERT_FALSE(drawn.isNull());
  EXPECT_NE(drawn, plain);
  // Different pixels could also come from a spoilt title, so the words are read back from the
  // cover, saved first because the reader takes a path.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(drawn.save(folder.filePath(u"cover.png"_s)));
  EXPECT_TRUE(TestWords::read(folder.filePath(u"cover.png"_s)).contains(u"Harbour Lights"_s));
}
