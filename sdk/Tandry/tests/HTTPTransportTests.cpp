/*
 * Runs the HTTP transport against a local TLS backend that plays back scripted answers, then
 * checks both the reply the caller gets and the requests the backend saw. A test queues its
 * answers with backend.answer before it sends, and one answer is used up per request unless it is
 * marked sticky. The backend's request list keeps growing within a test, so counts such as 2, 4
 * and 5 are running totals. Some tests step around the script: one swaps in a fetch function, one
 * dials a closed port, and one talks to the session directly.
 */
#include "Tandry/Proof/ProofOfWork.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "support/BackendFixture.hpp"

#include <boost/asio/steady_timer.hpp>
#include <openssl/sha.h>
#include <strings.h>

#include <array>
#include <thread>

using namespace Tandry;
using nlohmann::json;
using Runtime::Task;
using Tandry::Testing::BackendFixture;
using Tandry::Testing::runTask;
using Tandry::Testing::TestBackend;

namespace {

using Answers = TandryCall::Answers;
// With 404 declared, a 404 answer comes back as a reply. Under declares200 the same status becomes
// an error.
const Answers declares404{{200, TandryAnswerKind::json}, {404, TandryAnswerKind::json}};
const Answers declares200{{200, TandryAnswerKind::json}};

// dump() yields text, so the result is a JSON string holding serialized JSON, not a nested object.
// The script's body field takes text, as in the plain "{}" answers.
json errorBody(const json& body) { return body.dump(); }

class HTTPTransportTest : public BackendFixture {};

// Keeps starts and ends in arrival order. Calls made one after another therefore share an index in
// both lists, which is what lets a test compare starts[0] with ends[0].
class RecordingSink final : public NetworkExchangeSink {
 public:
  // A fixed value that is easy to recognise: the test looks for 7 in starts[0].epoch to see that
  // the transport asked the sink for it.
  long long currentEpoch() override { return 7; }
  void started(const NetworkExchangeStart& start) override { starts.push_back(start); }
  void ended(const NetworkExchangeEnd& end) override { ends.push_back(end); }
  std::vector<NetworkExchangeStart> starts;
  std::vector<NetworkExchangeEnd> ends;
};

}  // namespace

TEST_F(HTTPTransportTest, AnswersAreClassifiedByTheContract) {
  struct Case {
    const char* name;
    json answer;
    Answers answers;
    int status;  // of the reply, or 0 for an error
    // Read only when status is 0. A server's error_description is taken as the message unchanged;
    // without one, the message is built from the operation and the status, as in "GetThing: 404
    // not found".
    std::string code, message;
    // Empty means the error must carry no value. A body value of -3 is passed over for the
    // header's "5", giving 5.0, while a header holding a date gives nothing.
    std::optional<double> retryAfter;
    // The body's id wins when the body also names an error, so "b-1" beats the header's "h-1".
    // Without an error member the header's id is used, whichever case the header name is written
    // in.
    std::optional<std::string> requestId;
  } cases[] = {
      {"declared 404", {{"status", 404}, {"body", "{\"a\":1}"}}, declares404, 404, "", "", {}, {}},
      {"undeclared 404 with a code",
       {{"status", 404},
        {"body",
         errorBody({{"error", "no_thing"}, {"error_description", "There is no such thing."}, {"request_id", "b-1"}})},
        {"headers", {{"X-Request-Id", "h-1"}}}},
       declares200,
       0,
       "no_thing",
       "There is no such thing.",
       {},
       "b-1"},
      {"undeclared 404 without a body",
       {{"status", 404}},
       declares200,
       0,
       "http_404",
       "GetThing: 404 not found",
       {},
       {}},
      {"undeclared 200",
       {{"status", 201}, {"body", "{}"}},
       declares200,
       0,
       "undeclared_answer",
       "GetThing: the server answered 201, which its contract does not declare; the request may have taken effect",
       {},
       {}},
      {"nothing declared",
       {{"status", 200}, {"body", "{}"}},
       Answers{},
       0,
       "undeclared_answer",
       "GetThing: the server answered 200, which its contract does not declare; the request may have taken effect",
       {},
       {}},
      {"retry-after falls back to the header",
       {{"status", 429},
        {"body", errorBody({{"error", "slow_down"}, {"retry_after", -3}})},
        {"headers", {{"Retry-After", "5"}}}},
       declares200,
       0,
       "slow_down",
       "GetThing: 429 too many requests",
       5.0,
       {}},
      {"no error member: the body's request id is not read",
       {{"status", 500},
        {"body", errorBody({{"request_id", "body-id"}})},
        {"headers", {{"x-request-id", "header-id"}}}},
       declares200,
       0,
       "http_500",
       "GetThing: 500 internal server error",
       {},
       "header-id"},
      {"a date in retry-after is not read",
       {{"status", 503}, {"headers", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}}},
       declares200,
       0,
       "http_503",
       "GetThing: 503 service unavailable",
       {},
       {}},
  };
  auto t = transport();
  for (const auto& c : cases) {
    // One answer per row, so a row that caused a second request would upset the total checked
    // after the loop.
    backend.answer(json::array({c.answer}));
    auto reply = send(*t, call(c.answers));
    if (c.status) {
      ASSERT_TRUE(reply) << c.name << ": " << reply.error().description();
      EXPECT_EQ(reply->status, c.status) << c.name;
      continue;
    }
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error().code, c.code) << c.name;
    EXPECT_EQ(reply.error().message, c.message) << c.name;
    EXPECT_EQ(reply.error().retryAfter, c.retryAfter) << c.name;
    EXPECT_EQ(reply.error().requestId, c.requestId) << c.name;
    EXPECT_EQ(reply.error().op, "GetThing");
  }
  // One request per row shows that this transport does not resend by itself, not even for the 429
  // that came with a usable Retry-After.
  EXPECT_EQ(backend.requests().size(), std::size(cases));
  EXPECT_EQ(TestBackend::header(backend.requests()[0], "apikey"), "pk");
}

TEST_F(HTTPTransportTest, ErrorBodiesAreReadToTheirFirst64KiB) {
  // The text is 22 + 100000 + 2 = 100024 bytes, so a cut at 65536 falls inside the padding. The
  // error member is complete by then, but the closing quote and brace are lost.
  std::string large = "{\"error\":\"big\",\"pad\":\"" + std::string(100000, 'x') + "\"}";
  backend.answer(json::array({{{"status", 500}, {"body", large}}}));
  auto t = transport();
  auto reply = send(*t, call(declares200));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, "http_500") << "the cut body is no JSON, so it names no code";
  // A body that does not parse is handed over as a plain string, which is why its size can be
  // measured here.
  ASSERT_TRUE(reply.error().body && reply.error().body->stringValue());
  EXPECT_EQ(reply.error().body->stringValue()->size(), 65536u);
}

TEST_F(HTTPTransportTest, RedirectsAreNeverFollowed) {
  // The "target" command gives the port of a second listener, and later reports how many
  // connections that listener has had.
  int targetPort = backend.command({{"cmd", "target"}})["port"];
  std::string location = "https://127.0.0.1:" + std::to_string(targetPort) + "/elsewhere";
  backend.answer(json::array({{{"status", 302}, {"headers", {{"Location", location}}}},
                              {{"status", 302}, {"headers", {{"Location", location}}}}}));
  auto t = transport();
  auto undeclared = send(*t, call(declares200));
  ASSERT_FALSE(undeclared);
  EXPECT_EQ(undeclared.error().code, "undeclared_redirect");
  EXPECT_EQ(undeclared.error().status, 302);
  EXPECT_EQ(undeclared.error().message,
            "GetThing: the server redirected (302); the request was not followed, its credentials stay here");
  // A declared redirect is a normal reply: the caller gets the 302 and its Location, and decides
  // what to do with it.
  auto declared = send(*t, call({{302, TandryAnswerKind::redirect}}));
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->headers.at("location"), location);
  // The error code alone would not prove that nothing was followed. The target's own count does,
  // and it covers both sends.
  EXPECT_EQ(backend.command({{"cmd", "target"}})["connections"], 0);
}

TEST_F(HTTPTransportTest, AFreshNonceIsTriedOnceWhenAProofIsSigned) {
  std::vector<std::optional<std::string>> nonces;
  // Notes the nonce it is given and numbers its proofs by call, so the DPoP header on a request
  // shows which call signed it. It writes to nonces by reference, so that vector must outlive the
  // transport's use of the function.
  HTTPTransport::Proof proof =
      [&](std::string, URL,
          std::optional<std::string> nonce) -> Task<std::expected<std::optional<std::string>, TandryError>> {
    nonces.push_back(nonce);
    co_return std::optional<std::string>("proof-" + std::to_string(nonces.size()));
  };
  // Carries both parts the retry works from: the error code that asks for a nonce, and the header
  // that supplies it.
  json refusal = {
      {"status", 401}, {"body", errorBody({{"error", "use_dpop_nonce"}})}, {"headers", {{"DPoP-Nonce", "n-1"}}}};
  auto t = transport(proof);
  backend.answer(json::array({refusal, {{"status", 200}, {"body", "{}"}}}));
  ASSERT_TRUE(send(*t, call(declares200)));
  // The first proof is signed without a nonce and the second with the one from the refusal. The
  // retry carries "proof-2", so a new proof was signed and the old one was not sent again.
  EXPECT_EQ(nonces, (std::vector<std::optional<std::string>>{std::nullopt, "n-1"}));
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(TestBackend::header(requests[1], "DPoP"), "proof-2");

  // Two refusals in a row use up the single retry, so the second one reaches the caller. The total
  // goes from 2 requests to 4, not 5.
  backend.answer(json::array({refusal, refusal}));
  auto twice = send(*t, call(declares200));
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().code, "use_dpop_nonce");
  EXPECT_EQ(backend.requests().size(), 4u);

  auto unsigned_ = transport();
  backend.answer(json::array({refusal}));
  EXPECT_EQ(send(*unsigned_, call(declares200)).error().code, "use_dpop_nonce");
  EXPECT_EQ(backend.requests().size(), 5u) << "without a proof function the first refusal is final";
}

TEST_F(HTTPTransportTest, OneProofOfWorkChallengeIsSolved) {
  json challenge = {{"status", 403},
                    {"body", errorBody({{"error", "pow_required"},
                                        {"challenge", {{"id", "ch-1"}, {"prefix", "tandry:"}, {"difficulty", 10}}}})}};
  auto solving = transport(nullptr, true);
  backend.answer(json::array({challenge, {{"status", 200}, {"body", "{}"}}}));
  ASSERT_TRUE(send(*solving, call(declares200)));
  // Index 0 is the request that was challenged; index 1 is the resend that carries the solution.
  auto second = backend.requests()[1];
  EXPECT_EQ(TestBackend::header(second, "X-PoW-Challenge-ID"), "ch-1");
  // The hash covers the prefix followed directly by the nonce. Difficulty 10 asks for ten leading
  // zero bits: a first byte of 0 and a second byte below 0x40.
  std::string input = "tandry:" + TestBackend::header(second, "X-PoW-Nonce");
  std::array<unsigned char, 32> digest;
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
  EXPECT_GE(ProofOfWork::leadingZeroBits(digest), 10);

  backend.answer(json::array({challenge, challenge}));
  auto again = send(*solving, call(declares200));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "pow_required") << "a second challenge is never solved";

  // Difficulty 30 is over the ceiling of 24, so the call ends with pow_unsolved in place of the
  // server's pow_required. The error still keeps the 403 status.
  json tooHard = {{"status", 403},
                  {"body", errorBody({{"error", "pow_required"},
                                      {"challenge", {{"id", "ch-2"}, {"prefix", "p"}, {"difficulty", 30}}}})}};
  backend.answer(json::array({tooHard}));
  auto unsolved = send(*solving, call(declares200));
  ASSERT_FALSE(unsolved);
  EXPECT_EQ(unsolved.error().code, "pow_unsolved");
  EXPECT_EQ(unsolved.error().status, 403);
  EXPECT_EQ(unsolved.error().message,
            "GetThing: pow: 403 pow_unsolved: proof-of-work: difficulty 30 is above auth's ceiling of 24");

  // With solving switched off, the challenge reaches the caller as an ordinary error under the
  // server's own code.
  auto plain = transport(nullptr, false);
  backend.answer(json::array({challenge}));
  EXPECT_EQ(send(*plain, call(declares200)).error().code, "pow_required");
}

TEST_F(HTTPTransportTest, KeptAliveConnectionsAreReusedAndExchangesRecorded) {
  auto t = transport();
  auto sink = std::make_shared<RecordingSink>();
  t->exchanges = sink;
  // Sticky lets this one scripted answer serve all three sends.
  backend.answer(json::array({{{"status", 200}, {"body", "{}"}, {"sticky", true}}}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(send(*t, call(declares200)));
  ASSERT_EQ(sink->ends.size(), 3u);
  EXPECT_EQ(sink->starts[0].id, sink->ends[0].id);
  EXPECT_EQ(sink->starts[0].epoch, 7);
  EXPECT_EQ(sink->starts[0].headers.at("apikey"), "pk");
  EXPECT_EQ(sink->ends[0].status, 200);
  ASSERT_TRUE(sink->ends[2].metrics);
  ASSERT_EQ(sink->ends[2].metrics->transactions.size(), 1u);
  // The first call had to open the connection, and by the third it is reused. The checks after the
  // loop rest on the same difference: a TLS handshake time on the first, no connect time on the
  // third.
  EXPECT_FALSE(sink->ends[0].metrics->transactions[0].isReusedConnection);
  EXPECT_TRUE(sink->ends[2].metrics->transactions[0].isReusedConnection);

  // What the metrics know of each call: timings, sizes, addresses, ports and TLS.
  for (const auto& end : sink->ends) {
    const auto& metrics = *end.metrics;
    const auto& done = metrics.transactions[0];
    EXPECT_EQ(done.statusCode, 200);
    EXPECT_EQ(done.method, "GET");
    EXPECT_EQ(done.networkProtocol, "http/1.1");
    EXPECT_TRUE(done.tlsVersion == "TLS 1.3" || done.tlsVersion == "TLS 1.2") << done.tlsVersion.value_or("none");
    ASSERT_TRUE(done.tlsCipherSuite);
    EXPECT_TRUE(done.tlsCipherSuite->starts_with("0x"));
    EXPECT_EQ(done.remoteAddress, "127.0.0.1");
    EXPECT_TRUE(done.remotePort && done.localPort && done.localAddress);
    // Only timings that a reused connection also has belong in this loop. Connect and handshake
    // times would be missing on later calls.
    EXPECT_TRUE(done.timing.fetchStart && done.timing.requestStart && done.timing.responseStart && done.timing.responseEnd);
    EXPECT_GT(done.transferSize.requestHeaderBytesSent, 0);
    EXPECT_GT(done.transferSize.responseHeaderBytesReceived, 0);
    // The body is "{}", hence 2 bytes.
    EXPECT_EQ(done.transferSize.responseBodyBytesReceived, 2);
    EXPECT_GE(metrics.duration(), 0);
    EXPECT_EQ(metrics.totalTransferSize(), done.transferSize);
  }
  EXPECT_TRUE(sink->ends[0].metrics->transactions[0].timing.secureConnectionEnd);
  EXPECT_FALSE(sink->ends[2].metrics->transactions[0].timing.connectStart);
}

TEST_F(HTTPTransportTest, AConnectionThePeerClosedIsNotReused) {
  auto t = transport();
  backend.answer(json::array({{{"status", 200}, {"body", "{}"}, {"hangup", true}}, {{"status", 200}, {"body", "{}"}}}));
  ASSERT_TRUE(send(*t, call(declares200)));
  // Gives the server's close time to reach this side before the next send. Without the pause, the
  // POST could race with the close and the result would vary between runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A POST matters here because sending it twice could take effect twice, so the test also counts
  // the requests.
  auto post = send(*t, call(declares200, "/thing", "POST"));
  EXPECT_TRUE(post) << post.error().description();
  EXPECT_EQ(backend.requests().size(), 2u) << "the POST went out once, on a new connection";
}

TEST_F(HTTPTransportTest, FailuresWithoutAnAnswerAreNetworkErrors) {
  auto t = transport();
  backend.answer(json::array({{{"drop", true}}}));
  auto dropped = send(*t, call(declares200));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().code, "network_error");
  EXPECT_EQ(dropped.error().message,
            "GetThing: the connection was closed before an answer came; the request may have taken effect")
      << "the server had the request";
  EXPECT_TRUE(dropped.error().isNetworkError());

  // The answer is held back 1500 ms against a limit of 300 ms, so the time-out comes first by a
  // wide margin. It trusts the backend's authority, so the certificate is not what fails.
  auto quick = HTTPSession::make({std::chrono::milliseconds(300), backend.caFile()});
  auto impatient = transport(nullptr, false, quick);
  backend.answer(json::array({{{"status", 200}, {"delay_ms", 1500}}}));
  auto slow = send(*impatient, call(declares200));
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().message,
            "GetThing: localhost did not answer within 0.3 seconds; the request may have taken effect");

  // Relies on nothing listening on port 1. The connection fails before a request is written, so
  // the message says it did not reach the host, without the warning that it may have taken effect.
  HTTPTransport closed(*URL::parse("https://localhost:1"), Credentials::publishable("pk"), false, nullptr, nullptr,
                       nullptr, nullptr, session);
  auto refused = send(closed, call(declares200));
  EXPECT_EQ(refused.error().code, "network_error");
  EXPECT_TRUE(refused.error().message.starts_with("GetThing: the request did not reach localhost: "))
      << refused.error().message;
}

TEST_F(HTTPTransportTest, APeerWhoseCertificateNamesAnotherHostIsRefused) {
  TestBackend other({"other.example"});
  if (!other.problem().empty()) GTEST_SKIP() << other.problem();
  // Trusting this server's own authority leaves the host name as the only thing wrong. Otherwise
  // an unknown authority could cause the refusal and the name check would go untested.
  auto trusting = HTTPSession::make({std::chrono::seconds(5), other.caFile()});
  HTTPTransport t(*URL::parse(other.base()), Credentials::publishable("pk"), false, nullptr, nullptr, nullptr, nullptr,
                  trusting);
  auto reply = send(t, call(declares200));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, "network_error");
  // The handshake fails before any HTTP is sent, so the server sees neither the request nor its
  // key.
  EXPECT_TRUE(other.requests().empty());
}

TEST_F(HTTPTransportTest, CancellingACallSurfacesCancelledAndIsRecorded) {
  auto t = transport();
  auto sink = std::make_shared<RecordingSink>();
  t->exchanges = sink;
  backend.answer(json::array({{{"status", 200}, {"delay_ms", 3000}}}));
  // The test runs its own context because the call has to be cancelled while it is still waiting,
  // and send() returns only once there is a result.
  boost::asio::io_context context;
  bool cancelled = false;
  // Held in a local because the coroutine refers to it by reference until context.run() returns.
  auto slow = call(declares200);
  auto task = Runtime::spawn(context.get_executor(), [&]() -> Task<void> {
    try {
      co_await t->send(slow);
    } catch (const Runtime::Cancelled&) {
      cancelled = true;
    }
  });
  boost::asio::steady_timer timer(context, std::chrono::milliseconds(200));
  timer.async_wait([&](auto) { task.cancel(); });
  auto started = std::chrono::steady_clock::now();
  context.run();
  EXPECT_TRUE(cancelled);
  // The cancel comes at 200 ms and the answer at 3000 ms. Finishing under 2500 ms shows that the
  // cancel ended the wait, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  // A cancelled call still gets its one end record, marked as cancelled, so its start is not left
  // without an end.
  ASSERT_EQ(sink->ends.size(), 1u);
  EXPECT_TRUE(sink->ends[0].error && sink->ends[0].error->cancelled);
}

TEST_F(HTTPTransportTest, TheFetchSeamReplacesTheSession) {
  auto t = transport();
  std::vector<std::string> seen;
  // Takes the request by value so that it lives in the coroutine's own frame. A missing head
  // stands for an answer that was not HTTP.
  t->fetch = [&](HTTPRequest request) -> Task<std::expected<FetchAnswer, NetworkFailure>> {
    seen.push_back(request.url.absoluteString());
    if (request.url.path == "/nothttp") co_return FetchAnswer{std::nullopt, ""};
    co_return FetchAnswer{HTTPResponseHead{200, {{"DPoP-Nonce", "n-9"}}}, "{}"};
  };
  EXPECT_TRUE(send(*t, call(declares200)));
  // A nonce is also kept from a successful answer, not just from a refusal. The lambda returns a
  // copy, so the value is compared after the lock is released.
  EXPECT_EQ(t->nonce.withLock([](auto& n) { return n; }), "n-9");
  auto notHttp = send(*t, call(declares200, "/nothttp"));
  EXPECT_EQ(notHttp.error().message, "GetThing: no HTTP answer");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(backend.requests().empty());
}

// The head as the server reads it: Host once (the request's own when it names one), the body's
// length once in place of any the fields give, values without the spaces around them.
TEST_F(HTTPTransportTest, TheRequestHeadGivesEachFieldOnce) {
  struct Case {
    const char* name;
    std::string method;
    std::vector<std::pair<std::string, std::string>> fields;
    // Empty and absent differ: a PUT with "" sends length 0, and a GET with no body sends no
    // length. A POST sends 0 even without a body.
    std::optional<std::string> body;
    // What the server must read. An empty length means the field must be missing altogether.
    std::string host, length, spaced;
  };
  const std::string authority = "localhost:" + std::to_string(backend.port());
  const Case cases[] = {
      {"plain GET", "GET", {}, std::nullopt, authority, "", ""},
      {"its own Host", "GET", {{"host", "other.example"}}, std::nullopt, "other.example", "", ""},
      {"a stale length", "POST", {{"content-length", "99"}}, "abc", authority, "3", ""},
      {"POST without a body", "POST", {}, std::nullopt, authority, "0", ""},
      {"spaced value", "PUT", {{"X-Spaced", " \tkept inside  \t"}}, "", authority, "0", "kept inside"},
  };
  backend.answer(json::array({{{"status", 200}, {"body", "{}"}, {"sticky", true}}}));
  for (const auto& c : cases) {
    HTTPRequest request;
    request.method = c.method;
    request.url = *URL::parse(backend.base() + "/head");
    for (const auto& [name, value] : c.fields) request.headers.set(name, value);
    request.body = c.body;
    std::optional<std::expected<HTTPAnswer, NetworkFailure>> answer;
    // Goes straight to the session, below the transport, so the head is made from this request
    // alone. The result is stored through the capture because the task itself returns nothing.
    runTask([&]() -> Task<void> { answer = co_await session->send(request); });
    ASSERT_TRUE(answer && *answer) << c.name << ": " << answer->error().description;
    EXPECT_EQ((*answer)->head.status, 200) << c.name;
    auto seen = backend.requests().back();
    // Counted over the raw header pairs, ignoring case, because looking a field up by name would
    // not reveal that it was sent twice.
    int hosts = 0, lengths = 0;
    for (const auto& pair : seen["headers"]) {
      hosts += strcasecmp(pair[0].get<std::string>().c_str(), "host") == 0;
      lengths += strcasecmp(pair[0].get<std::string>().c_str(), "content-length") == 0;
    }
    EXPECT_EQ(hosts, 1) << c.name;
    EXPECT_EQ(lengths, c.length.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(TestBackend::header(seen, "Host"), c.host) << c.name;
    EXPECT_EQ(TestBackend::header(seen, "Content-Length"), c.length) << c.name;
    EXPECT_EQ(TestBackend::header(seen, "X-Spaced"), c.spaced) << c.name;
    EXPECT_EQ(TestBackend::body(seen), c.body.value_or("")) << c.name;
  }
}
