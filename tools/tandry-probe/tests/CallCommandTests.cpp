#include "Tandry/Base64.hpp"
#include "support/TestBackend.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using nlohmann::json;
using Tandry::Testing::TestBackend;

namespace {

// Runs the probe and gives what it printed and its exit status.
std::pair<std::string, int> probe(const std::string& arguments) {
  std::string command = std::string(TANDRY_PROBE) + " " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string printed;
  char buffer[4096];
  while (auto read = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, read);
  int status = pclose(pipe);
  return {printed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST(TandryProbeCall, MakesAClientFromADocumentAndCallsARouteSignedIn) {
  TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  char folder[] = "/tmp/tandry-probe-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string document = std::string(folder) + "/client.json";
  std::ofstream(document) << json{
      {"schema", 1},
      {"environment", {{"ref", "abc123"}, {"slug", "test"}, {"name", "Test"}, {"production", false}}},
      {"app",
       {{"id", "0B6F4C1E-9A2D-4F3B-8E7A-1C2D3E4F5A6B"},
        {"platform", "macos"},
        {"slug", "corvane"},
        {"macos", {{"bundle", "app.corvane.mac"}, {"team_id", "ABCDE12345"}}}}},
      {"url", backend.base()},
      {"publishable_key",
       "td_abc123_c_0123"}}.dump();
  backend.answer({{{"method", "GET"},
                   {"path", "/me"},
                   {"status", 200},
                   {"headers", {{"Content-Type", "application/json"}}},
                   {"body", R"({"id":"u1"})"}}});
  const std::string access = "h." + Tandry::base64URLEncoded(R"({"sub":"u1"})") + ".s";

  auto [printed, status] =
      probe("call " + document + " GET /me --session " + access + " refresh-1 --ca " + backend.caFile());
  EXPECT_EQ(status, 0) << printed;
  EXPECT_EQ(printed, "signed in as u1\n200\n{\"id\":\"u1\"}\n");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(TestBackend::header(requests[0], "Authorization"), "Bearer " + access);
  EXPECT_EQ(TestBackend::header(requests[0], "apikey"), "td_abc123_c_0123");

  auto [refused, refusedStatus] = probe("call " + document + " GET /me");
  EXPECT_EQ(refusedStatus, 1);
  EXPECT_THAT(refused, testing::HasSubstr("missing_credential")) << "signed out, the call has no token to take";
  std::remove(document.c_str());
  rmdir(folder);
}
