// Transfers against a real HTTP server on 127.0.0.1 (Python's standard library): a streamed
// upload with its progress, capped downloads, refused addresses and redirects, and the ways a
// transfer ends without an answer.
#include "Transfer.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using Corvane::Transfer;
using Kind = Transfer::Failure::Kind;

namespace {

class TransferServer : public ::testing::Test {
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
  static QUrl at(const QString& path) { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(port).arg(path)); }

  static inline QProcess* server = nullptr;
  static inline int port = 0;
};

TEST_F(TransferServer, UploadStreamsTheFileWithItsProgress) {
  QTemporaryDir dir;
  const QString file = dir.filePath(u"voice.m4a"_s);
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  const QByteArray bytes(3 * 1024 * 1024 + 17, 'a');
  out.write(bytes);
  out.close();
  Transfer transfer;
  QList<double> heard;
  const auto sent = QCoro::waitFor(
      transfer.upload(file, at(u"/put/voice"_s), u"audio/mp4"_s, [&heard](double x) { heard.append(x); }));
  ASSERT_TRUE(sent.has_value()) << sent.error().detail.toStdString();
  EXPECT_EQ(sent->status, 200);
  ASSERT_FALSE(heard.isEmpty());
  EXPECT_DOUBLE_EQ(heard.last(), 1.0);
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  const auto back = QCoro::waitFor(transfer.download(at(u"/files/voice"_s), 64 << 20));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->status, 200);
  EXPECT_EQ(back->body, bytes);
  // Any status is the server's answer, for the caller to judge.
  for (int status : {204, 403, 500}) {
    const auto answered = QCoro::waitFor(
        transfer.upload(file, at(u"/put/other?status=%1"_s.arg(status)), u"audio/mp4"_s, {}));
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->status, status);
  }
  // A file that is not there is not sent.
  const auto missing = QCoro::waitFor(transfer.upload(dir.filePath(u"gone"_s), at(u"/put/x"_s), u"audio/mp4"_s, {}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, Kind::other);
}

TEST_F(TransferServer, DownloadsAreCapped) {
  Transfer transfer;
  const auto fits = QCoro::waitFor(transfer.download(at(u"/big/1000"_s), 1000));
  ASSERT_TRUE(fits.has_value());
  EXPECT_EQ(fits->body.size(), 1000);
  for (const QString& path : {u"/big/1001"_s, u"/endless"_s}) {
    const auto over = QCoro::waitFor(transfer.download(at(path), 1000));
    ASSERT_FALSE(over.has_value()) << path.toStdString();
    EXPECT_EQ(over.error().kind, Kind::tooLarge) << path.toStdString();
  }
  const auto status = QCoro::waitFor(transfer.download(at(u"/status/201"_s), 1000));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->status, 201);
}

TEST_F(TransferServer, OnlyHttpsAndThisComputerInTests) {
  Transfer transfer;
  const auto refused = [&transfer](const QUrl& url) {
    const auto got = QCoro::waitFor(transfer.download(url, 1000));
    return !got.has_value() && got.error().kind == Kind::refused;
  };
  EXPECT_TRUE(refused(QUrl(u"file:///etc/passwd"_s)));
  EXPECT_TRUE(refused(QUrl(u"http://example.org/answer"_s)));
  EXPECT_TRUE(refused(QUrl(u"https://user:secret@example.org/answer"_s)));
  EXPECT_TRUE(refused(QUrl(u"https:///no-host"_s)));
  EXPECT_TRUE(refused(QUrl(u"ftp://127.0.0.1/x"_s)));
  // Redirects go only where a first address could.
  EXPECT_TRUE(refused(at(u"/redirect?to=file:///etc/passwd"_s)));
  EXPECT_TRUE(refused(at(u"/redirect?to=http://example.org/x"_s)));
  const auto followed = QCoro::waitFor(
      transfer.download(at(u"/redirect?to=%1"_s.arg(QString::fromUtf8(QUrl::toPercentEncoding(at(u"/big/3"_s).toString())))), 1000));
  ASSERT_TRUE(followed.has_value());
  EXPECT_EQ(followed->body, "xxx");
  // Plain http to this computer only behind the tests' switch.
  Transfer::allowLoopbackHttp(false);
  EXPECT_TRUE(refused(at(u"/big/3"_s)));
}

TEST_F(TransferServer, EndsWithoutAnAnswer) {
  Transfer transfer;
  // Nothing listens: a port taken and let go again.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 free = closed.serverPort();
  closed.close();
  const auto nobody = QCoro::waitFor(transfer.download(QUrl(u"http://127.0.0.1:%1/x"_s.arg(free)), 1000));
  ASSERT_FALSE(nobody.has_value());
  EXPECT_EQ(nobody.error().kind, Kind::network);
  // A server that stays silent past the idle time.
  transfer.setIdleTimeout(1);
  const auto silent = QCoro::waitFor(transfer.download(at(u"/silent"_s), 1000));
  ASSERT_FALSE(silent.has_value());
  EXPECT_EQ(silent.error().kind, Kind::network);
  // The caller's stop ends it at once.
  transfer.setIdleTimeout(60);
  std::stop_source stop;
  QTimer::singleShot(100, [&stop] { stop.request_stop(); });
  const auto stopped = QCoro::waitFor(transfer.download(at(u"/silent"_s), 1000, stop.get_token()));
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().kind, Kind::stopped);
}

}  // namespace
