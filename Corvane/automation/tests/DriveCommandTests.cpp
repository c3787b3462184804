/*
 * Checks the Drive command language and the DriveChannel bus check from outside, mostly by
 * comparing exact reply text. The fixture captures what Drive writes through setOutput, and its
 * run helper sends one line with a FakeDesk and waits for the coroutine to end. A test sets the
 * desk's fields first, since they decide whether a command is answered, refused or reported as
 * having no window. FakeCanvas records zooms and wheel steps and moves its origin, so a test can
 * compare the reply with what reached the canvas. The bus test stands apart and works on real
 * sockets in temporary folders.
 */
#include "Drive.hpp"
#include "DriveChannel.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// A timeline canvas with a fixed scale, whose display frames tick every 16 ms while a hook is set.
class FakeCanvas : public DriveCanvas {
 public:
  FakeCanvas() {
    frames.setInterval(16);
    // The hook is tested on each tick because calling an empty std::function throws. The
    // connection ends with the timer, which is declared after hook and so is destroyed before it.
    QObject::connect(&frames, &QTimer::timeout, [this] {
      if (hook) hook();
    });
  }
  QQuickWindow* canvasWindow() const override { return window; }
  double framesPerPoint() const override { return pointFrames; }
  double origin() const override { return originFrames; }
  double width() const override { return 1000; }
  std::vector<Lane> lanes() const override { return laneList; }
  // The offset makes window coordinates differ from canvas ones, so a reply that skipped this
  // mapping would show the wrong numbers.
  QPointF toWindow(QPointF point) const override { return point + QPointF(240, 100); }
  void zoom(double factor) override { zooms.push_back(factor); }
  void scrollWheel(int pixels) override {
    // Negative pixels move the origin later: -10 pixels at 480 frames a point add 4,800 frames, a
    // tenth of a second.
    originFrames -= pixels * framesPerPoint();
    ++wheels;
  }
  // Setting a hook starts the ticks and an empty one stops them, so the timer runs only while
  // somebody listens.
  void setOnFrame(std::function<void()> h) override {
    hook = std::move(h);
    hook ? frames.start() : frames.stop();
  }

  QQuickWindow* window = nullptr;
  double pointFrames = 480;
  double originFrames = 48'000;
  // The second lane has an odd height on purpose of rounding: its middle is 60 + 20.5 = 80.5,
  // which the where replies show as 181 after the offset of 100.
  std::vector<Lane> laneList{{u"voice"_s, 0, 60}, {u"music"_s, 60, 41}};
  std::vector<double> zooms;
  int wheels = 0;
  std::function<void()> hook;
  QTimer frames;
};

// A desk whose answers are plain fields. Untouched, it has no episode, no canvas, no editing and
// an empty bring handler, which is the state the refusal tests rely on.
class FakeDesk : public DriveDesk {
 public:
  std::optional<DriveEpisode> episode() const override { return open; }
  bool editing() const override { return edit; }
  DriveCanvas* canvas() const override { return live; }
  void seek(std::int64_t frame) override { sought.push_back(frame); }
  std::function<void(const QList<QUrl>&)> bring() const override { return handler; }

  std::optional<DriveEpisode> open;
  bool edit = false;
  DriveCanvas* live = nullptr;
  std::vector<std::int64_t> sought;
  std::function<void(const QList<QUrl>&)> handler;
};

class DriveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Drive::setOutput([this](const QString& text) { replies << text; });
  }
  // The output set in SetUp holds this fixture's pointer, so it is replaced before the fixture
  // goes away.
  void TearDown() override {
    Drive::setOutput([](const QString&) {});
  }

  // Runs one command to its end and gives its reply.
  QString run(const QString& line) {
    replies.clear();
    bool done = false;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame while captures would die with the temporary lambda at the
    // first suspension.
    auto task = [](QString l, DriveDesk* d, bool* flag) -> QCoro::Task<> {
      co_await Drive::run(l, d);
      *flag = true;
    }(line, &desk, &done);
    // Spins the event loop, so timers such as the canvas frames keep ticking while the command is
    // suspended. After five seconds the test fails with the line that hung.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000)) << line.toStdString();
    return replies.join(u'\n');
  }

  FakeDesk desk;
  QStringList replies;
};

}  // namespace

TEST(DriveWords, SplitNumbersAndKeyCodes) {
  EXPECT_EQ(Drive::words(u"  press   Play#2 "_s), (QStringList{u"press"_s, u"Play#2"_s}));
  // Only blanks separate words; a tab stays inside its word.
  EXPECT_EQ(Drive::words(u"a\tb c"_s), (QStringList{u"a\tb"_s, u"c"_s}));
  EXPECT_TRUE(Drive::words(u"    "_s).isEmpty());

  const std::pair<const char16_t*, std::optional<double>> numbers[] = {
      {u"3", 3.0},           {u"-2.5", -2.5},     {u"+1e3", 1000.0},      {u".5", 0.5},         {u"inf", INFINITY},
      {u"3s", std::nullopt}, {u"", std::nullopt}, {u"\t3", std::nullopt}, {u"x", std::nullopt},
  };
  for (const auto& [word, value] : numbers)
    EXPECT_EQ(Drive::number(QString::fromUtf16(word)), value) << QString::fromUtf16(word).toStdString();
  // NaN never equals itself, so it cannot stand in the table above.
  EXPECT_TRUE(std::isnan(*Drive::number(u"nan"_s)));

  // A key code is a whole number from 0 to 65535. A leading plus is accepted, a decimal point is
  // not.
  const std::pair<const char16_t*, std::optional<std::uint16_t>> codes[] = {
      {u"6", 6},
      {u"65535", 65535},
      {u"+14", 14},
      {u"65536", std::nullopt},
      {u"-1", std::nullopt},
      {u"cmd", std::nullopt},
      {u"1.0", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [word, code] : codes)
    EXPECT_EQ(Drive::keyCode(QString::fromUtf16(word)), code) << QString::fromUtf16(word).toStdString();
}

TEST(DriveStatus, LinesOfTheOpenEpisode) {
  DriveEpisode episode;
  episode.sources = 2;
  episode.takes = 3;
  episode.clips = 2;
  episode.cuts = 1;
  // At 48,000 frames a second this is 90 seconds and a hundredth, printed as 90.01.
  episode.length = 48'000 * 90 + 480;
  episode.playing = true;
  episode.position = 72'000;
  episode.missing = 1;
  episode.underruns = 4;
  episode.undo = u"split"_s;
  episode.segments = {{0, 96'000}, {96'000, 24'000}};
  // A clip carries its name, level, fade in and fade out; 4,800 frames print as 0.10, and a clip
  // without a name prints as a question mark.
  episode.clipList = {{u"Host"_s, -300, 4'800, 0}, {std::nullopt, 0, 0, 24'000}};
  EXPECT_EQ(Drive::statusText(episode),
            u"drive status sources=2 takes=3 clips=2 cuts=1 length_s=90.01 playing=yes position_s=1.50 missing=1 "
            "underruns=4 undo=split redo=-\n"
            "drive parts 0.00+2.00 2.00+0.50\n"
            "drive clips Host level=-300 fade=0.10/0.00 | ? level=0 fade=0.00/0.50"_s);
  // Without an engine, nothing played; a plan without segments and no clips end on the blank.
  DriveEpisode empty;
  EXPECT_EQ(Drive::statusText(empty),
            u"drive status sources=0 takes=0 clips=0 cuts=0 length_s=0.00 playing=no position_s=0.00 missing=0 "
            "underruns=0 undo=- redo=-\ndrive parts \ndrive clips "_s);
}

TEST_F(DriveCommands, RefusedLinesEchoWhatWasReceived) {
  // Without an episode, timeline, window or new-episode screen.
  const char16_t* lines[] = {
      u"",
      u"   ",
      u"Status",
      u"statusx",
      u"where 3",
      u"where",
      u"seek 2",
      u"swipe 100",
      u"zoom 2",
      u"hit 1 2 3",
      u"hit 1",
      u"drag 1 2 3",
      u"drag 1 2 3 4 5",
      u"key",
      u"key cmd 6",
      u"key 70000",
      u"type",
      u"type ",
      u"type hello",
      u"bring",
      u"bring |||",
      u"bring /etc/hostname",
      u"press Play",
      u" status",
  };
  // The echo is the raw line, blanks included, so "type " comes back with its trailing blank.
  for (const auto* line : lines) {
    const QString text = QString::fromUtf16(line);
    if (text == u" status"_s)
      EXPECT_EQ(run(text), u"drive status no-episode"_s);  // the first word decides, blanks or not
    else
      EXPECT_EQ(run(text), u"drive refused "_s + text) << text.toStdString();
  }
}

TEST_F(DriveCommands, AnswersWithoutAWindow) {
  EXPECT_EQ(run(u"status with words"_s), u"drive status no-episode"_s);
  EXPECT_EQ(run(u"controls"_s), u"drive controls no window"_s);
  EXPECT_EQ(run(u"frames Title"_s), u"drive frames no window"_s);
  EXPECT_EQ(run(u"layout"_s), u"drive layout no window"_s);
  // Words that are not numbers are passed over here: "10 x 20" still gives the two numbers a hit
  // needs, while "hit 1 2 3" is refused for having three.
  EXPECT_EQ(run(u"hit 10 x 20"_s), u"drive hit no window"_s);
  const QString focus = run(u"focus"_s);
  EXPECT_TRUE(focus.startsWith(u"drive focus none key=false active="_s)) << focus.toStdString();
  EXPECT_TRUE(focus.endsWith(u" selected=-"_s)) << focus.toStdString();
  // The code must come first and modifiers after it; "key cmd 6" is refused.
  EXPECT_EQ(run(u"key 6 cmd"_s), u"drive pressed 6 cmd"_s);
  EXPECT_EQ(run(u"key 99"_s), u"drive pressed 99"_s);
  EXPECT_EQ(run(u"drag 1 a 2 3 4"_s), u"drive dragged 1 a 2 3 4"_s);
}

TEST_F(DriveCommands, TimelineCommandsOnTheLiveCanvas) {
  FakeCanvas canvas;
  QQuickWindow window;
  canvas.window = &window;
  desk.live = &canvas;
  desk.edit = true;
  desk.open = DriveEpisode{};

  // Frame 144,000 at origin 48,000 and 480 frames a point: x = 200 + 96 in the canvas.
  EXPECT_EQ(run(u"where 3"_s), u"drive where 3.0 voice=536,130 music=536,181 shown=yes"_s);
  // Frame 12,000 lies 36,000 before the origin, so x is -75 in the canvas and 261 in the window.
  // The point is still reported, but as not shown.
  EXPECT_EQ(run(u"where 0.25"_s), u"drive where 0.25 voice=261,130 music=261,181 shown=no"_s);
  // Without lanes the list is empty and only its surrounding blanks remain, hence the double
  // blank.
  canvas.laneList.clear();
  EXPECT_EQ(run(u"where 3"_s), u"drive where 3.0  shown=yes"_s);
  EXPECT_EQ(run(u"where inf"_s), u"drive refused where inf"_s);
  canvas.laneList = {{u"voice"_s, 0, 60}};
  canvas.pointFrames = 1e-300;  // a point no whole number holds
  EXPECT_EQ(run(u"where 3"_s), u"drive refused where 3"_s);
  canvas.pointFrames = 480;
  canvas.window = nullptr;
  EXPECT_EQ(run(u"where 3"_s), u"drive where no window"_s);

  EXPECT_EQ(run(u"zoom 0.5"_s), u"drive zoomed 0.5"_s);
  EXPECT_EQ(run(u"zoom 0"_s), u"drive refused zoom 0"_s);
  EXPECT_EQ(run(u"zoom -2"_s), u"drive refused zoom -2"_s);
  // Only the accepted factor reached the canvas; the refused ones were stopped before it.
  EXPECT_EQ(canvas.zooms, std::vector<double>{0.5});

  EXPECT_EQ(run(u"seek 1.5"_s), u"drive seeked 1.5"_s);
  // The number parses, but its frame does not fit in 64 bits, so nothing is sought.
  EXPECT_EQ(run(u"seek 1e300"_s), u"drive refused seek 1e300"_s);
  EXPECT_EQ(desk.sought, std::vector<std::int64_t>{72'000});
}

TEST_F(DriveCommands, SwipeScrollsInTwentyFourStepsAndCountsFrames) {
  FakeCanvas canvas;
  desk.live = &canvas;
  const QString reply = run(u"swipe 240"_s);
  // 240 / -24 = -10 pixels a step: the shown time moves 24 × 10 points later.
  EXPECT_EQ(canvas.wheels, 24);
  // The origin ends at 163,200 frames, which is the 3.40 seconds in the reply.
  EXPECT_DOUBLE_EQ(canvas.originFrames, 48'000 + 240 * 480);
  EXPECT_TRUE(reply.startsWith(u"drive swiped 240 frames="_s)) << reply.toStdString();
  EXPECT_TRUE(reply.endsWith(u" back=0 start_s=1.00->3.40"_s)) << reply.toStdString();
  EXPECT_FALSE(canvas.hook) << "the swipe leaves its hook behind";
  const int frames = reply.section(u"frames="_s, 1).section(u' ', 0, 0).toInt();
  // The exact count depends on how the timer ran, so only a lower bound is checked.
  EXPECT_GT(frames, 20);

  EXPECT_TRUE(run(u"swipe 0"_s).endsWith(u" back=0 start_s=3.40->3.40"_s));
  // Fractions are cut towards zero, so -2.7 becomes -2.
  EXPECT_TRUE(run(u"swipe -2.7"_s).startsWith(u"drive swiped -2 frames="_s));
  EXPECT_EQ(run(u"swipe nan"_s), u"drive refused swipe nan"_s);
}

TEST_F(DriveCommands, BringTakesOnlyFilesTheUserCanOpen) {
  QTemporaryDir dir;
  const QString take = dir.filePath(u"take one.wav"_s);
  QFile file(take);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("RIFF");
  file.close();
  QList<QUrl> brought;
  desk.handler = [&brought](const QList<QUrl>& urls) { brought = urls; };

  // The empty piece between the two bars is dropped, the same file twice counts twice, and the
  // blank in its name does not split it.
  EXPECT_EQ(run(u"bring "_s + take + u"||"_s + take), u"drive bringing 2"_s);
  ASSERT_EQ(brought.size(), 2);
  EXPECT_EQ(brought[0], QUrl::fromLocalFile(take));
  brought.clear();
  const QString missing = dir.filePath(u"nothing.wav"_s);
  // One file that cannot be opened refuses the whole line; the good one is not brought alone.
  EXPECT_EQ(run(u"bring "_s + take + u"|"_s + missing), u"drive refused bring "_s + take + u"|"_s + missing);
  EXPECT_EQ(run(u"bring "_s + dir.path()), u"drive refused bring "_s + dir.path());
  EXPECT_TRUE(brought.isEmpty());
}

namespace {

// A listening Unix socket at the path with the mode; false when it cannot be made.
bool makeSocket(const QString& path, mode_t mode) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = path.toUtf8();
  // The path must leave room for its closing zero, which the zeroed address supplies.
  if (std::size_t(bytes.size()) >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
  const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  // Closing the descriptor leaves the socket's file behind, so its mode can still be set by path.
  // Setting it after bind keeps the umask from changing it.
  return made && ::chmod(bytes.constData(), mode) == 0;
}

}  // namespace

// Either the socket's own mode or its folder can keep others out: 0777 inside a 0700 folder
// passes, and so does 0600 inside a 0755 one. With several addresses the first decides, so the
// same socket passes before a tcp entry and fails after one.
TEST(DriveChannelBus, PrivateOnlyWhenNoOneElseCanConnect) {
  QTemporaryDir open;  // a folder anyone may enter
  QTemporaryDir closed;
  ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(closed.path()).constData(), 0700), 0);
  const QString shared = open.filePath(u"shared"_s);
  const QString mine = open.filePath(u"mine"_s);
  const QString inClosed = closed.filePath(u"bus"_s);
  ASSERT_TRUE(makeSocket(shared, 0777));
  ASSERT_TRUE(makeSocket(mine, 0600));
  ASSERT_TRUE(makeSocket(inClosed, 0777));
  QFile plain(open.filePath(u"plain"_s));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const uid_t me = ::getuid();
  const struct {
    QString address;
    uid_t user;
    bool isPrivate;
  } cases[] = {
      {u"unix:path="_s + inClosed + u",guid=0123"_s, me, true},
      {u"unix:path="_s + mine, me, true},
      {u"unix:path="_s + inClosed + u";tcp:host=localhost,port=1"_s, me, true},
      {u"unix:path="_s + QString::fromLatin1(QUrl::toPercentEncoding(inClosed, "/")), me, true},
      {u"unix:path="_s + shared, me, false},         // anyone may write to it
      {u"unix:path="_s + inClosed, me + 1, false},   // someone else's
      {u"unix:path="_s + plain.fileName(), me, false},  // no socket
      {u"unix:path="_s + closed.filePath(u"none"_s), me, false},
      {u"unix:abstract=/tmp/dbus-x"_s, me, false},
      {u"unix:tmpdir=/tmp"_s, me, false},
      {u"unix:path=relative/bus"_s, me, false},
      {u"tcp:host=localhost,port=1;unix:path="_s + inClosed, me, false},
      {u"unix:path="_s + inClosed + u",abstract=/x"_s, me, false},
      {QString(), me, false},
      {u"nonsense"_s, me, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveChannel::isPrivate(c.address, c.user), c.isPrivate) << c.address.toStdString();
}
