/*
 * Runs typed and untyped backend calls from end to end and checks both what goes over the wire and
 * how each outcome comes back. The route structs build a request in tdRequest() and name the types
 * the answer decodes to. The fixture's helpers run one such call to completion against a local
 * test backend, and the tests then read the requests it recorded. The client has to be made in
 * SetUp before a helper is used. The last test needs no backend: it gives a client a scripted
 * transport and feeds it thrown and returned failures.
 */
#include "Tandro/TDBackend.hpp"
#include "Tandro/Tandro.hpp"
#include "support/BackendFixture.hpp"
#include "support/FakeCore.hpp"
#include "support/RouteFailure.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

using Tandry::Testing::TestBackend;

using Testing::RouteFailure;

struct NewItem {
  Tandry::Date createdAt;
  std::string url;
  // The names stay in camelCase here, while the test of the request body expects created_at on the
  // wire, so the change of form belongs to the codec and not to this list.
  static auto wireFields() {
    return std::tuple{wireField("createdAt", &NewItem::createdAt), wireField("url", &NewItem::url)};
  }
};

struct Item {
  std::string itemId;
  Tandry::Date createdAt;
  static auto wireFields() {
    return std::tuple{wireField("itemId", &Item::itemId), wireField("createdAt", &Item::createdAt)};
  }
};

struct CreateItem {
  using Response = Item;
  using Failure = RouteFailure;
  NewItem input;
  TDRequest tdRequest() const { return {TDMethod::post, {"items"}, TDWireValue(input), {}, {}}; }
  bool idempotent() const { return true; }
};

struct GetItem {
  using Response = Item;
  using Failure = RouteFailure;
  std::string id;
  std::map<std::string, std::string> headers;
  // param() marks the id as a value to be escaped: "a b" travels as a%20b. An id that cannot stand
  // as one segment, such as ".." or an empty one, fails the call before anything is sent.
  TDRequest tdRequest() const { return {TDMethod::get, {"items", TDPathSegment::param(id)}, {}, {}, headers}; }
  bool idempotent() const { return true; }
};

// With no Response type, an answer without a body counts as success. It also declares no
// idempotent(), yet its POST is still expected to carry an idempotency key.
struct TouchItem {
  using Failure = RouteFailure;
  std::string id;
  std::map<std::string, std::string> headers;
  TDRequest tdRequest() const {
    return {TDMethod::post, {"items", TDPathSegment::param(id), "touch"}, {}, {}, headers};
  }
};

struct Sealed {
  using Response = Item;
  using Failure = RouteFailure;
  TDRequest tdRequest() const { return {TDMethod::post, {"secret"}, {}, {}, {}}; }
  // Asks for one body member to be encrypted. The client from SetUp has no encryption set up, so
  // the call must end with encryption_unconfigured and send nothing.
  std::optional<TDEncryption> encryption() const { return TDEncryption{{"/body/x"}, {}}; }
};

class BackendCalls : public Tandry::Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the lines
    // below would go on and use a backend that may not be running.
    if (IsSkipped()) return;
    // The core knows exactly one backend name, "backend". Asking it for another name is how the
    // unavailable client is made further down.
    core = std::make_shared<Testing::FakeCore>(std::map<std::string, std::string>{{"backend", backend.base()}},
                                               [this](const Tandry::URL&) { return transport(); });
    client = tandro(core, "backend");
  }

  template <class R>
  auto callRoute(const R& route) {
    // decltype does not evaluate its operand, so no call is made here. The optional starts empty
    // and is filled inside the coroutine; the dereference at the end relies on runTask having run
    // that coroutine to its end.
    std::optional<decltype(client->call(route).await_resume())> result;
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> { result.emplace(co_await client->call(route)); });
    return std::move(*result);
  }
  // Unlike callRoute, this gives the BackendError itself and not a RouteFailure around it, which
  // is why tests write error().code() here but error().error.code() for routes.
  template <class T>
  std::expected<T, BackendError> callPath(const std::string& path, TDMethod method = TDMethod::get) {
    std::optional<std::expected<T, BackendError>> result;
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
      // A named local lives in the coroutine frame, so it stays valid while the call is suspended.
      const TndBackendClient::Headers headers;
      result.emplace(co_await client->call<T>(path, method, headers));
    });
    return std::move(*result);
  }

  std::shared_ptr<Testing::FakeCore> core;
  std::shared_ptr<const TndBackendClient> client;
};

TEST_F(BackendCalls, BodyTravelsInTheBackendsForm) {
  backend.answer(
      {{{"path", "/items"}, {"status", 201}, {"body", R"({"item_id":"i1","created_at":"2024-01-02T00:00:00.250Z"})"}}});
  // 1704153600 is 2024-01-02T00:00:00Z. It goes out without a fraction, while the answer's .250
  // must come back as a quarter of a second, 1704153600.25.
  auto item = callRoute(CreateItem{NewItem{Tandry::Date{1704153600}, "a/b"}});
  ASSERT_TRUE(item) << item.error().error.errorDescription();
  EXPECT_EQ(item->itemId, "i1");
  EXPECT_DOUBLE_EQ(item->createdAt.secondsSince1970, 1704153600.25);
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(TestBackend::body(requests[0]), R"({"created_at":"2024-01-02T00:00:00Z","url":"a\/b"})");
  EXPECT_EQ(TestBackend::header(requests[0], "content-type"), "application/json");
  EXPECT_EQ(TestBackend::header(requests[0], "idempotency-key").size(), 37u);
}

TEST_F(BackendCalls, EmptyAnswers) {
  // The sticky answer serves all three calls below, so the same empty 204 is seen by a route
  // without a response type and by two calls that need an Item.
  backend.answer({{{"status", 204}, {"sticky", true}}});
  auto touched = callRoute(TouchItem{"a b", {}});
  EXPECT_TRUE(touched);
  auto item = callRoute(GetItem{"x", {}});
  ASSERT_FALSE(item);
  EXPECT_EQ(item.error().error.kind(), BackendError::Case::decode);
  EXPECT_EQ(callPath<Item>("items/x").error().code(), "decoding_error");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]["target"], "/items/a%20b/touch");
  EXPECT_EQ(TestBackend::header(requests[0], "idempotency-key").size(), 37u);
  EXPECT_EQ(TestBackend::header(requests[1], "idempotency-key"), "") << "a GET sends no key";
}

TEST_F(BackendCalls, CallersOwnKeyIsKept) {
  backend.answer({{{"status", 200}, {"sticky", true}}});
  callRoute(TouchItem{"a", {{"IDEMPOTENCY-KEY", "mine"}}});
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Both spellings are counted because a generated key added beside the caller's would not show in
  // a lookup of a single header value.
  int keys = 0;
  for (const auto& header : requests[0]["headers"])
    if (header[0].get<std::string>() == "IDEMPOTENCY-KEY" || header[0].get<std::string>() == "Idempotency-Key") ++keys;
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(TestBackend::header(requests[0], "idempotency-key"), "mine");
}

TEST_F(BackendCalls, PathTexts) {
  backend.answer({{{"status", 200}, {"body", "{}"}, {"sticky", true}}});
  struct Case {
    const char* text;
    const char* target;
  };
  // A missing leading slash is added, and query items keep their order. Query text is decoded and
  // escaped again: %41 becomes A, but %2B stays escaped, since a bare plus is often read as a
  // space. A query that is not well formed, like "a b", is dropped whole and the path is still
  // called.
  for (auto [text, target] :
       {Case{"media/jobs", "/media/jobs"}, Case{"", "/"}, Case{"?", "/"}, Case{"/caf%C3%A9", "/caf%C3%A9"},
        Case{"/items?b=2&a=1", "/items?b=2&a=1"}, Case{"/items?flag", "/items?flag"}, Case{"/items?a b", "/items"},
        Case{"/items?x=%41%2B", "/items?x=A%2B"}}) {
    auto answer = callPath<AnyCodableValue>(text);
    ASSERT_TRUE(answer) << text << ": " << answer.error().errorDescription();
    auto requests = backend.requests();
    EXPECT_EQ(requests.back()["target"], target) << text;
  }
  auto before = backend.requests().size();
  // Each text has an empty segment, a trailing slash, a semicolon, or an escape that decodes to a
  // slash, to ".." or to a backslash. They are refused and not repaired, and the message quotes
  // the text as the caller wrote it.
  for (auto text : {"/a//b", "a//b", "/a/", "/a%2Fb", "/a;b", "/a/%2E%2E", "/a/%5C"}) {
    auto refused = callPath<AnyCodableValue>(text, TDMethod::post);
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error().kind(), BackendError::Case::encode);
    EXPECT_EQ(refused.error().payload<CodecFailure>()->message,
              std::string("the route \"") + text + "\" is not plain path segments; the request was not sent");
  }
  EXPECT_EQ(backend.requests().size(), before);
}

TEST_F(BackendCalls, ErrorAnswersBecomeTheRoutesFailure) {
  backend.answer({{{"status", 400},
                   {"headers", {{"X-Request-Id", "hdr"}}},
                   {"body", R"({"error":"validation_error","details":[{"field":"url","message":"bad"}]})"}}});
  // The answer's body has no request_id, so the id must come from the X-Request-Id header. The
  // field error in details supplies the "url: bad" part of the description.
  auto failed = callRoute(CreateItem{NewItem{Tandry::Date{0}, "u"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error.kind(), BackendError::Case::validation);
  EXPECT_EQ(failed.error().error.errorDescription(), "Input validation failed: url: bad");
  EXPECT_EQ(failed.error().error.requestId(), "hdr");
}

TEST_F(BackendCalls, RefusedSegmentsAndUnavailableClients) {
  auto refused = callRoute(GetItem{"..", {}});
  EXPECT_EQ(refused.error().error.code(), "encoding_error");
  // An unknown name still yields a client that can be called; the problem only shows as a
  // transport error on the call, with the known names listed.
  auto missing = tandro(core, "search");
  TDBackend root{missing};
  std::optional<std::expected<Item, RouteFailure>> result;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    const GetItem route{"x", {}};
    result.emplace(co_await root.call(route));
  });
  ASSERT_FALSE(*result);
  EXPECT_EQ(result->error().error.kind(), BackendError::Case::transport);
  EXPECT_EQ(result->error().error.errorDescription(),
            "Tandry configuration: this environment has no backend named search (it has backend)");
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    // Same unavailable client, but now the id is bad too. Getting encode and not transport fixes
    // the order of the two checks.
    const GetItem route{"", {}};
    result.emplace(co_await root.call(route));
  });
  EXPECT_EQ(result->error().error.kind(), BackendError::Case::encode) << "the path is checked first";
  auto sealed = callRoute(Sealed{});
  EXPECT_EQ(sealed.error().error.code(), "encryption_unconfigured");
  EXPECT_TRUE(backend.requests().empty());
}

TEST(BackendCallFailures, ThrownFailuresBecomeNetworkErrors) {
  auto scripted = std::make_shared<Testing::ScriptedTransport>();
  TndBackendClient client;
  client.transport = scripted;
  struct Case {
    std::exception_ptr thrown;
    std::string message;
  };
  // Both ways of being cancelled, the runtime's own exception and Asio's operation_aborted, must
  // give the same text. Any other exception passes on its what().
  const std::vector<Case> cases{
      {std::make_exception_ptr(Tandry::Runtime::Cancelled()), "cancelled"},
      {std::make_exception_ptr(boost::system::system_error(boost::asio::error::operation_aborted)), "cancelled"},
      {std::make_exception_ptr(std::runtime_error("disk on fire")), "disk on fire"}};
  for (const auto& [thrown, message] : cases) {
    scripted->thrown = thrown;
    std::optional<std::expected<AnyCodableValue, BackendError>> result;
    Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
      const std::string path = "/x";
      const TndBackendClient::Headers headers;
      result.emplace(co_await client.call<AnyCodableValue>(path, TDMethod::get, headers));
    });
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), BackendError::Case::network);
    EXPECT_EQ(result->error().errorDescription(), message);
  }
  // Clears the exception left by the last case, so that this call gets the scripted answer below,
  // a failure returned as a value.
  scripted->thrown = nullptr;
  scripted->answer = std::unexpected(Tandry::TandryError{"GET /x", 0, "network_error", "GET /x: offline", {}, {}, {}});
  std::optional<std::expected<AnyCodableValue, BackendError>> result;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    const std::string path = "/x";
    const std::map<std::string, int> body{{"a", 1}};
    const TndBackendClient::Headers headers;
    result.emplace(co_await client.call<AnyCodableValue>(path, body, TDMethod::put, headers));
  });
  EXPECT_EQ(result->error().code(), "network_error");
  // Three calls that threw and one that returned its failure: the transport records a call even
  // when it then throws.
  ASSERT_EQ(scripted->calls.size(), 4u);
  EXPECT_FALSE(scripted->calls.back().idempotent()) << "untyped calls are never marked idempotent";
  EXPECT_EQ(scripted->calls.back().body()->data, R"({"a":1})");
}

}  // namespace
}  // namespace Tandro
