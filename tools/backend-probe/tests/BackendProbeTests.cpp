// backend-probe against the scripted test backend: what it prints for each outcome, and what the
// service received.
#include "support/TestBackend.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;
using Tandry::Testing::TestBackend;

namespace {

using Printed = std::pair<std::string, int>;

class BackendProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    ASSERT_NE(mkdtemp(folder), nullptr);
    document = std::string(folder) + "/client.json";
    std::ofstream(document)
        << json{{"schema", 1},
                {"environment", {{"ref", "abc123"}, {"slug", "main"}, {"name", "Production"}, {"production", true}}},
                {"app", {{"platform", "macos"}, {"macos", {{"bundle", "app.corvane.mac"}}}}},
                {"url", "https://abc123.tandry.example"},
                {"publishable_key", "td_abc123_c_0123"},
                {"backends", {{{"machine", "backend"}, {"url", backend.base()}}}}}
               .dump();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // What the probe printed (both streams) and its exit status. Each test's probes keep their
  // debug console in the test's own folder, so tests run side by side never share one.
  std::pair<std::string, int> probe(const std::string& arguments) {
    const std::string command = "XDG_DATA_HOME=" + std::string(folder) + "/data " + std::string(BACKEND_PROBE) + " --document " + document + " --ca " + backend.caFile() +
                                " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string printed;
    char buffer[4096];
    while (auto read = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, read);
    const int status = pclose(pipe);
    return {printed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  static json answer(int status, const std::string& body) {
    return {{"status", status}, {"headers", {{"Content-Type", "application/json"}}}, {"body", body}};
  }

  TestBackend backend;
  char folder[32] = "/tmp/backend-probe-XXXXXX";
  std::string document;
};

TEST_F(BackendProbe, PrintsTheAnswerWithItsFieldNames) {
  backend.answer({answer(200, R"({"id":"t1","state":"done","answer_url":"https://cdn.example/t1.json"})"),
                  answer(200, R"({"accepted":true})"), answer(200, "")});
  EXPECT_EQ(probe("transcripts.get t1"),
            Printed(R"({"answerUrl":"https://cdn.example/t1.json","id":"t1","state":"done"})"
                    "\n",
                    0));
  EXPECT_EQ(probe(R"(producer.answer c1 '{"callId":"call_1","isError":true,"text":"no clip"}')"),
            Printed("{\"accepted\":true}\n", 0));
  EXPECT_EQ(probe("webhooks.tandry"), Printed("null\n", 0));

  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["target"], "/transcripts/t1");
  EXPECT_EQ(requests[1]["target"], "/producer/chats/c1/answer");
  EXPECT_EQ(TestBackend::body(requests[1]), R"({"callId":"call_1","isError":true,"text":"no clip"})");
  EXPECT_EQ(TestBackend::body(requests[2]), "");
}

TEST_F(BackendProbe, PrintsTheRoutesErrorCase) {
  const std::string notFound = R"({"error":"not_found","error_description":"no such job"})";
  backend.answer({answer(404, notFound), answer(404, notFound)});
  EXPECT_EQ(probe("rebuild.get r1"), Printed("notFound\n", 1));
  EXPECT_EQ(probe(R"(media.covers '{"title":"Pilot"}')"), Printed("other not_found: no such job\n", 1));
  for (const std::string id : {"..", "a/b"}) {
    auto [refused, status] = probe("media.job " + id);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(refused, "other encoding_error: Encoding error: the path parameter \"" + id +
                           "\" is not one segment; the request was not sent\n");
  }
  EXPECT_EQ(backend.requests().size(), 2u) << "the refused parameters sent nothing";
}

TEST_F(BackendProbe, RefusesWhatMakesNoRequest) {
  for (const char* arguments : {"media.job", "media.covers '{\"count\":6}'", "media.covers '{'", "nothing.here", ""}) {
    auto [printed, status] = probe(arguments);
    EXPECT_EQ(status, 2) << arguments << ": " << printed;
  }
  EXPECT_TRUE(backend.requests().empty());
  auto [listed, status] = probe("list");
  EXPECT_EQ(status, 0);
  EXPECT_THAT(listed, ::testing::HasSubstr("social.savePlan episodeId JSON\n"));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 28);
}

}  // namespace
