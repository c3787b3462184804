/*
 * Checks how a TandryError becomes a BackendError. The HTTP status and the JSON body together pick
 * the case, and the code, description and failure record follow from that choice. Two small
 * helpers build the input, a table runs through the combinations, and the later tests look into
 * the ServerFailure record and at errors made directly through the factories.
 */
#include "Tandro/BackendError.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

// The code and message are filler that no expected result contains, so a conversion that copied
// them from the core error instead of working from status and body would fail the table.
Tandry::TandryError answered(int status, std::optional<Tandry::JSONValue> body, std::optional<double> retryAfter = {},
                             std::optional<std::string> requestId = std::string("core-id")) {
  return Tandry::TandryError{"GET /x", status, "ignored", "ignored message", requestId, retryAfter, std::move(body)};
}

// The result of from() is dereferenced unchecked, and parse throws on bad JSON, so the text must
// be valid. Bodies that are not JSON are passed as JSONValue::string instead.
Tandry::JSONValue body(const char* text) { return *Tandry::JSONValue::from(nlohmann::json::parse(text)); }

TEST(BackendError, AnswersByStatusAndBody) {
  struct Case {
    const char* name;
    Tandry::TandryError error;
    BackendError::Case kind;
    std::string code;
    // Empty for the rows with status 0, where no HTTP answer arrived; they must report no status
    // rather than 0.
    std::optional<std::int64_t> status;
    std::string description;
    // Whether failure() gives a record. An unreadable 400 still gets one, but a 429 or 401 without
    // a readable body does not.
    bool hasFailure;
  };
  // A member of the wrong type spoils the whole envelope: with "status":"400" or "details":{} even
  // validation_error is lost and the code becomes unknown_error. Single details are treated more
  // gently. In the row with four of them only title has both a string field and a string message;
  // the others are skipped, and that one is enough to turn the code "bad" into a validation error.
  // An empty error_description is kept as it is, while null falls back to the status phrase.
  const Case cases[] = {
      {"400 not JSON", answered(400, Tandry::JSONValue::string("<html>")), BackendError::Case::server, "unknown_error",
       400, "Bad Request", true},
      {"400 validation without details", answered(400, body(R"({"error":"validation_error"})")),
       BackendError::Case::validation, "validation_error", 400, "Input validation failed.", true},
      {"400 other code with a field error",
       answered(400,
                body(R"({"error":"bad","details":[{"field":"title","message":"too long"},{"field":3,"message":"x"},)"
                     R"({"field":"a"},"plain"]})")),
       BackendError::Case::validation, "validation_error", 400, "Input validation failed: title: too long", true},
      {"400 other code, no field errors",
       answered(400, body(R"({"error":"bad","details":[{"field":1,"message":"m"}]})")), BackendError::Case::server,
       "bad", 400, "Bad Request", true},
      {"400 status member a string", answered(400, body(R"({"error":"validation_error","status":"400"})")),
       BackendError::Case::server, "unknown_error", 400, "Bad Request", true},
      {"400 error missing", answered(400, body(R"({"error_description":"x"})")), BackendError::Case::server,
       "unknown_error", 400, "Bad Request", true},
      {"400 details an object", answered(400, body(R"({"error":"validation_error","details":{}})")),
       BackendError::Case::server, "unknown_error", 400, "Bad Request", true},
      {"429 empty body", answered(429, std::nullopt, 1.2), BackendError::Case::rateLimited, "rate_limited", 429,
       "Rate limited. Retry after 2s.", false},
      {"429 without retry", answered(429, body(R"({"error":"too_many_requests"})")), BackendError::Case::rateLimited,
       "rate_limited", 429, "Rate limited.", true},
      {"429 other code", answered(429, body(R"({"error":"quota_exceeded","error_description":"Quota."})")),
       BackendError::Case::server, "quota_exceeded", 429, "Quota.", true},
      {"429 huge retry saturates", answered(429, std::nullopt, 1e300), BackendError::Case::rateLimited, "rate_limited",
       429, "Rate limited. Retry after 9223372036854775807s.", false},
      {"401 unreadable", answered(401, Tandry::JSONValue::string("nope")), BackendError::Case::unauthorized,
       "unauthorized", 401, "Unauthorized.", false},
      {"401 step-up", answered(401, body(R"({"error":"insufficient_user_authentication"})")),
       BackendError::Case::stepUpRequired, "insufficient_user_authentication", 401,
       "This action requires a recent sign-in.", true},
      {"404 envelope", answered(404, body(R"({"error":"not_found","error_description":""})")),
       BackendError::Case::server, "not_found", 404, "", true},
      {"500 null description", answered(500, body(R"({"error":"boom","error_description":null})")),
       BackendError::Case::server, "boom", 500, "Internal Server Error", true},
      {"no answer, network", Tandry::TandryError{"GET /x", 0, "network_error", "GET /x: offline", {}, {}, {}},
       BackendError::Case::network, "network_error", std::nullopt, "GET /x: offline", false},
      {"no answer, other", Tandry::TandryError{"GET /x", 0, "timeout", "GET /x: slow", {"r"}, {}, {}},
       BackendError::Case::transport, "transport_error", std::nullopt, "GET /x: slow", false},
  };
  // The retry time is rounded up to whole seconds, so 1.2 reads as 2s, and 1e300 stops at the
  // largest 64-bit integer instead of overflowing. A 429 with its own code, such as
  // quota_exceeded, stays a server error. Without an answer, only the code network_error gives the
  // network case; timeout becomes transport.
  for (const auto& c : cases) {
    auto error = BackendError::from(c.error);
    EXPECT_EQ(error.kind(), c.kind) << c.name;
    EXPECT_EQ(error.code(), c.code) << c.name;
    EXPECT_EQ(error.statusCode(), c.status) << c.name;
    EXPECT_EQ(error.errorDescription(), c.description) << c.name;
    EXPECT_EQ(error.failure().has_value(), c.hasFailure) << c.name;
    // Rows without an answer carry no id or a different one, so the default id is expected only
    // where a status came back.
    if (c.status) {
      EXPECT_EQ(error.requestId(), "core-id") << c.name;
    }
  }
}

TEST(BackendError, UnreadableBodyGivesACompleteServerRecord) {
  auto error = BackendError::from(answered(400, Tandry::JSONValue::string("not json")));
  auto record = error.payload<ServerFailure>();
  ASSERT_TRUE(record);
  // With nothing readable in the body, each value comes from elsewhere: the code is the fallback,
  // the message is the phrase for 400, and the request id is the one from the core error.
  EXPECT_EQ(*record, (ServerFailure{"unknown_error", 400, "Bad Request", "core-id", {}, std::nullopt}));
  EXPECT_EQ(error.failure(), *record);
}

TEST(BackendError, EnvelopeMembersWin) {
  auto error = BackendError::from(
      answered(409, body(R"({"error":"conflict","error_description":"Taken.","status":"ignored-as-null-only",)"
                         R"("request_id":"env-id"})")));
  EXPECT_EQ(error.code(), "unknown_error");  // "status" as a string spoils the envelope
  // Not everything in the body wins. request_id replaces "core-id", but the 999 is ignored and the
  // record keeps the real HTTP status, 409.
  error = BackendError::from(answered(
      409,
      body(R"({"error":"conflict","status":999,"request_id":"env-id","details":[{"n":7}],"data":{"job_id":"j"}})")));
  auto record = error.payload<ServerFailure>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, 409);
  EXPECT_EQ(record->requestId, "env-id");
  EXPECT_EQ(record->details,
            (std::vector<AnyCodableValue>{AnyCodableValue::object({{"n", AnyCodableValue::integer(7)}})}));
  struct Job {
    std::string jobId;
    static auto wireFields() { return std::tuple{wireField("jobId", &Job::jobId)}; }
  };
  EXPECT_EQ(record->decodeData<Job>()->jobId, "j");
  // The data is an object, so decoding it as an int gives an empty result and does not throw.
  EXPECT_FALSE(record->decodeData<int>());
}

TEST(BackendError, DetailInt) {
  ServerFailure failure{"x", 400, "m", {}, {}, {}};
  using V = AnyCodableValue;
  // The string "7" is not converted. The search passes over it and goes on to the next detail,
  // which holds a real integer.
  failure.details = {V::object({{"limit", V::string("7")}}), V::object({{"limit", V::integer(7)}})};
  EXPECT_EQ(failure.detailInt("limit"), 7);
  // An entry that is not an object is skipped, and a real number is cut toward zero, so -2.9 gives
  // -2 and not -3.
  failure.details = {V::array({}), V::object({{"limit", V::real(-2.9)}})};
  EXPECT_EQ(failure.detailInt("limit"), -2);
  // 1e30 does not fit in 64 bits, and a plain cast would be undefined behaviour in C++, so the
  // value is clamped to INT64_MAX.
  failure.details = {V::object({{"limit", V::real(1e30)}})};
  EXPECT_EQ(failure.detailInt("limit"), INT64_MAX);
  // Only objects directly in details are searched; one nested inside an array is not found.
  failure.details = {V::array({V::object({{"limit", V::integer(1)}})})};
  EXPECT_FALSE(failure.detailInt("limit"));
}

TEST(BackendError, MemberwiseRecordsDescribeThemselves) {
  // The two names are joined with "or" and added to the sentence. The step-up row in the table
  // above has no names, and its text ends after "sign-in".
  EXPECT_EQ(BackendError::stepUpRequired(StepUpFailure{{"phr", "phrh"}, 300, {}, {}}).errorDescription(),
            "This action requires a recent sign-in with phr or phrh.");
  EXPECT_EQ(BackendError::decode(CodecFailure("bad")).errorDescription(), "Decoding error: bad");
  // A CodecFailure made from a message alone takes its code from the case it is put in; one made
  // with two arguments keeps its own.
  EXPECT_EQ(BackendError::decode(CodecFailure("own_code", "bad")).code(), "own_code");
  EXPECT_EQ(BackendError::encode(CodecFailure("bad")).code(), "encoding_error");
  EXPECT_EQ(BackendError::transport(TransportFailure("t")).code(), "transport_error");
  EXPECT_EQ(BackendError::notConfigured().code(), "not_configured");
  EXPECT_EQ(BackendError::notConfigured().errorDescription(), "Not configured.");
  EXPECT_EQ(BackendError::mediaUnavailable().code(), "media_unavailable");
  EXPECT_EQ(BackendError::mediaUnavailable().errorDescription(), "No media transport is registered for calls.");
  EXPECT_FALSE(BackendError::mediaUnavailable().statusCode());
}

}  // namespace
}  // namespace Tandro
