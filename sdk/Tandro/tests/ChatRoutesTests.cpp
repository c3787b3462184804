// The chat's routes against the scripted test backend: paths and queries as the backend records
// them, argument errors before anything is sent, answers of the wrong shape and undeclared
// statuses; and older history read page by page through the history route.

#include "Tandro/Chat/ChatRoutes.hpp"
#include "Tandro/Chat/TDChat.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/Base64.hpp"
#include "support/BackendFixture.hpp"

#include <gtest/gtest.h>

namespace Tandro::ChatRoutesTests {
namespace {

using Tandry::JSONValue;
using Tandry::TandryError;
using Tandry::Runtime::Task;
using Tandry::Testing::TestBackend;
using json = nlohmann::json;

// Leaves the last three fields empty, so comparing with it also checks that an error carries no
// extra details. Status 0 is used for calls refused before a request went out.
TandryError made(const std::string& op, int status, const std::string& code, const std::string& message) {
  return TandryError{op, status, code, message, {}, {}, {}};
}

// Runs the routes one call at a time against the backend and hands back plain results. Tests
// script a reply with answer(), call a route through its wrapper, then read what was sent with
// targets(), which gives each recorded request once.
class ChatRoutes : public Tandry::Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one must stop by itself
    // before it uses the backend's address.
    if (IsSkipped()) return;
    // The token callback makes this a signed-in transport: requests go out with "Bearer
    // user-token", which the attachment test checks.
    signedIn = std::make_shared<Tandry::HTTPTransport>(
        *Tandry::URL::parse(backend.base()),
        Tandry::Credentials::publishable(
            "pk", []() -> Task<std::expected<std::optional<std::string>, TandryError>> {
              co_return std::optional<std::string>("user-token");
            }),
        false, nullptr, [] { return std::map<std::string, std::string>{}; }, nullptr, nullptr, session);
  }

  // Blocks until the task is done, so the wrappers below can let their lambdas refer to their own
  // parameters.
  template <class T>
  std::expected<T, TandryError> run(std::function<Task<std::expected<T, TandryError>>()> work) {
    // Empty until the task fills it, which spares building a result of type T beforehand. It is
    // dereferenced below on the rule that runTask returns after the work has completed.
    std::optional<std::expected<T, TandryError>> result;
    Tandry::Testing::runTask([&]() -> Task<void> { result.emplace(co_await work()); });
    return std::move(*result);
  }
  std::expected<std::string, TandryError> attachment(std::string chat, std::string message, std::int64_t position) {
    return run<std::string>([&] { return Tandro::ChatRoutes::attachment(signedIn, chat, message, position); });
  }
  std::expected<TDChat::PartsPage, TandryError> parts(TDChat::PartsQuery query, std::string chat = "c1") {
    return run<TDChat::PartsPage>([&] { return Tandro::ChatRoutes::parts(signedIn, chat, query); });
  }
  std::expected<TDChat::ToolCall, TandryError> toolCall(std::string chat, std::string call) {
    return run<TDChat::ToolCall>([&] { return Tandro::ChatRoutes::toolCall(signedIn, chat, call); });
  }
  std::expected<std::string, TandryError> file(std::string chat, std::string path,
                                               std::optional<std::string> manifest = std::nullopt) {
    return run<std::string>([&] { return Tandro::ChatRoutes::workspaceFile(signedIn, chat, path, manifest); });
  }
  // The targets of the requests recorded since the last look.
  std::vector<std::string> targets() {
    std::vector<std::string> all;
    auto requests = backend.requests();
    // Starts at the mark left by the previous call. Reading therefore has an effect: a second call
    // straight after the first gives an empty list.
    for (std::size_t at = seen; at < requests.size(); ++at) all.push_back(requests[at]["target"]);
    seen = requests.size();
    return all;
  }
  // The one answer from now on.
  void answer(int status, const std::string& body) {
    // The reset also clears the recorded requests, so the mark must return to 0 with it. With an
    // old mark of 2, the next two requests would be passed over.
    backend.command({{"cmd", "reset"}});
    seen = 0;
    // Base64 lets a body hold bytes that are no valid text, and sticky makes the same reply serve
    // every request until the next reset.
    backend.answer({{{"status", status}, {"body_b64", Tandry::base64Encoded(body)}, {"sticky", true}}});
  }

  std::shared_ptr<Tandry::HTTPTransport> signedIn;
  std::size_t seen = 0;
};

TEST_F(ChatRoutes, AttachmentsByPlaceAndIdentifiersInOneSegment) {
  // The byte 0x89 cannot begin a UTF-8 character, so this body shows that attachments come back as
  // raw bytes without text conversion.
  answer(200, "\x89PNG bytes");
  // The slash belongs to the id and must be escaped as %2F. Left as it is, it would split the id
  // into two path segments.
  auto first = attachment("a b/c", "m1", 0);
  ASSERT_TRUE(first) << first.error().description();
  EXPECT_EQ(*first, "\x89PNG bytes");
  // Position 11 is the last valid one, as twelve places are counted from 0.
  EXPECT_TRUE(attachment("c1", "m1", 11));
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(TestBackend::header(requests[0], "authorization"), "Bearer user-token");
  // An empty string stands for a header that was not sent: a read carries no idempotency key.
  EXPECT_EQ(TestBackend::header(requests[0], "idempotency-key"), "");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/ai/chats/a%20b%2Fc/messages/m1/attachments/0",
                                                  "/ai/chats/c1/messages/m1/attachments/11"}));

  const std::string place = "chatAttachment: a message carries 12 attachments at most \u2014 ";
  struct Case {
    std::string chat;
    std::string message;
    std::int64_t position;
    TandryError error;
  };
  // The order of the checks shows in the second case: the chat id is empty too, but the position
  // -1 is reported. The id ".." is refused because a dot segment in a path means its parent, which
  // would change the route.
  const std::vector<Case> cases{
      {"c1", "m1", 12, made("GetChatMessageAttachment", 0, "attachment_not_found", place + "12 is no place among them")},
      {"", "m1", -1, made("GetChatMessageAttachment", 0, "attachment_not_found", place + "-1 is no place among them")},
      {"", "m1", 0,
       made("GetChatMessageAttachment", 0, "invalid_path_parameter", "GetChatMessageAttachment: chat_id cannot be empty")},
      {"c1", "..", 0,
       made("GetChatMessageAttachment", 0, "invalid_path_parameter",
            "GetChatMessageAttachment: message_id cannot be \"..\"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.message);
    auto failed = attachment(c.chat, c.message, c.position);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.error);
  }

  // By message: its id is required, whatever the attachment holds.
  TDChat::Attachment second;
  second.position = 3;
  // An id that was never set and one that is empty get the same answer.
  for (std::optional<std::string> id : {std::optional<std::string>(), std::optional<std::string>("")}) {
    TDChat::Message message;
    message.id = id;
    auto failed = run<std::string>([&] { return Tandro::ChatRoutes::attachment(signedIn, "c1", message, second); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), made("GetChatMessageAttachment", 0, "attachment_not_found",
                                   "chatAttachment: the message has no id yet \u2014 its attachments are read once "
                                   "the module has it"));
  }
  // The earlier targets() call took the two good requests, so anything listed here would come from
  // a refused call.
  EXPECT_TRUE(targets().empty()) << "no refused call was sent";
  TDChat::Message message;
  message.id = "m9";
  // The place in the path comes from the attachment's position, 3, and not from its index in the
  // message, which holds no attachments here.
  EXPECT_TRUE(run<std::string>([&] { return Tandro::ChatRoutes::attachment(signedIn, "c1", message, second); }));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/ai/chats/c1/messages/m9/attachments/3"}));
}

TEST_F(ChatRoutes, PageQueriesAndTheirRules) {
  answer(200, R"({"parts":[]})");
  struct Sent {
    TDChat::PartsQuery query;
    std::string target;
  };
  // A cursor wins over before, and turns replaces the limit. When neither limit nor turns is
  // given, 300 is used. In the cursor "abc+/=" the plus and the equals sign are escaped, while the
  // slash may stand in a query.
  const std::vector<Sent> sent{
      {TDChat::PartsQuery::make(40, std::nullopt, std::nullopt, std::nullopt), "/ai/chats/c1/parts?limit=300&before=40"},
      {TDChat::PartsQuery::make(40, "abc+/=", std::nullopt, std::nullopt), "/ai/chats/c1/parts?limit=300&cursor=abc%2B/%3D"},
      {TDChat::PartsQuery::make(std::nullopt, std::nullopt, 1, std::nullopt), "/ai/chats/c1/parts?limit=1"},
      {TDChat::PartsQuery::make(std::nullopt, std::nullopt, 1000, std::nullopt), "/ai/chats/c1/parts?limit=1000"},
      {TDChat::PartsQuery::make(std::nullopt, "k", std::nullopt, 20), "/ai/chats/c1/parts?turns=20&cursor=k"},
  };
  for (const auto& s : sent) {
    SCOPED_TRACE(s.target);
    auto page = parts(s.query);
    ASSERT_TRUE(page) << page.error().description();
    // An answer with an empty list and nothing else equals a default page: no cursor and no turns.
    EXPECT_EQ(*page, (TDChat::PartsPage{}));
    auto sentTargets = targets();
    ASSERT_EQ(sentTargets.size(), 1u);
    // The backend records the target as the client wrote it, apart from "/" in the query.
    EXPECT_EQ(sentTargets[0], s.target);
  }

  const std::string limit = "loadOlder: limit is how many of the chat's events a page reads: 1 to 1000";
  const std::string turns = "loadOlder: turns is how many more of the chat's turns to read back to, 1 to 20 (got ";
  struct Refused {
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> turns;
    std::string message;
  };
  // The pair 5000 and 2 breaks two rules, and the error names the clash of limit and turns, so
  // that check comes before the range check. The limits 0 and 1001 lie just outside the accepted
  // range.
  const std::vector<Refused> refused{
      {0, std::nullopt, limit},
      {1001, std::nullopt, limit},
      {5, 2, "loadOlder: limit (events) or turns (turns), not both"},
      {5000, 2, "loadOlder: limit (events) or turns (turns), not both"},
      {std::nullopt, 0, turns + "0)"},
      {std::nullopt, 21, turns + "21)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    // Built field by field rather than with make, so the refusal comes from the route itself.
    auto page = parts(TDChat::PartsQuery{std::nullopt, std::nullopt, r.limit, r.turns});
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), made("ListChatParts", 0, "invalid_request", r.message));
  }
  // A single dot is refused as a chat id for the same reason as "..": it has a meaning of its own
  // in a path.
  auto empty = parts(TDChat::PartsQuery::make(std::nullopt, std::nullopt, std::nullopt, std::nullopt), ".");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().code, "invalid_path_parameter");
  EXPECT_TRUE(targets().empty());
}

TEST_F(ChatRoutes, PageAnswers) {
  const auto query = TDChat::PartsQuery::make(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  struct Case {
    std::string body;
    std::optional<std::string> cursor;
    std::optional<std::int64_t> turns;
  };
  // Unusable optional fields are dropped without failing the page. An empty, null or numeric
  // cursor counts as none. Turns must be a whole number from 0 up to 1000000, so 3.5, -1, 1000001
  // and the string "3" all read as absent.
  const std::vector<Case> cases{
      {R"({"parts":[],"next_cursor":"","turns":3})", std::nullopt, 3},
      {R"({"parts":[],"next_cursor":"n","turns":3.5})", "n", std::nullopt},
      {R"({"parts":[],"next_cursor":null,"turns":-1})", std::nullopt, std::nullopt},
      {R"({"parts":[],"next_cursor":7,"turns":1000000})", std::nullopt, 1000000},
      {R"({"parts":[],"turns":1000001})", std::nullopt, std::nullopt},
      {R"({"parts":[],"turns":"3","other":true})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    answer(200, c.body);
    auto page = parts(query);
    ASSERT_TRUE(page) << page.error().description();
    EXPECT_TRUE(page->parts.empty());
    EXPECT_EQ(page->nextCursor, c.cursor);
    EXPECT_EQ(page->turns, c.turns);
  }
  answer(200, R"({"parts":[{"type":"message"},7,null]})");
  auto kept = parts(query);
  ASSERT_TRUE(kept);
  // A number and a null are kept next to the object. Skipping what cannot be decoded is left to
  // the chat that folds the parts.
  EXPECT_EQ(kept->parts.size(), 3u) << "the route does not look inside the parts";

  // The list of parts is the one required field. The error keeps status 200, as the request itself
  // succeeded. An empty body is treated as a wrong shape, unlike broken JSON further down, which
  // fails in decoding.
  for (const char* body : {"[]", R"({"next_cursor":"n"})", R"({"parts":{}})", ""}) {
    SCOPED_TRACE(body);
    answer(200, body);
    auto page = parts(query);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), made("ListChatParts", 200, "invalid_answer",
                                 "ListChatParts: the answer is no page of the chat's parts"));
  }
  answer(200, "not json");
  auto broken = parts(query);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().op, "decode");
  EXPECT_EQ(broken.error().code, "invalid_answer");
}

TEST_F(ChatRoutes, ToolCallRecords) {
  // The call_id must be a string but may be empty. The other fields fall back to their defaults,
  // so the record equals a fresh ToolCall.
  answer(200, R"({"call_id":""})");
  auto bare = toolCall("c1", "t 1");
  ASSERT_TRUE(bare) << bare.error().description();
  EXPECT_EQ(*bare, TDChat::ToolCall{});
  EXPECT_EQ(targets(), (std::vector<std::string>{"/ai/chats/c1/tool-calls/t%201"}));

  // Fractions are cut towards zero: 12.9 becomes 12 and -2.5 becomes -2. The field the record does
  // not know is ignored.
  answer(200, R"({"call_id":"t1","name":"rename","status":"done","run_id":"r","response_id":"p","input":{"a":1},
                  "output":"ok","output_bytes":12.9,"image_count":-2.5,"is_error":true,"extra":1})");
  auto full = toolCall("c1", "t1");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id(), "t1");
  EXPECT_EQ(full->name, "rename");
  EXPECT_EQ(full->status, "done");
  EXPECT_EQ(full->runId, "r");
  EXPECT_EQ(full->responseId, "p");
  EXPECT_EQ(full->input, JSONValue::object({{"a", JSONValue::number(1)}}));
  EXPECT_EQ(full->output, "ok");
  EXPECT_EQ(full->outputBytes, 12);
  EXPECT_EQ(full->imageCount, -2);
  EXPECT_TRUE(full->isError);

  struct Case {
    std::string fields;
    std::optional<JSONValue> input;
    std::int64_t outputBytes;
  };
  // A count that does not fit a signed 64-bit integer becomes 0: 1e19 and -9.3e18 lie beyond about
  // 9.22e18 in size, while 9.1e18 fits and is exact as a double. A null input means no input, but
  // false is a value and is kept.
  const std::vector<Case> cases{
      {R"("input":null,"output_bytes":1e19)", std::nullopt, 0},
      {R"("input":false,"output_bytes":"12")", JSONValue::boolean(false), 0},
      {R"("input":{},"output_bytes":-9.3e18)", JSONValue::object({}), 0},
      {R"("input":[1],"output_bytes":9.1e18)", JSONValue::array({JSONValue::number(1)}), 9100000000000000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    answer(200, R"({"call_id":"t",)" + c.fields + "}");
    auto record = toolCall("c1", "t");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->input, c.input);
    EXPECT_EQ(record->outputBytes, c.outputBytes);
  }

  // Here the required field has the wrong type, or the answer is no object at all. Both give one
  // error rather than a record of defaults.
  for (const char* body : {R"({"call_id":5})", "[]", "null", ""}) {
    SCOPED_TRACE(body);
    answer(200, body);
    auto record = toolCall("c1", "t");
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), made("GetChatToolCall", 200, "invalid_answer", "GetChatToolCall: the answer is no tool call"));
  }
  auto refused = toolCall("c1", "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), made("GetChatToolCall", 0, "invalid_path_parameter", "GetChatToolCall: call_id cannot be empty"));
}

TEST_F(ChatRoutes, WorkspaceFilesTravelByQuery) {
  answer(200, "file bytes");
  // The path travels as a query value, so its slash stays and its space becomes %20.
  auto bytes = file("c1", "notes/show plan.md");
  ASSERT_TRUE(bytes) << bytes.error().description();
  EXPECT_EQ(*bytes, "file bytes");
  // Inside a query dot segments have no special meaning, so ".." is sent as given. The plus must
  // be escaped, since many servers read a bare one as a space.
  EXPECT_TRUE(file("c1", "../a+b", "m-1"));
  EXPECT_EQ(targets(), (std::vector<std::string>{"/ai/chats/c1/workspace/files?path=notes/show%20plan.md",
                                                  "/ai/chats/c1/workspace/files?path=../a%2Bb&manifest=m-1"}));
  // An empty file is a valid result, not a failure.
  answer(200, "");
  auto empty = file("c1", "a");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "");

  // Both arguments are empty, so the error that comes back tells which one is checked first.
  auto refused = file("", "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            made("GetChatWorkspaceFile", 0, "file_not_found",
                 "chatWorkspaceFile: path is the file as the workspace's tree names it, relative to its root"))
      << "the path is looked at before the chat id";
  targets();
  EXPECT_TRUE(targets().empty());
}

TEST_F(ChatRoutes, OnlyStatus200GivesAResult) {
  // 204 is a success in HTTP, but these routes declare 200 alone, so it becomes an error instead
  // of an empty record.
  answer(204, "");
  auto noContent = toolCall("c1", "t");
  ASSERT_FALSE(noContent);
  EXPECT_EQ(noContent.error(), TandryError::undeclared("GetChatToolCall", 204));
  EXPECT_FALSE(file("c1", "a"));
  // The backend's error field becomes the code and its error_description the message. The reply is
  // sticky, so the parts call below meets the same failure.
  answer(404, R"({"error":"chat_not_found","error_description":"no such chat"})");
  auto missing = attachment("c1", "m1", 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().status, 404);
  EXPECT_EQ(missing.error().code, "chat_not_found");
  EXPECT_EQ(missing.error().message, "no such chat");
  auto page = parts(TDChat::PartsQuery::make(std::nullopt, std::nullopt, 5, std::nullopt));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().code, "chat_not_found");
}

TEST_F(ChatRoutes, OlderHistoryReadPageByPageThroughTheRoute) {
  auto message = [](int seq) {
    return json{{"type", "message"}, {"id", seq}, {"data", {{"client_id", "m" + std::to_string(seq)}, {"text", "x"}}}};
  };
  // Two replies for one path are used in the order given. The first page has a cursor to continue
  // from, and the second has none, which ends the history.
  backend.answer({{{"path", "/ai/chats/c1/parts"},
                   {"status", 200},
                   {"body", json{{"parts", {message(3), message(4)}}, {"next_cursor", "k2"}, {"turns", 1}}.dump()}},
                  {{"path", "/ai/chats/c1/parts"},
                   {"status", 200},
                   {"body", json{{"parts", {message(1), message(2)}}, {"turns", 1}}.dump()}}});
  auto chat = TDChat::make([] { return std::optional<std::string>(); }, false);
  TDChat::Read older = true;
  Tandry::Testing::runTask([&]() -> Task<void> {
    // The chat decides what to ask for, and this load passes its query to the route unchanged. The
    // references stay valid because runTask returns after the read is done.
    older = co_await chat->loadOlder(std::nullopt, 3, [this](TDChat::PartsQuery query) {
      return Tandro::ChatRoutes::parts(signedIn, "c1", std::move(query));
    });
  });
  ASSERT_TRUE(older);
  EXPECT_FALSE(*older) << "the second page had no cursor";
  EXPECT_EQ(chat->state().items.size(), 4u);
  // Three turns were wanted and the first page gave one, so the second request asks for 3 - 1 = 2
  // with the cursor k2. One turn is still open afterwards, but no history is left to read.
  EXPECT_EQ(targets(), (std::vector<std::string>{"/ai/chats/c1/parts?turns=3", "/ai/chats/c1/parts?turns=2&cursor=k2"}));

  // A limit out of range is refused by the route, from inside the read; the slot is free again.
  auto fresh = TDChat::make([] { return std::optional<std::string>(); }, false);
  Tandry::Testing::runTask([&]() -> Task<void> {
    // The chat lets any limit through to a load it is given, so 1001 is caught by the route's own
    // range of 1 to 1000.
    older = co_await fresh->loadOlder(1001, std::nullopt, [this](TDChat::PartsQuery query) {
      return Tandro::ChatRoutes::parts(signedIn, "c1", std::move(query));
    });
  });
  ASSERT_FALSE(older);
  EXPECT_EQ(older.error().code, "invalid_request");
  // A refused read says nothing about the history, so the chat must still expect older events.
  EXPECT_TRUE(fresh->hasOlder());
  fresh->end();
  chat->end();
}

// The client-bound forms read the SDK client's main transport: signed out, a route that needs
// the user's token is refused before anything is sent.
TEST(ChatRoutesOnTheClient, SignedOutTheRoutesNeedAnAccount) {
  Tandry::TandryClient::Wiring wiring;
  wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
  int fetched = 0;
  // Takes the place of the network and counts its calls. It would answer if asked, so a count of 0
  // shows that the refusal came before sending.
  wiring.fetch = [&](Tandry::HTTPRequest) -> Task<std::expected<Tandry::FetchAnswer, Tandry::NetworkFailure>> {
    ++fetched;
    co_return Tandry::FetchAnswer{Tandry::HTTPResponseHead{}, "{}"};
  };
  auto client = *Tandry::TandryClient::make(
      *Tandry::TandryConfiguration::make("https://abc123.tandry.example", "td_abc123_c_0123", std::nullopt, {}),
      std::move(wiring));
  std::vector<std::string> codes;
  auto chat = TDChat::make([] { return std::optional<std::string>(); }, false);
  Tandry::Testing::runTask([&]() -> Task<void> {
    auto call = co_await chatToolCall(*client, "c1", "t1");
    // A success is stored as an empty code, so a call that wrongly got through would show up in
    // the comparison below.
    codes.push_back(call ? "" : call.error().code);
    auto bytes = co_await chatWorkspaceFile(*client, "c1", "a.txt");
    codes.push_back(bytes ? "" : bytes.error().code);
    auto attached = co_await chatAttachment(*client, "c1", "m1", 2);
    codes.push_back(attached ? "" : attached.error().code);
    // This form builds its load from the client, so the error from the transport has to travel
    // through the chat's read and come out with its code intact.
    auto older = co_await loadOlder(*chat, *client, "c1", std::nullopt, std::nullopt);
    codes.push_back(older ? "" : older.error().code);
  });
  EXPECT_EQ(codes, std::vector<std::string>(4, "missing_credential"));
  EXPECT_EQ(fetched, 0);
  // A refusal for lack of an account must not mark the history as fully read, or the chat could
  // not load it after signing in.
  EXPECT_TRUE(chat->hasOlder());
  chat->end();
}

}  // namespace
}  // namespace Tandro::ChatRoutesTests
