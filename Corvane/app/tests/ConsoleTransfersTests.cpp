// The Producer's own transfers in the backend client's debug console: the local model's list and a
// streamed turn on the fake model server, and the web tools' pages from a local https server, each
// performed by the Producer's code. They are recorded under "producer" while every answer still
// reaches the Producer whole, and nothing secret in an address reaches the records or the store.
#include "ConsoleTransfers.hpp"

#include "Producer/LocalModel.hpp"
#include "Producer/ProducerTools.hpp"
#include "Producer/WebTools.hpp"
#include "Tandry/Console/ConsoleEvent.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/Console/Debug.hpp"
#include "Tandry/Runtime/Locked.hpp"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <qcoro/qcorotask.h>

#include <filesystem>
#include <fstream>

namespace Corvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Keeps a copy of each completed record the recorder's bus delivers. The list is locked because
// records are made off the test's thread.
class Collecting : public Tandry::ConsoleSink {
 public:
  void receive(const Tandry::ConsoleEvent& event) override {
    // Other kinds of event are passed over, so a transfer counts once, when it has completed.
    if (event.kind == Tandry::ConsoleEvent::Kind::networkCompleted)
      completed.withLock([&](auto& kept) { kept.push_back(*event.record); });
  }
  std::vector<Tandry::TDNetworkRecord> records() {
    // Gives a copy made under the lock, so the checks read a list that no later event can change.
    return completed.withLock([](auto& kept) { return kept; });
  }
  Tandry::Locked<std::vector<Tandry::TDNetworkRecord>> completed;
};

// A fake server of the Producer's tests, started with its arguments; its first line is its port.
int started(QProcess& server, const QString& script, QStringList arguments = {}) {
  server.start(QStringLiteral("python3"), QStringList{QStringLiteral(CORVANE_PRODUCER_FAKES "/") + script} + arguments);
  // Gives 0 when nothing is printed within 30 seconds. A first line that is not a number also
  // becomes 0 through toInt, so the caller has one value to test for a server that did not start.
  if (!server.waitForReadyRead(30000)) return 0;
  return server.readLine().trimmed().toInt();
}

class ConsoleTransfersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // The web server is given this folder as its argument, and `webTools` later reads the
    // certificate to trust from it, so it has to exist before the server starts.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("web")));
    modelPort = started(model, QStringLiteral("local_model.py"));
    webPort = started(web, QStringLiteral("web_server.py"), {folder.filePath(QStringLiteral("web"))});
    // Skipping returns from SetUp at once but TearDown still runs, which is why TearDown checks
    // `recorder` for null.
    if (!modelPort || !webPort) GTEST_SKIP() << "the fake servers did not start (python3 or openssl missing?)";
    store = folder.filePath(QStringLiteral("console")).toStdString();
    recorder = Tandry::ConsoleRecorder::make(store, "localhost");
    recorder->bus().add(sink);
    debug = std::make_shared<Tandry::Debug>(recorder, Tandry::Runtime::sharedExecutor());
    // Installed last, when the recorder, its sink and `debug` are all in place. The capture is
    // shared by the whole process and its function holds this fixture, so TearDown has to take it
    // out again.
    Producer::TransferCapture::install(std::make_shared<ConsoleTransfers>([this] { return debug; }));
  }
  void TearDown() override {
    // The capture goes first so that no new transfer reaches a fixture being taken down. The
    // recorder then finishes what it holds, and the servers are killed last.
    Producer::TransferCapture::install(nullptr);
    if (recorder) recorder->waitIdle(std::chrono::seconds(20));
    for (QProcess* server : {&model, &web}) {
      server->kill();
      server->waitForFinished();
    }
  }
  // The completed records once the console has made them (off the caller's thread).
  std::vector<Tandry::TDNetworkRecord> records() {
    recorder->waitIdle(std::chrono::seconds(20));
    return sink->records();
  }
  Producer::WebTools webTools() const {
    Producer::WebTools::Settings settings;
    settings.trustFile = folder.filePath(QStringLiteral("web/ca.pem"));
    settings.resolve = [](const QString& host) -> std::vector<QHostAddress> {
      if (host == QStringLiteral("news.example")) return {QHostAddress(QStringLiteral("127.0.0.1"))};
      return {};
    };
    settings.reachable = [](const QHostAddress& address) { return address == QHostAddress(QStringLiteral("127.0.0.1")); };
    return Producer::WebTools(settings);
  }
  Producer::ProducerToolResult fetch(const QString& path) const {
    const QByteArray arguments = QStringLiteral(R"({"url":"https://news.example:%1%2"})").arg(webPort).arg(path).toUtf8();
    // waitFor runs the event loop until the task ends. The temporary WebTools lives to the end of
    // this whole expression, so it outlasts the call that uses it.
    return QCoro::waitFor(webTools().call(QStringLiteral("web_fetch"), arguments));
  }
  QString modelAddress() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(modelPort); }

  // Declared first and so destroyed last, after the processes and the recorder that use files in
  // it.
  QTemporaryDir folder;
  QProcess model;
  QProcess web;
  int modelPort = 0;
  int webPort = 0;
  std::string store;
  std::shared_ptr<Tandry::ConsoleRecorder> recorder;
  std::shared_ptr<Collecting> sink = std::make_shared<Collecting>();
  std::shared_ptr<Tandry::Debug> debug;
};

TEST_F(ConsoleTransfersTest, TheLocalModelsRequestsAreRecordedAndItsAnswersStillArrive) {
  EXPECT_EQ(QCoro::waitFor(Producer::LocalModel::availability({modelAddress(), QStringLiteral("qwen2.5-7b")},
                                                              std::chrono::seconds(10))),
            Producer::LocalModel::Availability::ready);
  // The turn needs a set of tools, but this one lists none. The second function is there to
  // complete it.
  Producer::ProducerTools tools([]() -> QCoro::Task<QList<Producer::ProducerTool>> { co_return {}; },
                                [](QString, QByteArray) -> QCoro::Task<Producer::ProducerToolResult> {
                                  co_return Producer::ProducerToolResult(QStringLiteral("none"), true);
                                });
  auto events = QCoro::waitFor(Producer::LocalModel::turn({modelAddress(), QStringLiteral("qwen2.5-7b")},
                                                          std::make_shared<nlohmann::json>(nlohmann::json::array()),
                                                          QStringLiteral("Be the Producer."),
                                                          QStringLiteral("Say hello"), {}, tools)
                                   .all());
  // The answer may arrive in several text events, so the pieces are joined before they are
  // compared.
  QString said;
  for (const auto& event : events)
    if (event.kind == Producer::AgentEvent::Kind::text) said += event.text;
  EXPECT_EQ(said, QStringLiteral("Hello world"));

  auto recorded = records();
  // One record for the availability check and one for the turn, in the order they were made.
  ASSERT_EQ(recorded.size(), 2u);
  const auto& listed = recorded[0];
  EXPECT_EQ(listed.label, "producer");
  EXPECT_EQ(listed.category, Tandry::TDNetworkCategory::app);
  EXPECT_EQ(listed.method, "GET");
  EXPECT_EQ(listed.url, modelAddress().toStdString() + "/models");
  EXPECT_EQ(listed.statusCode, 200);
  EXPECT_EQ(listed.state, Tandry::TDNetworkState::success);
  // The body and its inline bytes may each be missing, so both are asserted before they are read.
  ASSERT_TRUE(listed.responseBody && listed.responseBody->inlineBytes);
  EXPECT_THAT(*listed.responseBody->inlineBytes, HasSubstr("qwen2.5-7b"));
  EXPECT_EQ(listed.responseHeaders.at("content-type"), "application/json");
  ASSERT_TRUE(listed.metrics);
  ASSERT_EQ(listed.metrics->transactions.size(), 1u);
  // The port in the metrics is the fake server's own, so it describes the connection that was
  // really made.
  EXPECT_EQ(listed.metrics->transactions[0].remotePort, modelPort);
  EXPECT_EQ(listed.metrics->transactions[0].networkProtocol, "http/1.1");

  const auto& turn = recorded[1];
  EXPECT_EQ(turn.method, "POST");
  EXPECT_EQ(turn.url, modelAddress().toStdString() + "/chat/completions");
  EXPECT_EQ(turn.requestHeaders.at("Accept"), "text/event-stream");
  ASSERT_TRUE(turn.requestBody && turn.requestBody->inlineBytes);
  EXPECT_THAT(*turn.requestBody->inlineBytes, HasSubstr("Say hello"));
  EXPECT_EQ(turn.statusCode, 200);
  ASSERT_TRUE(turn.responseBody && turn.responseBody->inlineBytes);
  // The Producer read this answer as a stream, yet the record holds its text as well.
  EXPECT_THAT(*turn.responseBody->inlineBytes, HasSubstr("world"));
}

TEST_F(ConsoleTransfersTest, TheWebToolsPagesAreRecordedHopByHopWithTheirTlsAndNoSecret) {
  EXPECT_EQ(fetch(QStringLiteral("/page?api_key=sekrit-123")),
            Producer::ProducerToolResult(QStringLiteral("Episode 12 Fish & chips")));
  // A redirect the web tools follow is two transfers.
  EXPECT_EQ(fetch(QStringLiteral("/to-page")), Producer::ProducerToolResult(QStringLiteral("Episode 12 Fish & chips")));
  EXPECT_EQ(fetch(QStringLiteral("/missing")), Producer::ProducerToolResult(QStringLiteral("Page returned HTTP 404."), true));

  auto recorded = records();
  // Three fetches make four records: the page, the redirect with the page it leads to, and the
  // missing page.
  ASSERT_EQ(recorded.size(), 4u);
  const std::string origin = "https://news.example:" + std::to_string(webPort);
  // The parameter's name stays in the recorded address while its value does not.
  EXPECT_THAT(recorded[0].url, HasSubstr(origin + "/page?api_key="));
  EXPECT_THAT(recorded[0].url, Not(HasSubstr("sekrit-123")));
  EXPECT_EQ(recorded[1].url, origin + "/to-page");
  // Any redirect status passes, as 302 / 100 is 3. A missing status becomes 0 and fails.
  EXPECT_EQ(recorded[1].statusCode.value_or(0) / 100, 3);
  EXPECT_EQ(recorded[2].url, origin + "/page");
  EXPECT_EQ(recorded[3].statusCode, 404);
  EXPECT_EQ(recorded[3].state, Tandry::TDNetworkState::failure);
  for (const auto& record : recorded) {
    EXPECT_EQ(record.label, "producer");
    EXPECT_EQ(record.requestHeaders.count("User-Agent"), 1u);
    ASSERT_TRUE(record.metrics);
    ASSERT_EQ(record.metrics->transactions.size(), 1u);
    const auto& transaction = record.metrics->transactions[0];
    EXPECT_THAT(transaction.tlsVersion.value_or(""), HasSubstr("TLS 1."));
    EXPECT_TRUE(transaction.tlsCipherSuite);
    EXPECT_EQ(transaction.remoteAddress, "127.0.0.1");
    // The metrics carry an address of their own, so hiding the key in the record's address would
    // not be enough.
    EXPECT_THAT(transaction.url.value_or(""), Not(HasSubstr("sekrit-123")));
  }
  ASSERT_TRUE(recorded[0].responseBody && recorded[0].responseBody->inlineBytes);
  EXPECT_THAT(*recorded[0].responseBody->inlineBytes, HasSubstr("Fish"));

  // The console's files on disk hold the pages and never the key.
  ASSERT_EQ(recorder->waitIdle(std::chrono::seconds(20)), 0u);
  bool pageStored = false;
  for (const auto& each : fs::recursive_directory_iterator(store)) {
    if (!each.is_regular_file()) continue;
    std::ifstream file(each.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, Not(HasSubstr("sekrit-123"))) << each.path();
    // Finding an address that was fetched proves the files were written and can be searched as
    // plain text. Without this an empty store would pass the check for the key.
    pageStored = pageStored || text.find("/to-page") != std::string::npos;
  }
  EXPECT_TRUE(pageStored);
}

TEST_F(ConsoleTransfersTest, NoConsoleLeavesTheTransfersAsTheyWere) {
  // Takes the place of the capture from SetUp with one that finds no console. TearDown removes it
  // in the same way.
  Producer::TransferCapture::install(std::make_shared<ConsoleTransfers>([] { return nullptr; }));
  EXPECT_EQ(fetch(QStringLiteral("/page")), Producer::ProducerToolResult(QStringLiteral("Episode 12 Fish & chips")));
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace Corvane
