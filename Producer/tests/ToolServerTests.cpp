// The loopback MCP tool server: its replies, its HTTP handling, and a real MCP client.
#include "Producer/HTTPRequestHead.hpp"
#include "Producer/MCP.hpp"
#include "Producer/ToolServer.hpp"
#include "ProducerTestSupport.hpp"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace Producer;
using namespace Producer::test;
using Json = nlohmann::json;

namespace {

// "echo" repeats its arguments; "picture" answers with an image; "broken" has a schema that is
// not an object; every call is written down.
struct Tools {
  // Shared, because `tools()` is const and its result may outlive this object: calls made through
  // any ProducerTools built here land in the same list.
  std::shared_ptr<QList<QByteArray>> calls = std::make_shared<QList<QByteArray>>();
  ProducerTools tools() const {
    // A local copy of the pointer, so that the handler below holds the list itself and not `this`,
    // which may be a temporary such as `Tools{}`.
    auto calls = this->calls;
    return ProducerTools(
        []() -> QCoro::Task<QList<ProducerTool>> {
          // Tests address these by position: echo is 0, picture 1, broken 2.
          co_return QList<ProducerTool>{
              ProducerTool("echo", "Repeats.", Json{{"text", {{"type", "string"}}}}, {"text"}),
              ProducerTool("picture", "Draws.", Json::object(), {}), ProducerTool("broken", "Odd.", QByteArray("[1]"))};
        },
        [calls](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
          *calls << name.toUtf8() + " " + arguments;
          // The bytes FF D8 FF open a JPEG, which is why the tests expect "image/jpeg". With the
          // four letters after them they encode to "/9j/anBlZw==" in base64.
          if (name == "picture") co_return ProducerToolResult("A cover.", false, QByteArray("\xFF\xD8\xFFjpeg"));
          // Handing the arguments back untouched lets a test see exactly what reached the tool.
          if (name == "echo") co_return ProducerToolResult(QString::fromUtf8(arguments));
          co_return ProducerToolResult("No tool named " + name + ".", true);
        });
  }
};

// Asks the protocol layer directly, without server or socket. No answer becomes a null Json, which
// is what a case with `nullptr` expects. Comparing parsed values keeps member order and spacing
// out of these tests.
Json reply(const QByteArray& body, const Tools& tools) {
  auto answer = QCoro::waitFor(MCP::reply(body, tools.tools()));
  return answer ? Json::parse(answer->toStdString()) : Json();
}

struct ReplyCase {
  const char* what;
  QByteArray body;
  Json expected;  // null: no reply
};

TEST(MCPReply, AnswersTheFourMethodsAndTheStandardErrors) {
  Tools tools;
  // The id is null because no id can be taken from a body that is not a single request object; a
  // batch gets the same answer as broken text.
  Json parseError{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "Parse error"}}}};
  // The cases walk along the borders. An absent or null id means no reply, while id 0 is a real id
  // and is answered. Without a protocol version the reply names "2025-06-18", and the older
  // "2024-11-05" is repeated back. Null arguments count as an empty object, but a list is refused
  // with -32602. A tool that fails is still a result with "isError" true, not a protocol error.
  const ReplyCase cases[] = {
      {"not json", "{oops", parseError},
      {"a batch", R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", parseError},
      {"notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", nullptr},
      {"null id", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", nullptr},
      {"id 0, no jsonrpc member",
       R"({"id":0,"method":"ping"})",
       {{"jsonrpc", "2.0"}, {"id", 0}, {"result", Json::object()}}},
      {"initialize without params",
       R"({"id":"a","method":"initialize"})",
       {{"jsonrpc", "2.0"},
        {"id", "a"},
        {"result",
         {{"protocolVersion", "2025-06-18"},
          {"capabilities", {{"tools", Json::object()}}},
          {"serverInfo", {{"name", "studio"}, {"version", "1"}}}}}}},
      {"initialize with an older version",
       R"({"id":2,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
       {{"jsonrpc", "2.0"},
        {"id", 2},
        {"result",
         {{"protocolVersion", "2024-11-05"},
          {"capabilities", {{"tools", Json::object()}}},
          {"serverInfo", {{"name", "studio"}, {"version", "1"}}}}}}},
      {"unknown method",
       R"({"id":3,"method":"resources/list"})",
       {{"jsonrpc", "2.0"}, {"id", 3}, {"error", {{"code", -32601}, {"message", "Method not found: resources/list"}}}}},
      {"no method",
       R"({"id":3})",
       {{"jsonrpc", "2.0"}, {"id", 3}, {"error", {{"code", -32601}, {"message", "Method not found: "}}}}},
      {"call without a name",
       R"({"id":4,"method":"tools/call","params":{"arguments":{}}})",
       {{"jsonrpc", "2.0"}, {"id", 4}, {"error", {{"code", -32602}, {"message", "Tool name missing"}}}}},
      {"arguments a list",
       R"({"id":5,"method":"tools/call","params":{"name":"echo","arguments":[]}})",
       {{"jsonrpc", "2.0"}, {"id", 5}, {"error", {{"code", -32602}, {"message", "Tool arguments must be an object"}}}}},
      {"arguments null",
       R"({"id":6,"method":"tools/call","params":{"name":"echo","arguments":null}})",
       {{"jsonrpc", "2.0"},
        {"id", 6},
        {"result", {{"content", {{{"type", "text"}, {"text", "{}"}}}}, {"isError", false}}}}},
      {"a failing tool",
       R"({"id":7,"method":"tools/call","params":{"name":"nope"}})",
       {{"jsonrpc", "2.0"},
        {"id", 7},
        {"result", {{"content", {{{"type", "text"}, {"text", "No tool named nope."}}}}, {"isError", true}}}}},
      {"an image",
       R"({"id":8,"method":"tools/call","params":{"name":"picture","arguments":{}}})",
       {{"jsonrpc", "2.0"},
        {"id", 8},
        {"result",
         {{"content",
           {{{"type", "text"}, {"text", "A cover."}},
            {{"type", "image"}, {"data", "/9j/anBlZw=="}, {"mimeType", "image/jpeg"}}}},
          {"isError", false}}}}},
  };
  // All cases share one `tools`, so the list of calls checked below grows in the order of the
  // table.
  for (const auto& c : cases) EXPECT_EQ(reply(c.body, tools), c.expected) << c.what;
  // Calls that the protocol refused never reach the tools.
  EXPECT_EQ(*tools.calls, (QList<QByteArray>{"echo {}", "nope {}", "picture {}"}));
}

TEST(MCPReply, ListsToolsWithTheirSchemas) {
  Json listed = reply(R"({"id":1,"method":"tools/list"})", Tools{});
  Json tools = listed["result"]["tools"];
  // Stops the test here if the count is wrong, since the lines below index up to 2.
  ASSERT_EQ(tools.size(), 3u);
  // The tool was given bare properties and a list of required names; the listing wraps both in a
  // schema of type "object".
  EXPECT_EQ(tools[0],
            (Json{{"name", "echo"},
                  {"description", "Repeats."},
                  {"inputSchema",
                   {{"type", "object"}, {"properties", {{"text", {{"type", "string"}}}}}, {"required", {"text"}}}}}));
  // The list "[1]" is no usable schema, so the tool is still listed but with an empty object
  // schema in its place.
  EXPECT_EQ(tools[2]["inputSchema"], (Json{{"type", "object"}, {"properties", Json::object()}}));
}

TEST(HTTPRequestHeadParse, ReadsMethodPathFieldsAndLength) {
  // One head with several oddities: a field name in mixed case, blanks and a tab around the value,
  // a line without a colon, and a field given twice.
  auto head = HTTPRequestHead::parse(
      "POST /mcp/x?y=1 HTTP/1.1\r\nContent-LENGTH:  12\t\r\nno colon here\r\nX: 1\r\nx: 2\r\n\r\nbody");
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->method, "POST");
  EXPECT_EQ(head->path, "/mcp/x?y=1");
  // Names match without regard to case, and the later of two equal fields wins: "X: 1" gives way
  // to "x: 2".
  EXPECT_EQ(head->field("x"), "2");
  EXPECT_EQ(head->contentLength(), 12);
  // The body starts right after the blank line, so the offset equals the size of the text without
  // "body".
  EXPECT_EQ(
      head->bodyStart,
      QByteArray("POST /mcp/x?y=1 HTTP/1.1\r\nContent-LENGTH:  12\t\r\nno colon here\r\nX: 1\r\nx: 2\r\n\r\n").size());
  // Without the blank line the head is not complete yet, so there is nothing to return; a request
  // line without a path is refused too.
  EXPECT_FALSE(HTTPRequestHead::parse("POST /x HTTP/1.1\r\n").has_value());
  EXPECT_FALSE(HTTPRequestHead::parse("POST\r\n\r\n").has_value());

  // Dereferences the parsed head unchecked: a bad length must not make the head itself fail, only
  // `contentLength()`.
  auto length = [](const char* value) {
    return HTTPRequestHead::parse(QByteArray("POST / HTTP/1.1\r\nContent-Length: ") + value + "\r\n\r\n")
        ->contentLength();
  };
  // Only plain digits count, so signs and inner blanks give no value, though number parsers often
  // accept "+5".
  EXPECT_EQ(length("+5"), std::nullopt);
  EXPECT_EQ(length("1 2"), std::nullopt);
  EXPECT_EQ(length("-1"), std::nullopt);
  // A field that is present but empty has no valid length, unlike a missing field, which means 0
  // in the last check.
  EXPECT_EQ(length(""), std::nullopt);
  // Twenty nines exceed even an unsigned 64-bit number; the overflow must yield no value, not a
  // wrapped one.
  EXPECT_EQ(length("99999999999999999999"), std::nullopt);
  EXPECT_EQ(length(" 7 "), 7);
  EXPECT_EQ(HTTPRequestHead::parse("GET / HTTP/1.1\r\n\r\n")->contentLength(), 0);
}

// gtest builds a new fixture for each test, so every test has its own server, token, port and
// path, and closing a path or changing a limit does not carry over.
class ToolServerTest : public ::testing::Test {
 protected:
  ToolServer server;
  Tools tools;
  quint16 port = 0;
  QString path;

  void SetUp() override {
    auto started = server.start();
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
    // port 0.
    ASSERT_TRUE(started.has_value()) << started.error().toStdString();
    port = *started;
    path = server.open(tools.tools());
  }

  // Sends the chunks with a pause between them and returns everything the server sent before it
  // closed the connection.
  QByteArray exchange(const QList<QByteArray>& chunks, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(eventually([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    QByteArray received;
    // Collects data while the waits below turn the event loop.
    QObject::connect(&socket, &QIODevice::readyRead, [&] { received += socket.readAll(); });
    for (const QByteArray& chunk : chunks) {
      socket.write(chunk);
      // The pause lets each chunk travel on its own, so the server meets a request in pieces and
      // not as one block.
      QTest::qWait(30);
    }
    // The server's closing marks the end of the reply. The result is ignored on purpose: when time
    // runs out, the caller gets what has arrived and its own comparison fails.
    eventually([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, limit);
    received += socket.readAll();
    return received;
  }

  // `authorization` is the whole field value including the scheme, so tests can send wrong ones;
  // the length is always that of `body`.
  QByteArray post(const QByteArray& body, const QByteArray& authorization, const QString& target) {
    return exchange({"POST " + target.toUtf8() + " HTTP/1.1\r\nAuthorization: " + authorization +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body});
  }
  QByteArray bearer() const { return "Bearer " + server.token().toLatin1(); }
};

// The exact bytes of a reply without a body. Tests compare the whole text, so a changed order or
// an extra field in the server's head shows up as a failure.
QByteArray status(int code, const char* phrase) {
  return "HTTP/1.1 " + QByteArray::number(code) + " " + phrase + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

TEST_F(ToolServerTest, ChecksTheTokenMethodAndPath) {
  EXPECT_EQ(server.token().size(), 64);
  EXPECT_TRUE(QRegularExpression("^/mcp/[0-9a-f]{16}$").match(path).hasMatch());
  QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  // As long as the real token, so only its content can get it refused; "Bearer abc" below covers
  // the wrong length.
  QByteArray wrongSameLength = "Bearer " + QByteArray(64, 'a');
  QByteArray okReply = R"({"jsonrpc":"2.0","id":1,"result":{}})";
  EXPECT_EQ(post(ping, bearer(), path), "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(okReply.size()) +
                                            "\r\nConnection: close\r\nContent-Type: application/json\r\n\r\n" +
                                            okReply);
  EXPECT_EQ(post(ping, wrongSameLength, path), status(401, "Unauthorized"));
  EXPECT_EQ(post(ping, "Bearer abc", path), status(401, "Unauthorized"));
  // The scheme is compared by case: "bearer" with the right token is refused.
  EXPECT_EQ(post(ping, "bearer " + server.token().toLatin1(), path), status(401, "Unauthorized"));
  EXPECT_EQ(exchange({"POST " + path.toUtf8() + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}),
            status(401, "Unauthorized"));
  // Has the form of a real path but was never opened. The token is right, so the answer is 404 and
  // not 401.
  EXPECT_EQ(post(ping, bearer(), "/mcp/0000000000000000"), status(404, "Not Found"));
  EXPECT_EQ(exchange({"GET " + path.toUtf8() + " HTTP/1.1\r\nAuthorization: " + bearer() + "\r\n\r\n"}),
            status(405, "Method Not Allowed"));
  // DELETE is answered with 200 on any path, even one that was never opened, but the next check
  // shows that it still needs the token. The lower-case field name is accepted here.
  EXPECT_EQ(exchange({"DELETE /anything HTTP/1.1\r\nauthorization: " + bearer() + "\r\n\r\n"}), status(200, "OK"));
  EXPECT_EQ(exchange({"DELETE /anything HTTP/1.1\r\n\r\n"}), status(401, "Unauthorized"));
  // A notification gets 202 without a body.
  EXPECT_EQ(post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", bearer(), path), status(202, "Accepted"));
  // A null id counts as a notification, in line with the null reply in the MCPReply cases.
  EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":null,"method":"ping"})", bearer(), path), status(202, "Accepted"));
  // Once closed, the path is gone.
  server.close(path);
  // The very request that got 200 at the start of this test.
  EXPECT_EQ(post(ping, bearer(), path), status(404, "Not Found"));
}

TEST_F(ToolServerTest, ReadsRequestsAsTheyArriveAndRefusesBadLengths) {
  QByteArray call =
      R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"echo","arguments":{"text":"hi"}}})";
  // Ends after the length line and lacks the blank line, which the second chunk below supplies.
  QByteArray head = "POST " + path.toUtf8() + " HTTP/1.1\r\nAuthorization: " + bearer() +
                    "\r\nContent-Length: " + QByteArray::number(call.size()) + "\r\n";
  // The first chunk stops after "POST /mcp/", in the middle of the path. The second completes the
  // head and brings 20 bytes of the body; the third brings the rest plus bytes beyond the declared
  // length, which must not become part of the JSON.
  QByteArray answer = exchange({head.left(10), head.mid(10) + "\r\n" + call.left(20), call.mid(20) + "trailing bytes"});
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(answer.endsWith(
      R"({"jsonrpc":"2.0","id":9,"result":{"content":[{"type":"text","text":"{\"text\":\"hi\"}"}],"isError":false}})"));

  QByteArray prefix = "POST " + path.toUtf8() + " HTTP/1.1\r\nAuthorization: " + bearer() + "\r\n";
  // No length: an empty body, which is a parse error.
  EXPECT_TRUE(exchange({prefix + "\r\n"})
                  .endsWith(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"));
  // A body that is valid JSON but a list gets the parse error as well.
  EXPECT_TRUE(exchange({prefix + "Content-Length: 2\r\n\r\n[]"}).contains(R"("code":-32700)"));
  // "+2" and "1 2" are not plain digits; 1048577 is a proper number but one above 1024 * 1024. All
  // three are refused on the length alone, although a two-byte body follows.
  for (const char* bad : {"+2", "1 2", "1048577"})
    EXPECT_EQ(exchange({prefix + "Content-Length: " + bad + "\r\n\r\n{}"}), status(400, "Bad Request")) << bad;
  // The declared 1048576 passes the length check that stops 1048577. What arrives is larger than
  // `maxRequest`, so the refusal is 413 and not 400.
  QByteArray big(ToolServer::maxRequest + 10, 'x');
  EXPECT_EQ(exchange({prefix + "Content-Length: 1048576\r\n\r\n" + big}), status(413, "Payload Too Large"));
}

TEST_F(ToolServerTest, DropsAConnectionThatSendsNothing) {
  // Set before connecting, and short enough for the drop to come well within the five seconds
  // waited below.
  server.setArrivalLimit(std::chrono::milliseconds(300));
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(eventually([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  // The blank line never comes, so the request stays incomplete and only the time limit can end
  // the connection.
  socket.write("POST " + path.toUtf8() + " HTTP/1.1\r\n");
  EXPECT_TRUE(eventually([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, std::chrono::seconds(5)));
  // The connection is dropped without any reply, not even an error status.
  EXPECT_TRUE(socket.readAll().isEmpty());
}

TEST_F(ToolServerTest, ServesABoundedNumberOfConnectionsAtOnce) {
  // Held by pointer because a QTcpSocket can be neither copied nor moved.
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < ToolServer::maxConnections; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, port);
  }
  ASSERT_TRUE(eventually([&] {
    return std::all_of(idle.begin(), idle.end(), [](auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  }));
  // A client counts as connected once the system has completed the handshake, possibly before the
  // server has taken the connection; the pause gives it time to fill all its slots.
  QTest::qWait(100);
  // One more is closed at once, unanswered; a slot freed is served again.
  EXPECT_TRUE(
      exchange({"DELETE / HTTP/1.1\r\nAuthorization: " + bearer() + "\r\n\r\n"}, std::chrono::seconds(2)).isEmpty());
  // Closes the connection at once, without waiting for pending data. The pause that follows lets
  // the server notice and free the slot before the next request.
  idle.front()->abort();
  idle.erase(idle.begin());
  QTest::qWait(100);
  // The same request that went unanswered above now gets its 200, so the bound counts open
  // connections and not connections ever made.
  EXPECT_EQ(exchange({"DELETE / HTTP/1.1\r\nAuthorization: " + bearer() + "\r\n\r\n"}), status(200, "OK"));
}

TEST_F(ToolServerTest, ARealMCPClientInitialisesListsAndCalls) {
  QString node = QStandardPaths::findExecutable("node"), npm = QStandardPaths::findExecutable("npm");
  if (node.isEmpty() || npm.isEmpty()) GTEST_SKIP() << "node or npm is not installed";
  // The client's packages go into a scratch folder of the build, never into the sources.
  QString scratch = QStringLiteral(PRODUCER_SCRATCH "/mcp-client");
  QDir().mkpath(scratch);
  for (const char* name : {"package.json", "package-lock.json", "client.mjs"}) {
    // QFile::copy does not overwrite, so without the removal an edited client or lock file would
    // never reach the scratch folder.
    QFile::remove(scratch + "/" + name);
    QFile::copy(QStringLiteral(PRODUCER_TEST_DATA "/mcp-client/") + name, scratch + "/" + name);
  }
  // The installed packages stay between runs, so only the first run needs the network.
  if (!QFile::exists(scratch + "/node_modules/@modelcontextprotocol/sdk")) {
    QProcess install;
    install.setWorkingDirectory(scratch);
    install.start(npm, {"ci", "--no-audit", "--no-fund", "--silent"});
    // Waits up to five minutes. Blocking is fine here, as npm asks nothing of the server under
    // test. The outcome is judged by whether the package folder exists, and a failed install skips
    // the test.
    install.waitForFinished(300000);
    if (!QFile::exists(scratch + "/node_modules/@modelcontextprotocol/sdk"))
      GTEST_SKIP() << "@modelcontextprotocol/sdk could not be installed (npm registry unreachable?)";
  }
  QProcess client;
  client.setWorkingDirectory(scratch);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // `path` already begins with a slash, so it follows the port directly.
  environment.insert("MCP_URL", QString("http://127.0.0.1:%1%2").arg(port).arg(path));
  environment.insert("MCP_TOKEN", server.token());
  client.setProcessEnvironment(environment);
  client.start(node, {"client.mjs"});
  // Waits by turning the event loop, because the server that the client talks to lives in this
  // process; `waitForFinished` would block that loop while the client waits for its replies.
  ASSERT_TRUE(eventually([&] { return client.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
  QByteArray out = client.readAllStandardOutput();
  // Checked before parsing, so that a failed client shows its output and errors instead of a JSON
  // exception.
  ASSERT_EQ(client.exitCode(), 0) << out.toStdString() << client.readAllStandardError().toStdString();
  Json seen = Json::parse(out.toStdString());
  EXPECT_EQ(seen["server"], (Json{{"name", "studio"}, {"version", "1"}}));
  EXPECT_EQ(seen["tools"][0]["name"], "echo");
  // Index 2 is "broken": a real client receives the replacement schema, too.
  EXPECT_EQ(seen["tools"][2]["schema"], (Json{{"type", "object"}, {"properties", Json::object()}}));
  // The text is the client's own arguments, carried through HTTP, the protocol and the tool and
  // back again.
  EXPECT_EQ(seen["echoed"]["content"], (Json{{{"type", "text"}, {"text", R"({"text":"hello"})"}}}));
  EXPECT_EQ(seen["picture"]["content"][0], (Json{{"type", "text"}, {"text", "A cover."}}));
  EXPECT_EQ(seen["picture"]["content"][1],
            (Json{{"type", "image"}, {"data", "/9j/anBlZw=="}, {"mimeType", "image/jpeg"}}));
}

}  // namespace
