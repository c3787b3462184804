/*
 * Exercises clip rendering from source picture to finished mp4, checking pixels and counts instead
 * of stored reference images. ClipMovie turns a clip time into a decoded picture, ClipBase paints
 * the part that stays still, ClipColumn draws the captions and credit, and ClipWriter puts these
 * together frame by frame and encodes them with the sound. Clip times are counted in samples at
 * 48000 a second, so one frame at 30 a second lasts 1600. Inputs are made on the spot, some by
 * running ffmpeg, with levels and colours chosen so that a pixel tells which frame or layer it
 * came from.
 */
#include "ClipBase.hpp"
#include "ClipColumn.hpp"
#include "ClipMovie.hpp"
#include "ClipPackage.hpp"
#include "ClipRender.hpp"
#include "ClipWriter.hpp"
#include "MediaProbe.hpp"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace Corvane;
using namespace ClipTest;
using Behind = VezuveVor::Moment::Behind;
using Captions = VezuveVor::Moment::Captions;
using Size = VezuveVor::Moment::Size;

namespace {

// Frame N of this video is grey at level 8 N (and, with a border, red in its top-left quarter).
bool makeVideo(const QString& file, double seconds, const QStringList& extra = {}) {
  // The level stops at 255 from frame 32 on, so a test can tell frames apart only in a little more
  // than the first second.
  QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i",
                        QString("color=black:s=160x90:r=30:d=%1,format=gray,geq=lum='min(N*8,255)'").arg(seconds)};
  // The extra arguments stand after the input, so ffmpeg applies them to the output file.
  arguments << extra << "-c:v" << "libx264" << "-pix_fmt" << "yuv420p" << file;
  return run("ffmpeg", arguments);
}

VezuveVor::MomentWords noWords() { return ClipTest::words({}, 0); }

// One pixel is enough, because each generated frame is a single even grey.
int grey(const QImage& image) { return qGray(image.pixel(image.width() / 2, image.height() / 2)); }

// The samples are a constant 0.25, not a wave. The length is cut to whole samples before it is
// multiplied by the channels, so each channel gets the same number. The levels are computed from
// these samples, so the two agree until a test overwrites them.
ClipSound tone(double seconds, int channels = 1) {
  ClipSound sound;
  sound.channels = channels;
  sound.rate = 48000;
  sound.samples.resize(static_cast<std::size_t>(seconds * 48000) * static_cast<std::size_t>(channels), 0.25f);
  sound.levels = ClipSound::levelsOf(sound.samples, channels, 48000);
  return sound;
}

ClipRender::Look look(Palette palette = Palette::midnight) {
  ClipRender::Look look;
  look.title = "Why we start";
  look.show = "Night Shift";
  look.number = "Episode 12";
  look.palette = palette;
  return look;
}

// Pixels in a rectangle that are not the ground: something is drawn there.
int drawnIn(const QImage& image, const QRect& area, QColor ground) {
  // Looks at every second pixel in both directions, so the count is about a quarter of the drawn
  // area. Alpha is compared apart from colour, so that black drawn on a transparent ground still
  // counts.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2) {
      const QColor here = image.pixelColor(x, y);
      if (MediaProbe::distance(here, ground) > 40 || std::abs(here.alpha() - ground.alpha()) > 40) ++count;
    }
  return count;
}

}  // namespace

TEST(ClipMovie, DecodesForwardInOrderAndHoldsThroughGaps) {
  Package p;
  ASSERT_TRUE(makeVideo(QString::fromStdString((p.package.media() / "cam.mp4").string()), 2));
  const VezuveVor::Source::Video video{"media/cam.mp4", VezuveVor::Source::Video::asIs};
  // Frames 0 to 29 from the start, then a gap, then the second second from source time 1 s.
  ClipMovie movie({{0, 48000, "media/cam.mp4", video, 0}, {64000, 112000, "media/cam.mp4", video, 48000}}, p.package);
  // Starts below 0 so that the black first frame passes the check that levels never fall.
  int last = -1;
  // Asks once per frame: 48000 / 30 = 1600, which gives frames 0 to 29 and levels 0 to 232.
  for (std::int64_t t = 0; t < 48000; t += 1600) {
    auto image = movie.image(t);
    // Two layers are checked: the outer one is false when decoding failed, the inner one when
    // there is no picture to show.
    ASSERT_TRUE(image && *image);
    const int level = grey(**image);
    // Neighbouring frames lie 8 apart, so a tolerance of 6 allows for compression but not for an
    // exact neighbour.
    EXPECT_NEAR(level, std::min(255.0, 8.0 * double(t / 1600)), 6) << t;
    EXPECT_GE(level, last);
    last = level;
  }
  auto held = movie.image(56000);  // the gap keeps the last picture
  ASSERT_TRUE(held && *held);
  EXPECT_EQ(grey(**held), last);
  auto later = movie.image(64000);
  ASSERT_TRUE(later && *later);
  // The second stretch starts at source sample 48000, which is frame 30: 30 * 8 = 240.
  EXPECT_NEAR(grey(**later), 240, 6);
}

TEST(ClipMovie, TheFirstFrameShowsBeforeItsTimeAndATurnedVideoStandsUpright) {
  Package p;
  const QString late = QString::fromStdString((p.package.media() / "late.mp4").string());
  // Moves the timestamps half a second on, so that at time 0 no frame is due yet.
  ASSERT_TRUE(makeVideo(late, 1, {"-output_ts_offset", "0.5"}));
  ClipMovie movie({{0, 48000, "media/late.mp4", {"media/late.mp4", VezuveVor::Source::Video::asIs}, 0}}, p.package);
  auto first = movie.image(0);
  ASSERT_TRUE(first && *first);
  // Frame 0 has level 0 and frame 1 has level 8, so a value below 6 can only be the first.
  EXPECT_LT(grey(**first), 6);

  // Red in the top-left quarter, its display matrix turning it a quarter anticlockwise: upright
  // as ffmpeg itself shows it, the red corner at the bottom left.
  const QString plain = QString::fromStdString((p.root / "plain.mp4").string());
  const QString turned = QString::fromStdString((p.package.media() / "turned.mp4").string());
  ASSERT_TRUE(run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                             "color=blue:s=160x90:r=30:d=1,drawbox=x=0:y=0:w=80:h=45:color=red:t=fill", "-c:v",
                             "libx264", "-pix_fmt", "yuv420p", plain}));
  // ffmpeg 6.1 and later (Debian 13's) make the matrix from -display_rotation and no longer from the
  // rotate tag that ffmpeg 5.1 (Debian 12's) reads, which knows no -display_rotation.
  if (!run("ffmpeg", {"-v", "quiet", "-y", "-display_rotation", "90", "-i", plain, "-c", "copy", turned})) {
    // The streams are copied, not encoded again: the stored pixels stay 160x90 and only the
    // rotation information differs.
    ASSERT_TRUE(run("ffmpeg", {"-v", "error", "-y", "-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));
  }
  ClipMovie upright({{0, 48000, "media/turned.mp4", {"media/turned.mp4", VezuveVor::Source::Video::asIs}, 0}},
                    p.package);
  auto image = upright.image(0);
  ASSERT_TRUE(image && *image);
  EXPECT_EQ((*image)->size(), QSize(90, 160));
  // ffmpeg's own upright picture is the reference, which holds whichever of the two commands made
  // the file.
  const QImage theirs = MediaProbe::frames(turned, 90, 160).at(0);
  // Compares red with blue instead of testing exact values, which compression shifts.
  const auto red = [](const QImage& image, QPoint at) { return qRed(image.pixel(at)) > qBlue(image.pixel(at)); };
  for (QPoint at : {QPoint(10, 10), QPoint(80, 10), QPoint(10, 150), QPoint(80, 150)})
    EXPECT_EQ(red(**image, at), red(theirs, at)) << at.x() << "," << at.y();
  // Agreement with ffmpeg alone would not say which corner is red, so this pins it to the bottom
  // left.
  EXPECT_GT(qRed((*image)->pixel(10, 150)), 180);
}

TEST(ClipMovie, AFileOutsideThePackageIsNeverOpened) {
  Package p;
  const QString outside = QString::fromStdString((p.root / "outside.mp4").string());
  // A playable video: if one of the paths below did reach it, a picture would come back and the
  // test would fail.
  ASSERT_TRUE(makeVideo(outside, 1));
  std::filesystem::create_symlink(p.root / "outside.mp4", p.package.media() / "link.mp4");
  for (const char* file : {"../outside.mp4", "media/link.mp4", "media/missing.mp4"}) {
    ClipMovie movie({{0, 48000, file, {file, VezuveVor::Source::Video::asIs}, 0}}, p.package);
    auto image = movie.image(0);
    // A path that leads out of the package, directly or through a link, and a missing file both
    // count as no picture, not as an error.
    ASSERT_TRUE(image) << file;
    EXPECT_FALSE(*image) << file;
  }
  // A file that holds no video is a failure naming it.
  std::ofstream(p.package.media() / "noise.mp4") << "not a movie";
  ClipMovie broken({{0, 48000, "media/noise.mp4", {"media/noise.mp4", 1000000000}, 0}}, p.package);
  auto failed = broken.image(0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().movie, "media/noise.mp4");
}

TEST(ClipWriter, CountsFramesAndChunksAndAsksForTheColumnOnlyOnChange) {
  QTemporaryDir dir;
  const auto words = ClipTest::words({{"one", 0.1, 0.3}, {"two", 0.4, 0.6}, {"three", 0.7, 0.9}}, 48480);
  struct Case {
    Captions captions;
    int columns;  // column drawings asked for
  };
  // The first page shows from the clip's start: word lights none, one, two, three; line the whole page.
  for (const Case c : {Case{Captions::none, 1}, Case{Captions::line, 1}, Case{Captions::word, 4}}) {
    SCOPED_TRACE(int(c.captions));
    ClipWriter::Drawing drawing{ClipLayout(Size::square), {}, false, {}, {}, {}, words, c.captions, {1, 1, 1}};
    // Rendered in a second step because ClipBase takes the layout already held by the drawing.
    drawing.still = ClipBase{drawing.layout, look(), Behind::cover}.render();
    int asked = 0;
    std::vector<std::optional<ClipWriter::Shown>> states;
    const auto column = [&](std::optional<ClipWriter::Shown> shown) -> std::optional<QImage> {
      // The writer calls this while it writes 31 frames. One call, or four, therefore shows that
      // it reuses the last column until the lit words change.
      ++asked;
      states.push_back(shown);
      return QImage(900, 100, QImage::Format_ARGB32_Premultiplied);
    };
    const QString file = dir.filePath("c.mp4");
    ASSERT_TRUE(ClipWriter::write(drawing, tone(1.01), file.toStdString(), column));
    EXPECT_EQ(asked, c.columns);
    if (c.captions == Captions::none) {
      EXPECT_EQ(states, (std::vector<std::optional<ClipWriter::Shown>>{std::nullopt}));
    }
    if (c.captions == Captions::line) {
      // Page 0 with all three of its words lit.
      EXPECT_EQ(states.back(), (ClipWriter::Shown{0, 3}));
    }
    // 1.01 s is 48480 samples, and 48480 / 1600 = 30.3, so the started frame is rounded up to 31.
    EXPECT_EQ(MediaProbe::stream(file, "video").value("nb_frames").toString(), "31");
    EXPECT_NEAR(MediaProbe::stream(file, "audio").value("duration").toString().toDouble(), 1.01, 0.03);
  }
  const auto counts = ClipWriter::counts(tone(1.01));
  EXPECT_EQ(counts.perFrame, 1600);
  EXPECT_EQ(counts.videoFrames, 31);
  // The last frame is only partly filled: 48480 - 30 * 1600 = 480 samples.
  EXPECT_EQ(counts.audioFrames - 30 * counts.perFrame, 480);
  EXPECT_EQ(ClipWriter::counts(tone(0)).videoFrames, 0);
}

TEST(ClipWriter, BarsRailAndSceneArtWhereTheLayoutPutsThem) {
  const ClipLayout layout(Size::vertical);
  ClipWriter::Drawing drawing{layout, QImage(1080, 1920, QImage::Format_ARGB32_Premultiplied), false, {}, {}, {}, noWords(), Captions::word,
                              {1, 0, 0}};
  drawing.still.fill(Qt::black);
  const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
  for (QColor colour : colours) {
    QImage art(300, 200, QImage::Format_ARGB32_Premultiplied);
    art.fill(colour);
    drawing.sceneArts.push_back(art);
  }
  // The column is transparent, so any red found on the rail's row was put there by
  // ClipWriter::draw.
  QImage column(840, 200, QImage::Format_ARGB32_Premultiplied);
  column.fill(Qt::transparent);
  QImage frame(1080, 1920, QImage::Format_ARGB32_Premultiplied);
  const QPoint middle = layout.slot.center().toPoint();
  struct Case {
    double progress;
    QColor slot;
    int railEnd;  // where the filled rail ends, 0 for none
  };
  // Three arts share the clip equally: 0.5 * 3 = 1.5 picks the second, 0.999 * 3 the third. The
  // rail is 840 wide, so 0.5 fills 420; at 0.001 the plain product would be under one pixel, but a
  // started rail is at least 8 long.
  for (const Case c : {Case{0, Qt::red, 0}, Case{0.001, Qt::red, 8}, Case{0.5, Qt::green, 420}, Case{0.999, Qt::blue, 839}}) {
    SCOPED_TRACE(c.progress);
    ClipWriter::draw(frame, drawing, {&column, nullptr, {}, c.progress});
    EXPECT_EQ(frame.pixelColor(middle), c.slot);
    // The column stands on y 1500; its rail 64 above its foot.
    const int railY = 1500 - 64 + 4;
    if (c.railEnd == 0) {
      EXPECT_EQ(qRed(frame.pixel(92, railY)), 0);
    } else {
      EXPECT_GT(qRed(frame.pixel(92, railY)), 200);
      // The probes stand 3 pixels either side of the expected end, clear of its softened edge.
      EXPECT_GT(qRed(frame.pixel(90 + c.railEnd - 3, railY)), 150);
      EXPECT_EQ(qRed(frame.pixel(90 + c.railEnd + 3, railY)), 0);
    }
  }
  // Bars: every second level of a window around the time, nothing outside the clip.
  ClipSound sound = tone(1);
  // A rising ramp, so that a bar's value names the level it was taken from.
  for (std::size_t i = 0; i < sound.levels.size(); ++i) sound.levels[i] = float(i) / 100;
  const auto bars = ClipWriter::bars(sound, 24000, layout);  // level 30 is the centre
  ASSERT_EQ(bars.size(), 24u);
  // Bar 12 is the centre and each bar steps two levels: 30 - 12 * 2 = 6, hence 0.06.
  EXPECT_FLOAT_EQ(float(bars[0]), 0.06f);
  EXPECT_FLOAT_EQ(float(bars[12]), 0.30f);
  // At time 0 the first bar would need level -24, before the clip, and so is 0.
  EXPECT_EQ(ClipWriter::bars(sound, 0, layout)[0], 0.0);
  drawing.waveform = true;
  drawing.sceneArts.clear();
  std::vector<double> full(24, 1.0);
  ClipWriter::draw(frame, drawing, {nullptr, nullptr, full, 0.5});
  // The 24 bars are 12 wide with gaps of 12, so they span 24 * 12 + 23 * 12 = 564. An offset of 6
  // is the middle of the first bar and 18 the middle of the first gap.
  EXPECT_GT(qRed(frame.pixel(int(layout.slot.center().x() - 564 / 2.0 + 6), middle.y() + 270)), 150);
  EXPECT_LT(qRed(frame.pixel(int(layout.slot.center().x() - 564 / 2.0 + 18), middle.y())), 30);  // a gap
}

TEST(ClipWriter, CancellingLeavesNoFile) {
  QTemporaryDir dir;
  std::stop_source stop;
  ClipWriter::Drawing drawing{ClipLayout(Size::square), QImage(1080, 1080, QImage::Format_ARGB32_Premultiplied), false, {}, {}, {}, noWords(),
                              Captions::none, {1, 1, 1}};
  const auto written = ClipWriter::write(drawing, tone(3), dir.filePath("c.mp4").toStdString(),
                                         [&](auto) -> std::optional<QImage> {
                                           // Stops from inside the first column request, when
                                           // writing is already under way and most of the 90
                                           // frames are still to come.
                                           stop.request_stop();
                                           return std::nullopt;
                                         },
                                         stop.get_token());
  ASSERT_FALSE(written);
  EXPECT_TRUE(std::get<VideoFile::Error>(written.error()).cancelled);
  // Hidden files are listed too, so a temporary file under a dotted name would also be found.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ClipBase, EachBackgroundAndTheCreditWhereTheSizeWantsIt) {
  ClipRender::Look on = look(Palette::paper);
  QImage photo(200, 300, QImage::Format_ARGB32_Premultiplied);
  photo.fill(QColor(250, 120, 0));
  on.photo = photo;
  QImage scene(100, 100, QImage::Format_ARGB32_Premultiplied);
  scene.fill(QColor(0, 160, 90));
  on.sceneArt = scene;
  const QColor paper(0xF2, 0xEC, 0xDD);
  const ClipLayout square(Size::square);
  const QPoint middle = square.slot.center().toPoint();
  const QPoint foot(middle.x(), int(square.slot.bottom()) - 5);
  const QPoint top(middle.x(), int(square.slot.top()) + 5);
  struct Case {
    Behind behind;
    QPoint at;
    QColor colour;
  };
  // For waveform the still leaves the slot bare, since ClipWriter::draw paints the bars afresh on
  // each frame.
  const Case cases[] = {
      {Behind::cover, middle, paper},
      {Behind::photo, foot, QColor(250, 120, 0)},
      {Behind::photo, top, paper},  // the photo stands on the slot's foot, 0.92 of its height
      {Behind::video, middle, paper},
      {Behind::waveform, middle, paper},
      {Behind::scenes, middle, QColor(0, 160, 90)},
  };
  for (const Case& c : cases) {
    const QImage still = ClipBase{square, on, c.behind}.render();
    EXPECT_LE(MediaProbe::distance(still.pixelColor(c.at), c.colour), 3) << int(c.behind);
  }
  ClipRender::Look noScene = on;
  noScene.sceneArt.reset();
  // With no scene art to show, the slot falls back to the plain ground.
  EXPECT_LE(MediaProbe::distance(ClipBase{square, noScene, Behind::scenes}.render().pixelColor(middle), paper), 3);

  // The credit: beside the slot for square clips, in the column otherwise.
  EXPECT_GT(drawnIn(ClipBase{square, on, Behind::video}.render(), QRect(530, 300, 460, 190), paper), 10);
  // The area above the credit is empty, so the pixels counted before come from the credit and not
  // from something filling the whole side.
  EXPECT_EQ(drawnIn(ClipBase{square, on, Behind::video}.render(), QRect(530, 90, 460, 150), paper), 0);
  const ClipLayout vertical(Size::vertical);
  EXPECT_EQ(drawnIn(ClipBase{vertical, on, Behind::video}.render(), QRect(0, 960, 1080, 960), paper), 0);
  const QImage column = ClipColumn{vertical, on, std::nullopt, 0}.render();
  // 8 for the rail, a gap of 20, and 36 for the credit. This sum is also why the rail stands 64
  // above the column's foot in a vertical clip.
  EXPECT_EQ(column.height(), 8 + 20 + 36);
  EXPECT_GT(drawnIn(column, QRect(0, 28, 840, 35), QColor(0, 0, 0, 0)), 10);
  // A square clip has its credit in the still, so without words only the rail's 8 remain.
  EXPECT_EQ((ClipColumn{square, on, std::nullopt, 0}.render().height()), 8);
}

TEST(ClipColumn, LitWordsAtFullStrength) {
  const ClipLayout wide(Size::wide);
  const ClipRender::Look on = look();
  const std::vector<QString> words{"Why", "we", "start"};
  const ClipColumn none{wide, on, words, 0}, all{wide, on, words, 3};
  const auto frames = all.wordFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].top(), 0);
  // One word's height is enough because all three fit on one line. Below it come a gap of 48, the
  // rail's 8, and the 20 + 36 of gap and credit.
  EXPECT_EQ(all.height(), frames[0].height() + 48 + 8 + 56);
  const QImage dim = none.render(), lit = all.render();
  // White words: lit ones opaque, the others at 0.4.
  int brightest = 0, dimmest = 0;
  // Walks one row through the middle of the first word and keeps the highest alpha, which skips
  // the gaps between strokes and their soft edges.
  for (int x = 0; x < int(frames[0].right()); ++x) {
    brightest = std::max(brightest, qAlpha(lit.pixel(x, int(frames[0].center().y()))));
    dimmest = std::max(dimmest, qAlpha(dim.pixel(x, int(frames[0].center().y()))));
  }
  EXPECT_GT(brightest, 240);
  // 0.4 * 255 = 102.
  EXPECT_NEAR(dimmest, 102, 8);
}
