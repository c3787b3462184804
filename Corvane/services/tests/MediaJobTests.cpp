// The shared steps of the media service's picture jobs: the start answer, following a job on a
// clock whose time runs at once, and downloads from a real HTTP server on 127.0.0.1.
#include "MediaJob.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace Corvane;
using MediaJob::Answer;
using MediaJob::Item;
using MediaJob::Stop;

namespace {

template <class T>
T run(QCoro::Task<T> task) {
  std::optional<T> result;
  QCoro::waitFor([](QCoro::Task<T> awaited, std::optional<T>& into) -> QCoro::Task<> {
    into.emplace(co_await std::move(awaited));
  }(std::move(task), result));
  return std::move(*result);
}

// A clock whose waits pass at once, keeping the times asked for.
struct Virtual {
  std::chrono::steady_clock::time_point now{};
  std::vector<std::chrono::steady_clock::time_point> waits;
  MediaJob::Clock clock() {
    return {[this] { return now; },
            [this](std::chrono::steady_clock::time_point until, std::stop_token stop) -> QCoro::Task<bool> {
              waits.push_back(until);
              now = until + std::chrono::milliseconds(30);  // the next request takes a while
              co_return !stop.stop_requested();
            }};
  }
};

TEST(MediaJobStart, AJobStartsOnlyWithOneSafeId) {
  struct Case {
    bool ok;
    std::optional<QString> id, refusal;
    std::expected<QString, QString> expected;
  };
  const Case cases[] = {
      {true, u"j7"_s, {}, u"j7"_s},
      {true, u"a-B_9"_s, {}, u"a-B_9"_s},
      {true, {}, {}, std::unexpected(u"refused"_s)},
      {false, u"j7"_s, u"provider_unconfigured"_s, std::unexpected(u"provider_unconfigured"_s)},
      {false, {}, {}, std::unexpected(u"refused"_s)},
      {true, u"../x"_s, {}, std::unexpected(u"refused"_s)},
      {true, u"j 7"_s, {}, std::unexpected(u"refused"_s)},
      {true, u""_s, {}, std::unexpected(u"refused"_s)},
      {true, QString(65, u'a'), {}, std::unexpected(u"refused"_s)},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaJob::started(c.ok, c.id, c.refusal), c.expected) << c.id.value_or(u"-"_s).toStdString();
}

TEST(MediaJobFollow, AsksEveryTwoSecondsUntilAFinalState) {
  Virtual time;
  int asked = 0;
  const auto ask = [&](QString id) -> QCoro::Task<std::expected<Answer, Stop>> {
    ++asked;
    co_return Answer{id, u"covers"_s, asked < 4 ? u"running"_s : u"canceled"_s, {}, {}};
  };
  const auto answer = run(MediaJob::follow(u"j7"_s, u"covers"_s, ask, time.clock(), {}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->state, u"canceled"_s);
  EXPECT_EQ(asked, 4);
  ASSERT_EQ(time.waits.size(), 3u);
  // Each wait ends 2 s after the answer before it, however long the request took.
  EXPECT_EQ(time.waits[0] - std::chrono::steady_clock::time_point{}, std::chrono::seconds(2));
  EXPECT_EQ(time.waits[1] - time.waits[0], std::chrono::seconds(2) + std::chrono::milliseconds(30));
}

TEST(MediaJobFollow, NinetyAnswersThatAreNotFinalAreATimeout) {
  Virtual time;
  int asked = 0;
  const auto ask = [&](QString id) -> QCoro::Task<std::expected<Answer, Stop>> {
    ++asked;
    co_return Answer{id, u"covers"_s, u"queued"_s, {}, {}};
  };
  const auto answer = run(MediaJob::follow(u"j7"_s, u"covers"_s, ask, time.clock(), {}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(asked, 90);
  EXPECT_EQ(answer->id, u"j7"_s);
  EXPECT_EQ(answer->state, u"failed"_s);
  EXPECT_EQ(answer->failure, u"timeout"_s);
  EXPECT_TRUE(answer->items.empty());
}

TEST(MediaJobFollow, AFailedRequestOrAStopEndsIt) {
  Virtual time;
  const auto lost = [](QString) -> QCoro::Task<std::expected<Answer, Stop>> { co_return std::unexpected(Stop::network); };
  EXPECT_EQ(run(MediaJob::follow(u"j"_s, u"covers"_s, lost, time.clock(), {})), std::unexpected(Stop::network));
  std::stop_source source;
  int asked = 0;
  const auto ask = [&](QString id) -> QCoro::Task<std::expected<Answer, Stop>> {
    if (++asked == 2) source.request_stop();
    co_return Answer{id, u"covers"_s, u"running"_s, {}, {}};
  };
  EXPECT_EQ(run(MediaJob::follow(u"j"_s, u"covers"_s, ask, time.clock(), source.get_token())),
            std::unexpected(Stop::stopped));
  EXPECT_EQ(asked, 2);
}

TEST(MediaJobFollow, TheSteadyClockWaitsAndHearsAStop) {
  const auto clock = MediaJob::Clock::steady();
  const auto from = clock.now();
  EXPECT_TRUE(run(clock.sleepUntil(from + std::chrono::milliseconds(40), {})));
  EXPECT_GE(clock.now() - from, std::chrono::milliseconds(40));
  std::stop_source source;
  QTimer::singleShot(10, [&] { source.request_stop(); });
  EXPECT_FALSE(run(clock.sleepUntil(clock.now() + std::chrono::hours(1), source.get_token())));
}

TEST(MediaJobDownload, Extensions) {
  const std::pair<QString, QString> cases[] = {{u"image/png"_s, u"png"_s},   {u"image/webp"_s, u"webp"_s},
                                               {u"video/mp4"_s, u"mp4"_s},   {u"image/jpeg"_s, u"jpg"_s},
                                               {u""_s, u"jpg"_s},            {u"image/PNG"_s, u"jpg"_s},
                                               {u"image/png+webp"_s, u"png"_s}};
  for (const auto& [type, extension] : cases) EXPECT_EQ(MediaJob::extension(type), extension) << type.toStdString();
}

class MediaJobServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new QProcess;
    server->start(u"python3"_s, {QStringLiteral(CORVANE_SERVICES_TESTS) + u"/fakes/file_service.py"_s});
    if (server->waitForReadyRead(30000)) port = server->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    server->kill();
    server->waitForFinished();
    delete server;
  }
  void SetUp() override {
    if (!port) GTEST_SKIP() << "the file service did not start (python3 missing?)";
    Transfer::allowLoopbackHttp(true);
  }
  void TearDown() override { Transfer::allowLoopbackHttp(false); }
  static QString at(const QString& path) { return u"http://127.0.0.1:%1%2"_s.arg(port).arg(path); }
  static QByteArray contents(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
  }

  static inline QProcess* server = nullptr;
  static inline int port = 0;
};

TEST_F(MediaJobServer, WritesTheItemsInIndexOrderAndSkipsWhatItMayNotFetch) {
  QTemporaryDir package;
  const std::vector<Item> items = {
      {at(u"/big/12"_s), u"image/webp"_s, 2.7},
      {at(u"/big/10"_s), u"image/png"_s, 0},
      {at(u"/status/404"_s), u"image/png"_s, 3},
      {at(u"/big/11"_s), u"image/jpeg"_s, 1},
      {at(u"/big/13"_s), u"image/png"_s, 0.4},       // named like index 0: the first one stands
      {u"ftp://127.0.0.1/x"_s, u"image/png"_s, 4},    // another scheme is never opened
      {u"http://example.com/x"_s, u"image/png"_s, 5}, // plain http only to this computer
      {u"not a url"_s, u"image/png"_s, 6},
      {at(u"/big/9"_s), u"image/png"_s, std::nan("")},
      {at(u"/big/9"_s), u"image/png"_s, 1e300},
  };
  const auto written =
      run(MediaJob::download(items, u"cover-j7"_s, MediaJob::intoFolder(package.path()), std::make_shared<Transfer>(), {}));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, (QStringList{u"media/cover-j7-0.png"_s, u"media/cover-j7-1.jpg"_s, u"media/cover-j7-2.webp"_s}));
  EXPECT_EQ(contents(package.filePath(u"media/cover-j7-0.png"_s)), QByteArray(10, 'x'));
  EXPECT_EQ(contents(package.filePath(u"media/cover-j7-2.webp"_s)), QByteArray(12, 'x'));
  EXPECT_EQ(QDir(package.filePath(u"media"_s)).entryList(QDir::Files).size(), 3);
}

TEST_F(MediaJobServer, ABodyOverTheCapIsNotWrittenAndALostServerEndsIt) {
  QTemporaryDir package;
  const std::vector<Item> big = {{at(u"/endless"_s), u"image/png"_s, 0}};
  const auto none = run(MediaJob::download(big, u"cover-j"_s, MediaJob::intoFolder(package.path()), std::make_shared<Transfer>(), {}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isEmpty());
  const std::vector<Item> gone = {{u"http://127.0.0.1:1/x"_s, u"image/png"_s, 0}};
  EXPECT_EQ(run(MediaJob::download(gone, u"cover-j"_s, MediaJob::intoFolder(package.path()), std::make_shared<Transfer>(), {})),
            std::unexpected(Stop::network));
  // A package folder where no media folder can be made.
  QFile blocker(package.filePath(u"file"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const std::vector<Item> fine = {{at(u"/big/3"_s), u"image/png"_s, 0}};
  EXPECT_EQ(run(MediaJob::download(fine, u"cover-j"_s, MediaJob::intoFolder(package.filePath(u"file"_s)), std::make_shared<Transfer>(), {})),
            std::unexpected(Stop::network));
}

}  // namespace
