#include "Tandry/Text/Base64.hpp"
#include "ProbeRun.hpp"
#include "support/TestBackend.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using nlohmann::json;
using Tandry::Testing::TestBackend;

using ProbeRun::probe;

TEST(TandryProbeCall, MakesAClientFromADocumentAndCallsARouteSignedIn) {
  TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  char folder[] = "/tmp/tandry-probe-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string document = std::string(folder) + "/client.json";
  ProbeRun::writeClientDocument(document, backend.base());
  const ProbeRun::OwnDataFolder data(std::string(folder) + "/data");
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
  std::filesystem::remove_all(folder);
}
