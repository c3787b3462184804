/*
 * Checks the JSON form of the analytics records, as read and as written. Tables of documents go
 * through the catalogue by record name, so one loop covers many record types; typed records go
 * through two helpers, one encoding a record and the other decoding text the way a service reply
 * is decoded. Written forms are compared as whole strings, so key order, number form and left-out
 * keys all count. The tests share no state.
 */
#include "TandryAnalytics/AnalyticsAPI/EventsRecords.hpp"
#include "TandryAnalytics/AnalyticsAPI/PerformanceRecords.hpp"
#include "TandryAnalytics/AnalyticsAPI/RecordCatalogue.hpp"

#include "Tandry/Call/TandryReply.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <gtest/gtest.h>

namespace TandryAnalytics {
namespace {

using namespace Tandry;
using namespace AnalyticsAPI;

// The encoder's result is dereferenced unchecked, so pass only records JSON can carry; an infinite
// number, for one, has no JSON form.
template <class T>
std::string written(const T& record) {
  return *TandryJSON::encode(nlohmann::json(record));
}

// Decodes through a reply made up on the spot, so a failure comes back as a TandryError. The
// status is a success, which leaves the text alone to decide the outcome.
template <class T>
std::expected<T, TandryError> read(const std::string& text) {
  TandryReply reply;
  reply.status = 202;
  reply.data = text;
  return reply.decode<T>();
}

// Each record read from a document and written back: the optional keys it leaves out, nulls read
// as absent, unknown keys dropped, whole doubles without a fraction, fractions kept. The catalogue
// reads any record by name, as the service's answers and "queue.json" are read.
TEST(AnalyticsRecords, ReadAndWrittenBack) {
  // Expected texts list their keys alphabetically, since nlohmann::json keeps object members
  // sorted. In the first PeopleRequest row "unset" leads the document and ends the text written
  // back.
  struct Row {
    const char* record;
    const char* document;
    const char* writtenBack;
  };
  const Row rows[] = {
      {"CaptureRequest", R"({"event":"opened"})", R"({"event":"opened"})"},
      {"CaptureRequest", R"({"event":"e","sent_at":null,"extra":1,"properties":{"a":null,"b":[1,"x"]}})",
       R"({"event":"e","properties":{"a":null,"b":[1,"x"]}})"},
      {"CaptureRequest", R"({"event":"e","properties":{}})", R"({"event":"e","properties":{}})"},
      {"CaptureRequest",
       R"({"app_version":"0.1.0","distinct_id":"anon_1","event":"e","session_id":"ses_1","timestamp":1700000000123,"sent_at":1700000000124.5,"user_id":"u"})",
       R"({"app_version":"0.1.0","distinct_id":"anon_1","event":"e","sent_at":1700000000124.5,"session_id":"ses_1","timestamp":1700000000123,"user_id":"u"})"},
      {"BatchAnswer", R"({"accepted":3,"rejected":[]})", R"({"accepted":3,"rejected":[]})"},
      {"ScreenRequest", R"({"distinct_id":"u","screen_name":"Mix","timestamp":5.25})",
       R"({"distinct_id":"u","screen_name":"Mix","timestamp":5.25})"},
      {"PeopleRequest", R"({"unset":["a","b"],"sent_at":1700000000123,"timestamp":1700000000123})",
       R"({"sent_at":1700000000123,"timestamp":1700000000123,"unset":["a","b"]})"},
      {"PeopleRequest", R"({"add":{"n":2.5}})", R"({"add":{"n":2.5}})"},
      {"ConsoleBatch", R"({"records":[],"session_id":"s","trigger":"shake"})",
       R"({"records":[],"session_id":"s","trigger":"shake"})"},
      {"ConsoleAnswer", R"({"accepted":1,"sampled":true,"stored":0,"more":"x"})",
       R"({"accepted":1,"sampled":true,"stored":0})"},
      {"PerfItem", R"({"name":"n","row_id":"r","timestamp":1,"trace_type":"custom","value":12.5,"attrs":null})",
       R"({"name":"n","row_id":"r","timestamp":1,"trace_type":"custom","value":12.5})"},
      {"PerfItem",
       R"({"app_id":"a","attrs":{"status":"200"},"counters":{"c":1.5},"distinct_id":"d","name":"n","request_id":"q","row_id":"r","timestamp":2,"trace_type":"network","value":0})",
       R"({"app_id":"a","attrs":{"status":"200"},"counters":{"c":1.5},"distinct_id":"d","name":"n","request_id":"q","row_id":"r","timestamp":2,"trace_type":"network","value":0})"},
      {"PerfRequest", R"({"items":[]})", R"({"items":[]})"},
      {"PerfAnswer", R"({"accepted":3,"dropped":0})", R"({"accepted":3,"dropped":0})"},
      {"PerfConfig", R"({"flush_at":20,"flush_interval_ms":5000,"sample_pct":50,"etag":"x"})",
       R"({"flush_at":20,"flush_interval_ms":5000,"sample_pct":50})"},
      {"TraceRequest", R"({"endpoint":"GET /a","request_id":"r","source":"edge"})",
       R"({"endpoint":"GET /a","request_id":"r","source":"edge"})"},
      {"TraceRequest",
       R"({"client_meta":{"k":true},"duration_ms":12,"endpoint":"e","error_message":"m","method":"GET","request_id":"r","sent_at":7,"session_id":"ses_1","source":"client","status":500,"timestamp":7})",
       R"({"client_meta":{"k":true},"duration_ms":12,"endpoint":"e","error_message":"m","method":"GET","request_id":"r","sent_at":7,"session_id":"ses_1","source":"client","status":500,"timestamp":7})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.record) + " " + row.document);
    // The result has two layers: the outer one is empty when the name finds no record, the inner
    // one holds the record as JSON again or the error of reading it. The parse is dereferenced at
    // once, so each document must be valid JSON.
    auto found = RecordCatalogue::roundTrip(row.record, *TandryJSON::parse(row.document));
    ASSERT_TRUE(found);
    auto& back = *found;
    ASSERT_TRUE(back) << back.error().what();
    // Compared as text, because 5 and 5.0 are equal as JSON values while only one is the form
    // wanted.
    EXPECT_EQ(*TandryJSON::encode(*back), row.writtenBack);
  }
}

// Documents a record refuses: a required key missing or null, a wrong type, a fraction where a
// whole number belongs, one bad element of a list.
TEST(AnalyticsRecords, RefusedDocuments) {
  // Whether a fraction is refused depends on the record, not on the key: a PerfItem refuses the
  // timestamp 1.5, while the ScreenRequest in the table above takes 5.25.
  const std::pair<const char*, const char*> rows[] = {
      {"CaptureRequest", R"({"properties":{}})"},
      {"CaptureRequest", R"({"event":null})"},
      {"CaptureRequest", R"({"event":"e","timestamp":"now"})"},
      {"BatchAnswer", R"({"accepted":3})"},
      {"ConsoleAnswer", R"({"accepted":1,"sampled":true})"},
      {"PerfItem", R"({"name":"n","timestamp":1,"trace_type":"custom","value":1})"},
      {"PerfItem", R"({"name":"n","row_id":"r","timestamp":1.5,"trace_type":"custom","value":1})"},
      {"PerfRequest", R"({"items":[{"name":"n"}]})"},
      {"PerfConfig", R"({"flush_at":20,"flush_interval_ms":5000})"},
      {"PerfAnswer", R"({"accepted":3})"},
      {"PeopleRequest", R"({"timestamp":1.25})"},
      {"ConsoleBatch", R"({"records":[],"session_id":"s","trigger":{"raw":"error"}})"},
  };
  for (const auto& [record, document] : rows) {
    SCOPED_TRACE(std::string(record) + " " + document);
    auto found = RecordCatalogue::roundTrip(record, *TandryJSON::parse(document));
    // Checked first, so that a misspelt record name stops the test instead of passing for a
    // refusal.
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
  }
  // A refusal met through a reply: "rejected" is missing, so even a 202 becomes an error.
  auto reply = read<BatchAnswer>(R"({"accepted":1})");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, "invalid_answer");
}

// The open texts: a trigger or a source outside the named values is kept as given and equal only
// to itself; the named values have their wire texts.
TEST(AnalyticsRecords, OpenTexts) {
  EXPECT_EQ(ConsoleBatch::Trigger::userReport.rawValue, "user_report");
  EXPECT_EQ(TraceRequest::Source::client.rawValue, "client");
  ConsoleBatch::Trigger shake{"shake"};
  EXPECT_NE(shake, ConsoleBatch::Trigger::error);
  auto edge = read<TraceRequest>(R"({"endpoint":"e","request_id":"r","source":"edge"})");
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->source.rawValue, "edge");
  EXPECT_NE(edge->source, TraceRequest::Source::client);
  EXPECT_NE(edge->source, TraceRequest::Source::backend);
  EXPECT_EQ(written(*edge), R"({"endpoint":"e","request_id":"r","source":"edge"})");
  // Made in code, the fewest keys: a trace without its options, a measure without its five.
  EXPECT_EQ(written(TraceRequest{.endpoint = "e", .requestId = "r", .source = TraceRequest::Source::client}),
            R"({"endpoint":"e","request_id":"r","source":"client"})");
  EXPECT_EQ(written(PerfItem{.name = "n", .rowId = "r", .timestamp = 1700000000123, .traceType = "custom", .value = 12.5}),
            R"({"name":"n","row_id":"r","timestamp":1700000000123,"trace_type":"custom","value":12.5})");
  // An empty list under a required key is written as [], unlike an optional key without a value,
  // which is left out.
  EXPECT_EQ(written(ConsoleBatch{.records = {}, .sessionId = "s", .trigger = ConsoleBatch::Trigger::crash}),
            R"({"records":[],"session_id":"s","trigger":"crash"})");
  // Equality and hashing go member by member.
  CaptureRequest a{.event = "e", .timestamp = 1.0};
  CaptureRequest b = a;
  EXPECT_EQ(a, b);
  // Equal records must hash alike. Hashes are not compared after the reset below, since unequal
  // records may share one.
  EXPECT_EQ(std::hash<CaptureRequest>{}(a), std::hash<CaptureRequest>{}(b));
  // An absent timestamp differs from one of 1.0, so clearing this single member makes the records
  // unequal.
  b.timestamp.reset();
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace TandryAnalytics
