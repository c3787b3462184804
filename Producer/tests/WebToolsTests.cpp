// The web tools: page reading, address rules, and requests to a local https server with its own
// authority.
#include "Producer/WebTools.hpp"
#include "ProducerTestSupport.hpp"

#include <QProcess>
#include <gtest/gtest.h>

using namespace Producer;
using namespace Producer::test;

namespace {

// The schemas are compared as text, not as parsed JSON, so compact spacing and alphabetical key
// order are part of what is checked; a reordered key fails here even if its meaning is the same.
TEST(WebToolsSpecs, DescribeBothTools) {
  QList<ProducerTool> specs = WebTools::specs();
  // Stops the test here when the count differs, because the indexing below needs both entries.
  ASSERT_EQ(specs.size(), 2);
  EXPECT_EQ(specs[0].name, "web_search");
  EXPECT_EQ(
      specs[0].schema,
      R"({"properties":{"query":{"description":"Search query.","type":"string"}},"required":["query"],"type":"object"})");
  EXPECT_EQ(specs[1].name, "web_fetch");
  EXPECT_EQ(
      specs[1].schema,
      R"({"properties":{"url":{"description":"An https:// web address.","type":"string"}},"required":["url"],"type":"object"})");
}

TEST(WebToolsText, StripsDecodesAndResolves) {
  // The ampersand entity is undone ahead of the others, so "&amp;lt;" passes through "&lt;" and
  // ends as "<". An entity outside the known set, such as "&copy;", stays as written.
  EXPECT_EQ(WebTools::decodeEntities("&amp;lt; &amp;nbsp;x &quot;&#39;&apos;&gt; &copy;"), "<  x \"''> &copy;");
  // Script and style go together with their contents, whatever the case of the tag. The newline
  // and the tags between words shrink to one space, and none is left at either end.
  EXPECT_EQ(WebTools::stripHTML("<SCRIPT type=x>a<b>c</b></script><p>Hello\n<i>world</i></p><style>s</style>&amp;"),
            "Hello world &");
  // The target is the percent-decoded uddg parameter; the parameters after it are dropped.
  EXPECT_EQ(WebTools::resolveRedirect("//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.example%2Fx%3Fy%3D1&rut=z"),
            "https://a.example/x?y=1");
  // With an empty uddg there is no target, so the link itself comes back, given the https scheme
  // it lacked.
  EXPECT_EQ(WebTools::resolveRedirect("//duckduckgo.com/l/?uddg=&rut=z"), "https://duckduckgo.com/l/?uddg=&rut=z");
  EXPECT_EQ(WebTools::resolveRedirect("https://b.example/"), "https://b.example/");
}

struct AddressCase {
  const char* url;
  bool allowed;
};

TEST(WebToolsAddresses, AllowOnlyPublicHttpsAddresses) {
  const AddressCase cases[] = {
      {"https://example.org/a", true},     {"HTTPS://EXAMPLE.ORG/", true},    {"http://example.org/", false},
      {"https://localhost/", false},       {"https://printer.local/", false}, {"https://db.internal/", false},
      {"https://10.0.0.5/", false},        {"https://172.16.0.1/", false},    {"https://172.31.255.255/", false},
      {"https://172.15.0.1/", true},       {"https://172.32.0.1/", true},     {"https://192.168.1.1/", false},
      {"https://169.254.169.254/", false}, {"https://127.0.0.1/", false},     {"https://[::1]/", false},
      {"https://fdroid.example/", false},  {"https://fc.example/", false},    {"ftp://example.org/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WebTools::isAllowedPublicURL(QUrl(c.url)), c.allowed) << c.url;

  for (const char* inward : {"127.0.0.1",
                             "10.1.2.3",
                             "172.20.0.1",
                             "192.168.0.9",
                             "169.254.1.1",
                             "100.64.0.1",
                             "100.127.255.255",
                             "0.0.0.0",
                             "224.0.0.1",
                             "255.255.255.255",
                             "::",
                             "::1",
                             "fe80::1",
                             "fc00::1",
                             "fd12::1",
                             "::ffff:127.0.0.1",
                             "::ffff:8.8.8.8",
                             "::127.0.0.1",
                             "64:ff9b::a00:1",
                             "2002:c0a8:101::1",
                             "ff02::1"})
    EXPECT_FALSE(WebTools::isPublicAddress(QHostAddress(QString::fromLatin1(inward)))) << inward;
  for (const char* outward :
       {"8.8.8.8", "100.63.255.255", "100.128.0.1", "172.15.0.1", "2606:4700::1111", "64:ff9b::808:808"})
    EXPECT_TRUE(WebTools::isPublicAddress(QHostAddress(QString::fromLatin1(outward)))) << outward;
  // Numeric forms of a name resolve to what they stand for.
  auto loopback = WebTools::systemResolve("2130706433");
  // front() on an empty vector is undefined, so a failed lookup must end the test here.
  ASSERT_FALSE(loopback.empty());
  EXPECT_EQ(loopback.front(), QHostAddress("127.0.0.1"));
  // 0x7f is 127, and the last part fills the remaining three bytes, giving 127.0.0.1.
  EXPECT_EQ(WebTools::systemResolve("0x7f.1").front(), QHostAddress("127.0.0.1"));
}

TEST(WebToolsCalls, RefuseBadArgumentsAndInwardAddressesWithoutConnecting) {
  WebTools tools;  // the system's resolver and the public-address rule
  auto call = [&](const char* name, const char* arguments) { return await(tools.call(name, arguments)); };
  EXPECT_EQ(call("web_search", R"({"query":"   "})"), ProducerToolResult("query is required.", true));
  // Valid JSON that is not an object is answered like a missing query.
  EXPECT_EQ(call("web_search", "[1]"), ProducerToolResult("query is required.", true));
  EXPECT_EQ(call("web_fetch", R"({"url":"http://example.org/"})"),
            ProducerToolResult("url must be a public https:// address.", true));
  EXPECT_EQ(call("web_fetch", R"({"url":""})"), ProducerToolResult("url must be a public https:// address.", true));
  EXPECT_EQ(call("web_other", "{}"), ProducerToolResult("Unknown web tool web_other.", true));
  // These spellings may be refused from the URL's text or only once the host is resolved, so
  // either message is accepted below.
  for (const char* url : {"https://2130706433/", "https://0x7f.1/", "https://[::ffff:127.0.0.1]/", "https://0.0.0.0/",
                          "https://100.64.0.1/", "https://[fe80::1]/", "https://localhost./"}) {
    ProducerToolResult result = await(tools.call("web_fetch", QByteArray(R"({"url":")") + url + "\"}"));
    EXPECT_TRUE(result.failed) << url;
    EXPECT_TRUE(result.text.startsWith("url must be") || result.text.startsWith("Could not read page: ")) << url;
  }
}

class WebServer : public ::testing::Test {
 protected:
  static inline QTemporaryDir* dir = nullptr;
  static inline QProcess* server = nullptr;
  // Stays 0 unless the server reported its port, and 0 makes each test of the fixture skip.
  static inline int port = 0;

  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    server = new QProcess;
    server->start("python3", {fakes() + "/web_server.py", dir->path()});
    // The first line the server prints is its port; text that is not a number reads as 0, the same
    // as no start.
    if (server->waitForReadyRead(30000)) port = server->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    server->kill();
    // The process has to be gone before its QProcess is deleted and before the temporary directory
    // it was given is removed.
    server->waitForFinished();
    delete server;
    delete dir;
  }

  // news.example and search.example stand for public servers on 127.0.0.1; inward.example and
  // both.example point (also) somewhere the rule refuses.
  WebTools tools() {
    WebTools::Settings settings;
    settings.searchHost = QString("search.example:%1").arg(port);
    settings.trustFile = dir->filePath("ca.pem");
    // Replaces the system's lookup, so the example names need no DNS; an unlisted host gets an
    // empty list.
    settings.resolve = [](const QString& host) -> std::vector<QHostAddress> {
      if (host == "news.example" || host == "search.example") return {QHostAddress("127.0.0.1")};
      if (host == "inward.example") return {QHostAddress("127.0.0.2")};
      if (host == "both.example") return {QHostAddress("127.0.0.1"), QHostAddress("10.0.0.1")};
      return {};
    };
    settings.reachable = [](const QHostAddress& a) { return a == QHostAddress("127.0.0.1"); };
    return WebTools(settings);
  }
  ProducerToolResult fetch(const QString& where) {
    // The text goes into the JSON unescaped, so it must hold no quotes or backslashes.
    return await(tools().call("web_fetch", QString(R"({"url":"https://%1"})").arg(where).toUtf8()));
  }
  QString news(const char* path) { return QString("news.example:%1%2").arg(port).arg(path); }

  void SetUp() override {
    if (!port) GTEST_SKIP() << "the local https server did not start (python3 or openssl missing?)";
  }
};

TEST_F(WebServer, SearchListsTheFirstEightResults) {
  // The ampersand and outer spaces in the query must survive being put into a request address.
  ProducerToolResult result = await(tools().call("web_search", R"({"query":" fish & chips "})"));
  ASSERT_FALSE(result.failed) << result.text.toStdString();
  QStringList entries = result.text.split("\n\n");
  ASSERT_EQ(entries.size(), 8);
  EXPECT_EQ(entries[0], "1. Result 1 & more\n   https://example.org/1?a=1&b=2\n   Snippet <1> done");
  // The third result has no title and is skipped; its snippet is not moved to the next one.
  EXPECT_EQ(entries[2], "3. Result 4 & more\n   https://example.org/4?x=1&y=2\n   Snippet <4> done");
  // With the third result skipped, entry 8 is result 9: the limit counts listed results, not those
  // read.
  EXPECT_TRUE(entries[7].startsWith("8. Result 9 & more"));
}

TEST_F(WebServer, FetchReadsThePlainTextOfAPage) {
  EXPECT_EQ(fetch(news("/page")), ProducerToolResult("Episode 12 Fish & chips"));
  EXPECT_EQ(fetch(news("/to-page")), ProducerToolResult("Episode 12 Fish & chips"));
  EXPECT_EQ(fetch(news("/agent")), ProducerToolResult("Mozilla/5.0 (X11; Linux x86_64) Corvane/1.0"));
  // A page without text is a plain answer, not a failure, unlike the 404 below.
  EXPECT_EQ(fetch(news("/empty")), ProducerToolResult("Page had no readable text."));
  EXPECT_EQ(fetch(news("/missing")), ProducerToolResult("Page returned HTTP 404.", true));
  // Cut at 256 KiB inside a character: cut back to the whole ones, then to 12,000 characters.
  EXPECT_EQ(fetch(news("/big")), ProducerToolResult(QString(12000, u'a')));
  // U+00FC takes two bytes in UTF-8, so 12,000 of them are 24,000 bytes: the final limit counts
  // characters.
  EXPECT_EQ(fetch(news("/long")), ProducerToolResult(QString(12000, QChar(0xFC))));
}

TEST_F(WebServer, FetchRefusesAddressesThatAreNotPublic) {
  // The first two start at a host the fixture accepts, so the refusal has to come after that host
  // is let through. nowhere.example resolves to nothing.
  for (const QString& where : {news("/to-private"), news("/to-inward"), QString("inward.example:%1/page").arg(port),
                               QString("both.example:%1/page").arg(port), QString("nowhere.example:%1/").arg(port)}) {
    ProducerToolResult result = fetch(where);
    EXPECT_TRUE(result.failed) << where.toStdString();
    EXPECT_TRUE(result.text.startsWith("Could not read page: ")) << result.text.toStdString();
  }
}

TEST_F(WebServer, AServerOutsideTheTrustIsRefused) {
  // No trustFile is set, while the resolver and address rule let everything through to the local
  // server, so the certificate is what remains to refuse a page the fixture's tools can read.
  WebTools::Settings settings;
  settings.resolve = [](const QString&) { return std::vector<QHostAddress>{QHostAddress("127.0.0.1")}; };
  settings.reachable = [](const QHostAddress&) { return true; };
  ProducerToolResult result = await(
      WebTools(settings).call("web_fetch", QString(R"({"url":"https://news.example:%1/page"})").arg(port).toUtf8()));
  EXPECT_TRUE(result.failed);
  EXPECT_TRUE(result.text.startsWith("Could not read page: ")) << result.text.toStdString();
}

}  // namespace
