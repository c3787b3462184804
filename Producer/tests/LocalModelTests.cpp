// The local model's availability read from a real HTTP server on 127.0.0.1 (Python's standard
// library), and the addresses the settings may name.
#include "Producer/LocalModel.hpp"

#include "ProducerTestSupport.hpp"

#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace Producer;
using Producer::test::fakes;
using A = LocalModel::Availability;

namespace {

TEST(LocalModel, AddressesThatMayBeNamed) {
  for (const char* fine : {"http://127.0.0.1:8080/v1", "http://localhost:11434/v1", "http://[::1]:8080/v1",
                           "http://127.1.2.3/v1", "https://models.example.org/v1", " https://models.example.org "})
    EXPECT_EQ(LocalModel::refusal(QString::fromUtf8(fine)), std::nullopt) << fine;
  for (const char* refused : {"file:///x", "http://192.168.1.5:8080/v1", "http://models.example.org/v1",
                              "ftp://127.0.0.1/", "javascript:alert(1)", "", "127.0.0.1:8080",
                              "https://user:secret@models.example.org/v1", "http://localhost.example.org/v1"})
    EXPECT_NE(LocalModel::refusal(QString::fromUtf8(refused)), std::nullopt) << refused;
  EXPECT_EQ(LocalModel::modelsAddress(QStringLiteral("http://127.0.0.1:8080/v1/")).toString(),
            QStringLiteral("http://127.0.0.1:8080/v1/models"));
}

class LocalModelServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new QProcess;
    server->start(QStringLiteral("python3"), {fakes() + QStringLiteral("/local_model.py")});
    if (server->waitForReadyRead(30000)) port = server->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    server->kill();
    server->waitForFinished();
    delete server;
  }
  void SetUp() override {
    if (!port) GTEST_SKIP() << "the local model server did not start (python3 missing?)";
  }
  static A ask(const QString& path) {
    return QCoro::waitFor(LocalModel::availability({QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path),
                                                    QStringLiteral("qwen2.5-7b")},
                                                   std::chrono::seconds(5)));
  }
  static inline QProcess* server = nullptr;
  static inline int port = 0;
};

TEST_F(LocalModelServer, FourAvailabilities) {
  EXPECT_EQ(ask(QStringLiteral("/v1")), A::ready);
  EXPECT_EQ(ask(QStringLiteral("/loading/v1")), A::preparing);
  // An answer that is not the list, and a redirect, which is not followed.
  EXPECT_EQ(ask(QStringLiteral("/nothing/here")), A::off);
  EXPECT_EQ(ask(QStringLiteral("/moved/v1")), A::off);
  // Named, but nothing listens there: a port taken and let go again.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 free = closed.serverPort();
  closed.close();
  EXPECT_EQ(QCoro::waitFor(LocalModel::availability({QStringLiteral("http://127.0.0.1:%1/v1").arg(free), {}})), A::off);
  // Nothing named, or an address that may not be named.
  EXPECT_EQ(QCoro::waitFor(LocalModel::availability({QString(), QStringLiteral("qwen2.5-7b")})), A::unavailable);
  EXPECT_EQ(QCoro::waitFor(LocalModel::availability({QStringLiteral("file:///etc/passwd"), {}})), A::unavailable);
}

}  // namespace
