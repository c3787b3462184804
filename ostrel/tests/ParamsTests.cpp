/*
 * Fixes the exact error texts and the defaults of the readers that turn a request's JSON into
 * typed values, and of the reader for the application's tool answers. Each reader accepts an
 * object with named members or an array with the members in order, and gives either the value or
 * the first problem.
 */
#include "serve/Params.hpp"
#include "serve/Wire.hpp"

#include <gtest/gtest.h>

using namespace ostrel::serve;
using nlohmann::json;

namespace {
std::string problem(const std::expected<Message, ostrel::Error>& read) { return read ? "" : read.error().text(); }
}  // namespace

TEST(Params, ReaderTextsNameTheFirstProblem) {
  struct Case {
    std::string method;
    std::string params;
    std::string text;
  };
  // A wrong type is reported before a missing member: `{"text":5}` also lacks `session`, yet the
  // text names the 5. An array may be too short or too long, each with its own wording, and the
  // expected count is that of all members, optional ones included.
  std::vector<Case> cases{
      {"send", "{}", "missing field `session`"},
      {"send", R"({"session":"s"})", "missing field `text`"},
      {"send", R"({"text":5})", "invalid type: integer `5`, expected a string"},
      {"send", R"({"session":"s","text":"t","model":true})", "invalid type: boolean `true`, expected a string"},
      {"send", R"(["s"])", "invalid length 1, expected struct Message with 3 elements"},
      {"send", R"(["s","t","m","x"])", "invalid length 4, expected fewer elements in array"},
      {"send", "\"x\"", "invalid type: string \"x\", expected struct Message"},
      {"start", "null", "invalid type: null, expected struct Start"},
      {"start", R"({"providers":{"x":{"context":-1}}})", "invalid value: integer `-1`, expected u64"},
      {"start", R"({"providers":{"x":{"context":1.5}}})", "invalid type: floating point `1.5`, expected u64"},
      {"start", R"({"providers":[]})", "invalid type: sequence, expected a map"},
      {"start", R"({"providers":{"x":3}})", "invalid type: integer `3`, expected struct ApiOptions"},
      {"session", "[]", "invalid length 0, expected struct Named with 1 element"},
      {"stop", R"({"session":null})", "invalid type: null, expected a string"},
      {"resume", "[]", "invalid length 0, expected struct Resume with 2 elements"},
      {"resume", R"({"session":"s","tools":[{"name":"a","description":"b"}]})", "missing field `schema`"},
      {"resume", R"({"session":"s","tools":[["a","b"]]})",
       "invalid length 2, expected struct ToolSpec with 3 elements"},
      {"open", R"({"confirm":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {"open", R"({"fallback":"codex"})", "invalid type: string \"codex\", expected a sequence"},
      {"open", R"({"tools":{}})", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    json params = json::parse(c.params);
    std::string text;
    if (c.method == "send")
      text = problem(readMessage(params));
    else if (c.method == "start") {
      auto r = readStart(params);
      text = r ? "" : r.error().text();
    } else if (c.method == "session" || c.method == "stop") {
      // Both methods carry only a session's name, so they share one reader.
      auto r = readNamed(params);
      text = r ? "" : r.error().text();
    } else if (c.method == "resume") {
      auto r = readResume(params);
      text = r ? "" : r.error().text();
    } else {
      // What is left is `open`; a case with a misspelt method would also end up here.
      auto r = readSessionOptions(params);
      text = r ? "" : r.error().text();
    }
    EXPECT_EQ(text, "the request could not be read: " + c.text) << c.method << " " << c.params;
  }
}

TEST(Params, ObjectsArraysAndDefaults) {
  auto start = readStart(json::object()).value();
  EXPECT_TRUE(start.providers.empty());
  EXPECT_FALSE(start.dataDir);
  // In an array the place decides the member, and a null for the optional model counts as none.
  auto message = readMessage(json::parse(R"(["s","t",null])")).value();
  EXPECT_EQ(message.session, "s");
  EXPECT_EQ(message.text, "t");
  EXPECT_FALSE(message.model);
  // A member named twice counts once, with its last value; unknown keys are ignored.
  auto options =
      readSessionOptions(
          json::parse(
              R"({"model":"a","model":"codex","other":1,"tools":[{"name":"n","description":"d","schema":null}]})"))
          .value();
  EXPECT_EQ(options.model, "codex");
  ASSERT_EQ(options.tools.size(), 1u);
  // A null schema is accepted as a value, whereas a tool without the member is refused, as the
  // table above shows.
  EXPECT_TRUE(options.tools[0].schema.is_null());
  // The tools may be left off the end of the array because they have a default; the session may
  // not, so `[]` is an error.
  auto resume = readResume(json::parse(R"(["s"])")).value();
  EXPECT_TRUE(resume.tools.empty());
}

TEST(WireOutput, ReadsTheApplicationsToolAnswers) {
  struct Case {
    std::string result;
    bool ok;
    ostrel::event::ToolOutput output;
  };
  // Only the text is required; the two flags are false when absent but must be booleans when
  // given. An unknown key in an object is ignored, while a fourth element of an array is refused.
  std::vector<Case> cases{
      {R"({"text":"hi"})", true, {"hi", false, false}},
      {R"({"text":"no","failed":true,"extra":1})", true, {"no", true, false}},
      {R"({"failed":true})", false, {}},
      {R"({"text":"a","denied":"yes"})", false, {}},
      {R"(["t",true,true])", true, {"t", true, true}},
      {R"(["t"])", true, {"t", false, false}},
      {R"([])", false, {}},
      {R"(["t",false,false,1])", false, {}},
      {R"("text")", false, {}},
      {"null", false, {}},
  };
  for (const auto& c : cases) {
    auto output = Wire::readOutput(json::parse(c.result));
    // This has to be an ASSERT: after a mismatch the code below would read an output that is not
    // there.
    ASSERT_EQ(output.has_value(), c.ok) << c.result;
    if (c.ok) {
      EXPECT_EQ(*output, c.output) << c.result;
    }
  }
}
