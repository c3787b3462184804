// The local model's availability read from a real HTTP server on 127.0.0.1 (Python's standard
// library), and the addresses the settings may name.
#include "Producer/LocalModel.hpp"
#include "Producer/TransferCapture.hpp"

#include "ProducerTestSupport.hpp"

#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <mutex>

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

// One turn on the fake chat with a tool set that answers rename_episode.
struct Chat {
  QList<AgentEvent> events;
  LocalModel::Messages messages = std::make_shared<nlohmann::json>(nlohmann::json::array());
  QList<QByteArray> calls;
};

Chat chat(const QString& address, const QString& prompt, LocalModel::Messages messages = nullptr) {
  Chat done;
  if (messages) done.messages = messages;
  auto calls = std::make_shared<QList<QByteArray>>();
  ProducerTools tools(
      [] () -> QCoro::Task<QList<ProducerTool>> { co_return QList<ProducerTool>{}; },
      [calls](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
        calls->append(name.toUtf8() + ' ' + arguments);
        co_return ProducerToolResult(QStringLiteral("renamed"), name != QStringLiteral("rename_episode"));
      });
  const ProducerTool rename(QStringLiteral("rename_episode"), QStringLiteral("Renames the episode."),
                            nlohmann::json{{"title", {{"type", "string"}}}}, {QStringLiteral("title")});
  done.events = Producer::test::collect(LocalModel::turn({address, QStringLiteral("qwen2.5-7b")}, done.messages,
                                                         QStringLiteral("Be the Producer."), prompt, {rename}, tools));
  done.calls = *calls;
  return done;
}

TEST_F(LocalModelServer, ATurnStreamsFoldsAndCallsTools) {
  const QString v1 = QStringLiteral("http://127.0.0.1:%1/v1").arg(port);
  Chat said = chat(v1, QStringLiteral("Say hello"));
  EXPECT_EQ(said.events, (QList<AgentEvent>{AgentEvent::paragraph(), AgentEvent::textPart(QStringLiteral("Hello")),
                                            AgentEvent::textPart(QStringLiteral(" world")), AgentEvent::finished()}));
  ASSERT_EQ(said.messages->size(), 3u);
  EXPECT_EQ((*said.messages)[0]["role"], "system");
  EXPECT_EQ((*said.messages)[2]["content"], "Hello world");

  // The tool's arguments come in two pieces; its answer goes back and the model answers on.
  Chat tool = chat(v1, QStringLiteral("TOOL please"), said.messages);
  EXPECT_EQ(tool.calls, QList<QByteArray>{QByteArray(R"(rename_episode {"title": "Night trains"})")});
  EXPECT_EQ(tool.events,
            (QList<AgentEvent>{AgentEvent::paragraph(), AgentEvent::tool(QStringLiteral("rename_episode")),
                               AgentEvent::paragraph(), AgentEvent::textPart(QStringLiteral("Renamed it: ")),
                               AgentEvent::textPart(QStringLiteral("renamed")), AgentEvent::finished()}));
  // The conversation goes on: system, hello, answer, the request, the call, its answer, the reply.
  ASSERT_EQ(tool.messages->size(), 7u);
  EXPECT_EQ((*tool.messages)[5]["role"], "tool");
  EXPECT_EQ((*tool.messages)[5]["tool_call_id"], "call_1");

  // A whole message that does not continue the text so far starts again.
  EXPECT_EQ(chat(v1, QStringLiteral("REVISE")).events,
            (QList<AgentEvent>{AgentEvent::paragraph(), AgentEvent::textPart(QStringLiteral("Hel")),
                               AgentEvent::textPart(QStringLiteral("lo")), AgentEvent::paragraph(),
                               AgentEvent::textPart(QStringLiteral("Hi there")), AgentEvent::finished()}));
}

TEST_F(LocalModelServer, FailuresEndTheTurnWithWhatHappened) {
  const QString v1 = QStringLiteral("http://127.0.0.1:%1/v1").arg(port);
  EXPECT_EQ(chat(v1, QStringLiteral("LONG")).events.back(), AgentEvent::finished(AgentFailure::other(LocalModel::tooLong())));
  EXPECT_EQ(chat(QStringLiteral("http://127.0.0.1:%1/loading/v1").arg(port), QStringLiteral("hi")).events.back(),
            AgentEvent::finished(AgentFailure::other(QStringLiteral("The local model answered HTTP 503: Loading model"))));
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 free = closed.serverPort();
  closed.close();
  EXPECT_EQ(chat(QStringLiteral("http://127.0.0.1:%1/v1").arg(free), QStringLiteral("hi")).events.back(),
            AgentEvent::finished(AgentFailure::unreachable()));
  // An address that may not be named is never asked.
  EXPECT_EQ(chat(QStringLiteral("http://192.168.1.5/v1"), QStringLiteral("hi")).events.size(), 1);
}

TEST(LocalModel, ToolParametersKeepTheirSubset) {
  const nlohmann::json schema = nlohmann::json::parse(R"({"type": "object", "description": "dropped",
      "properties": {"b": {"type": "string", "default": "x"}, "a": {"type": "integer", "description": "How many", "minimum": 1},
                     "kind": {"type": "integer", "enum": ["filler", "pause"]}, "tags": {"type": "array"},
                     "at": {"type": "object", "properties": {"s": {"type": "number"}}, "required": ["s"]},
                     "odd": 7, "flag": {"type": "boolean"}},
      "required": ["a"]})");
  const auto kept = LocalModel::parameters(schema);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, nlohmann::json::parse(R"({"type": "object", "required": ["a"], "properties": {
      "a": {"type": "integer", "description": "How many"}, "b": {"type": "string"},
      "kind": {"type": "string", "enum": ["filler", "pause"]}, "tags": {"type": "array", "items": {"type": "string"}},
      "at": {"type": "object", "properties": {"s": {"type": "number"}}, "required": ["s"]},
      "odd": {"type": "string"}, "flag": {"type": "boolean"}}})"));
  // A required name that is no property cannot be carried.
  EXPECT_FALSE(LocalModel::parameters(nlohmann::json::parse(R"({"type": "object", "required": ["x"]})")));
}

}  // namespace

namespace {

// Keeps what it is told and puts a write callback of its own in front of the Producer's, as the
// debug console does.
class Watching : public TransferCapture {
 public:
  void attach(CURL* handle, const Request& request, const Callbacks& callbacks) override {
    std::lock_guard guard(mutex);
    urls.push_back(request.url);
    methods.push_back(request.method);
    passOn = callbacks;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Watching::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
  }
  void finished(CURL* handle, CURLcode result) override {
    std::lock_guard guard(mutex);
    results.push_back(result);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, passOn.write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, passOn.writeData);
  }
  static std::size_t write(char* bytes, std::size_t size, std::size_t count, void* self) {
    auto* watching = static_cast<Watching*>(self);
    watching->seenBytes += size * count;
    return watching->passOn.write(bytes, size, count, watching->passOn.writeData);
  }
  std::mutex mutex;
  std::vector<std::string> urls;
  std::vector<std::string> methods;
  std::vector<CURLcode> results;
  Callbacks passOn;
  std::size_t seenBytes = 0;
};

}  // namespace

TEST_F(LocalModelServer, AnInstalledCaptureSeesEachTransferAndChangesNothing) {
  auto watching = std::make_shared<Watching>();
  TransferCapture::install(watching);
  EXPECT_EQ(ask(QStringLiteral("/v1")), A::ready);
  EXPECT_EQ(ask(QStringLiteral("/loading/v1")), A::preparing);
  TransferCapture::install(nullptr);
  EXPECT_EQ(ask(QStringLiteral("/v1")), A::ready);
  std::lock_guard guard(watching->mutex);
  ASSERT_EQ(watching->urls.size(), 2u);
  EXPECT_EQ(watching->urls[0], "http://127.0.0.1:" + std::to_string(port) + "/v1/models");
  EXPECT_EQ(watching->methods[0], "GET");
  EXPECT_EQ(watching->results, (std::vector<CURLcode>{CURLE_OK, CURLE_OK}));
  EXPECT_GT(watching->seenBytes, 0u);
}
