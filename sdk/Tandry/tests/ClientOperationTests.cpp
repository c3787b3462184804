/*
 * Drives the auth client against a recording backend, with a JSON table as the source of truth.
 * For each row the backend is told what to answer, the operation is invoked by name, and the
 * recorded request and the decoded result are compared with the row. A closing check makes sure
 * that no operation of the catalogue lacks a row. Two further tests cover what a single row
 * cannot: a retry that spans two requests, and reply headers handed on with the answer.
 */
#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/AuthAPI/OperationCatalogue.hpp"
#include "Tandry/AuthAPI/RecordCatalogue.hpp"
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "support/BackendFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

// Every operation of the auth client against the recording backend: the request it makes (method,
// target, credentials, headers, body) and what it makes of the answer, one row each in
// tests/operations/operations.json.
namespace {

using namespace Tandry;
using Tandry::Testing::TestBackend;

nlohmann::json loadTable() {
  std::ifstream stream(TANDRY_OPERATION_TABLE);
  std::ostringstream text;
  text << stream.rdbuf();
  auto document = TandryJSON::parse(text.str());
  if (!document) throw std::runtime_error(document.error().message);
  return *document;
}

// The answer record as the client writes it back: the sample read and written by its record.
nlohmann::json written(const std::string& type, const nlohmann::json& samples) {
  // A type in brackets means a list: "[Key]" has five characters, so substr(1, 3) gives "Key", and
  // the result is an array with that one element. The type must not be empty.
  if (type.front() == '[') {
    auto element = type.substr(1, type.size() - 2);
    return nlohmann::json::array({written(element, samples)});
  }
  auto again = AuthAPI::RecordCatalogue::roundTrip(type, samples.at(type));
  // A sample its own record cannot read is a mistake in the table, so it stops the test by
  // throwing instead of counting as a mismatch.
  if (!again || !*again) throw std::runtime_error("the sample of " + type + " does not read");
  return **again;
}

// What the backend sends for a type. It treats brackets the same way as written, so the answer
// sent and the answer expected have the same shape.
nlohmann::json sample(const std::string& type, const nlohmann::json& samples) {
  if (type.front() == '[') return nlohmann::json::array({samples.at(type.substr(1, type.size() - 2))});
  return samples.at(type);
}

class ClientOperations : public Testing::BackendFixture {
 protected:
  std::shared_ptr<HTTPTransport> transportFor(const std::string& kind) {
    // Any kind other than "signedOut" and "secret" keeps this default, a publishable key with a
    // user token. The values pk, tok and sk are the ones expectCredentials looks for.
    Credentials credentials =
        Credentials::publishable("pk", []() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
          co_return std::optional<std::string>("tok");
        });
    if (kind == "signedOut") credentials = Credentials::publishable("pk");
    if (kind == "secret") credentials = Credentials::secret("sk");
    return std::make_shared<HTTPTransport>(
        *URL::parse(backend.base()), credentials, false, nullptr, [] { return std::map<std::string, std::string>{}; },
        nullptr, nullptr, session);
  }

  std::expected<nlohmann::json, TandryError> invoke(const AuthAPI::Client& client, const std::string& op,
                                                    const nlohmann::json& arguments) {
    std::expected<nlohmann::json, TandryError> result = std::unexpected(TandryError{});
    auto task = AuthAPI::OperationCatalogue::invoke(client, op, arguments);
    if (!task) throw std::runtime_error(op + " is no operation");
    // The task is run to its end here, while the client and arguments it was made from are still
    // alive in the caller.
    Testing::runTask([&]() -> Runtime::Task<void> { result = co_await std::move(*task); });
    return result;
  }
};

void expectCredentials(const nlohmann::json& request, const std::string& credentials) {
  auto apikey = TestBackend::header(request, "apikey");
  auto authorization = TestBackend::header(request, "Authorization");
  if (credentials == "none") {
    EXPECT_EQ(apikey, "");
    EXPECT_EQ(authorization, "");
  } else if (credentials == "secret") {
    EXPECT_EQ(apikey, "sk");
    EXPECT_EQ(authorization, "");
  } else {
    EXPECT_EQ(apikey, "pk");
    // Every word besides "none" and "secret" expects the publishable key; only "key+user" expects
    // the user's token too, and all others expect no Authorization.
    EXPECT_EQ(authorization, credentials == "key+user" ? "Bearer tok" : "");
  }
}

void expectBody(const nlohmann::json& request, const nlohmann::json& row) {
  auto body = TestBackend::body(request);
  auto contentType = TestBackend::header(request, "Content-Type");
  // The form of the row's body picks the check: none means neither body nor content type, a string
  // means a form compared character by character, and anything else means JSON compared as values,
  // so the order of keys does not matter.
  if (!row.contains("body")) {
    EXPECT_EQ(body, "");
    EXPECT_EQ(contentType, "");
  } else if (row["body"].is_string()) {
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(body, row["body"].get<std::string>());
  } else {
    EXPECT_EQ(contentType, "application/json");
    auto sent = TandryJSON::parse(body);
    // A failed ASSERT leaves only this helper; the row loop goes on.
    ASSERT_TRUE(sent) << body;
    EXPECT_EQ(*sent, row["body"]) << body;
  }
}

TEST_F(ClientOperations, EveryOperationSendsAndReadsItsRow) {
  auto table = loadTable();
  const auto& samples = table["samples"];
  std::set<std::string> walked;
  for (const auto& row : table["rows"]) {
    const std::string op = row["op"];
    SCOPED_TRACE(op + " " + row["args"].dump());
    walked.insert(op);
    // Clears what earlier rows left behind, so the requests counted below belong to this row
    // alone.
    backend.command({{"cmd", "reset"}});
    int status = row["status"];
    // Later settings win: the plain text "page" (nothing for 204) gives way to the sample of the
    // answer type, and that to a reply_body, which lets a row send an answer its type would not
    // produce.
    std::string answerBody = status == 204 ? "" : "page";
    if (row.contains("answer")) answerBody = sample(row["answer"], samples).dump();
    if (row.contains("reply_body")) answerBody = row["reply_body"];
    nlohmann::json headers = nlohmann::json::array({{"X-Request-Id", "req-1"}});
    // The address lies outside the backend, so a client that followed the redirect would not come
    // back with the answer this row describes.
    if (status >= 300 && status < 400) headers.push_back({"Location", "https://elsewhere.example/next"});
    backend.answer(nlohmann::json::array({{{"status", status}, {"headers", headers}, {"body", answerBody}}}));

    AuthAPI::Client client(transportFor(row.value("client", "signedIn")));
    auto result = invoke(client, op, row["args"]);
    auto requests = backend.requests();

    if (row.contains("error")) {
      ASSERT_FALSE(result) << result->dump();
      EXPECT_EQ(result.error().code, row["error"]["code"].get<std::string>());
      if (row["error"].contains("message")) {
        EXPECT_EQ(result.error().message, row["error"]["message"].get<std::string>());
      }
      // A row with sent set to false describes a call refused before it reaches the network, so
      // there is no request for the checks further down.
      if (!row.value("sent", true)) {
        EXPECT_TRUE(requests.empty()) << requests.dump();
        continue;
      }
    } else {
      ASSERT_TRUE(result) << result.error().description();
      nlohmann::json expected;
      if (row.contains("answer"))
        expected = written(row["answer"], samples);
      else
        expected = {{"status", status}, {"data", answerBody}};
      // For operations whose answer depends on the status, the result names the case beside its
      // value.
      if (row.contains("case")) expected = {{"case", row["case"]}, {"value", expected}};
      EXPECT_EQ(*result, expected);
    }
    // Exactly one request is required, also for rows that end in an error status, so this
    // transport must not retry.
    ASSERT_EQ(requests.size(), 1u) << requests.dump();
    const auto& request = requests[0];
    if (row.contains("method")) {
      EXPECT_EQ(request["method"], row["method"]);
    }
    if (row.contains("target")) {
      EXPECT_EQ(request["target"], row["target"]);
    }
    expectCredentials(request, row["credentials"]);
    if (row.contains("headers"))
      for (const auto& [name, value] : row["headers"].items()) {
        // A null in the table means that the header must be missing or empty.
        EXPECT_EQ(TestBackend::header(request, name), value.is_null() ? "" : value.get<std::string>()) << name;
      }
    if (!row.contains("error")) expectBody(request, row);
  }
  // A new operation fails here until the table has a row for it.
  for (auto name : AuthAPI::OperationCatalogue::names()) EXPECT_TRUE(walked.count(std::string(name))) << name;
}

// The backend answers 503 and then 201. The caller passes no key, so the one seen must be
// generated below it, and both requests have to carry the same one for the service to be able to
// recognise the second as a repeat.
TEST_F(ClientOperations, ACreationRetriedAfter503KeepsItsGeneratedKey) {
  backend.answer(nlohmann::json::array(
      {{{"status", 503}, {"body", ""}},
       {{"status", 201},
        {"body",
         R"({"app_id":null,"created_at":0,"id":"i","last_seen_at":0,"platform":"web","revoked_at":null,"status":"active"})"}}}));
  // The wait between attempts returns at once, so the retry costs the test no time.
  auto retrying = std::make_shared<RetryingTransport>(transportFor("signedIn"), RetryPolicy::standard(),
                                                      [](double) -> Runtime::Task<void> { co_return; });
  AuthAPI::Client client(retrying);
  std::expected<AuthAPI::Installation, TandryError> created = std::unexpected(TandryError{});
  Testing::runTask([&]() -> Runtime::Task<void> {
    AuthAPI::InstallationCreateRequest body{std::nullopt, AuthAPI::InstallationCreateRequest::Platform::web};
    created = co_await client.createInstallation(body);
  });
  ASSERT_TRUE(created) << created.error().description();
  EXPECT_EQ(created->id, "i");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  auto key = TestBackend::header(requests[0], "Idempotency-Key");
  // Lower-case hexadecimal in groups of 8-4-4-4-12. Matching the first key also rules out that two
  // empty headers pass as equal below.
  EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << key;
  EXPECT_EQ(TestBackend::header(requests[1], "Idempotency-Key"), key);
}

TEST_F(ClientOperations, AnswersByStatusCarryTheReplyHeaders) {
  backend.answer(nlohmann::json::array(
      {{{"status", 202}, {"headers", {{"X-Request-Id", "req-9"}}}, {"body", R"({"status_token":"st"})"}}}));
  AuthAPI::Client client(transportFor("signedIn"));
  std::expected<AuthAPI::InitiateRecoveryAnswer, TandryError> answer = std::unexpected(TandryError{});
  Testing::runTask([&]() -> Runtime::Task<void> {
    AuthAPI::InitiateRecoveryRequest body{"a@b.c"};
    answer = co_await client.initiateRecovery(body);
  });
  ASSERT_TRUE(answer) << answer.error().description();
  // Asserted rather than expected because the next lines use the accepted case without checking
  // it.
  ASSERT_EQ(answer->kind(), AuthAPI::InitiateRecoveryAnswer::Case::accepted);
  EXPECT_EQ(answer->asAccepted()->first.statusToken, "st");
  // The backend sent X-Request-Id, but reply headers are looked up by their lower-case names.
  EXPECT_EQ(answer->asAccepted()->second.at("x-request-id"), "req-9");
}

}  // namespace
