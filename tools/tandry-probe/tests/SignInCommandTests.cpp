#include "Tandry/Text/Base64.hpp"
#include "ProbeRun.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <fstream>
#include <unistd.h>

using nlohmann::json;
using Tandry::Testing::TestBackend;

using ProbeRun::probe;

using Tandry::Testing::answer;

TEST(TandryProbeSignIn, SignsUpSignsInShowsTheStateAndSignsOut) {
  TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  char folder[] = "/tmp/tandry-probe-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string document = std::string(folder) + "/client.json";
  ProbeRun::writeClientDocument(document, backend.base());
  const ProbeRun::OwnDataFolder data(std::string(folder) + "/data");
  const json user = {{"created_at", "2026-01-01T00:00:00Z"},
                     {"email", "ada@example.com"},
                     {"email_verified", false},
                     {"id", "u1"},
                     {"is_anonymous", false},
                     {"roles", json::array()}};
  const std::string access = "h." + Tandry::base64URLEncoded(R"({"sub":"u1"})") + ".s";
  backend.answer(json::array({answer(201, {{"user", user}, {"verification_code", "1"}}, "/auth/signup"),
                              answer(200,
                                     {{"access_token", access},
                                      {"expires_in", 3600},
                                      {"refresh_token", "r1"},
                                      {"token_type", "Bearer"},
                                      {"user", user}},
                                     "/auth/login"),
                              answer(200, {{"success", true}}, "/auth/logout")}));

  auto [printed, status] =
      probe("signin " + document + " ada@example.com --sign-up --ca " + backend.caFile(), "secret words\n");
  EXPECT_EQ(status, 0) << printed;
  EXPECT_EQ(printed,
            "state: signed out\n"
            "signed up u1 (no session until the address is confirmed)\n"
            "signed in as u1\n"
            "state: signed in as u1 (ada@example.com)\n"
            "signed out\n"
            "state: signed out\n");
  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(json::parse(TestBackend::body(requests[1])),
            (json{{"email", "ada@example.com"}, {"password", "secret words"}}));
  EXPECT_EQ(TestBackend::header(requests[2], "Authorization"), "Bearer " + access);

  // Without the service, the sign-in fails and says why; the password is never shown.
  auto [refused, refusedStatus] = probe("signin " + document + " ada@example.com --ca " + backend.caFile(), "pw\n");
  EXPECT_EQ(refusedStatus, 1);
  EXPECT_THAT(refused, testing::HasSubstr("sign-in: Login: 404 no_script"));
  EXPECT_THAT(refused, testing::Not(testing::HasSubstr("pw\n")));
  std::filesystem::remove_all(folder);
}

// The console of the probe's client keeps the sign-up, sign-in and sign-out, and nothing secret.
TEST(TandryProbeSignIn, TheConsoleKeepsTheExchangesRedacted) {
  TestBackend backend;
  if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
  namespace fs = std::filesystem;
  char folder[] = "/tmp/tandry-probe-console-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string document = std::string(folder) + "/client.json";
  ProbeRun::writeClientDocument(document, backend.base());
  const std::string data = std::string(folder) + "/data";
  std::optional<ProbeRun::OwnDataFolder> own(std::in_place, data);
  const json user = {{"created_at", "2026-01-01T00:00:00Z"}, {"email", "ada@example.com"}, {"email_verified", true},
                     {"id", "u1"}, {"is_anonymous", false}, {"roles", json::array()}};
  const std::string access = "h." + Tandry::base64URLEncoded(R"({"sub":"u1"})") + ".s";
  backend.answer(json::array({answer(201, {{"user", user}}, "/auth/signup"),
                              answer(200,
                                     {{"access_token", access},
                                      {"expires_in", 3600},
                                      {"refresh_token", "refresh-r1-secret"},
                                      {"token_type", "Bearer"},
                                      {"user", user}},
                                     "/auth/login"),
                              answer(200, {{"success", true}}, "/auth/logout")}));
  auto [printed, status] =
      probe("signin " + document + " ada@example.com --sign-up --ca " + backend.caFile(), "secret words\n");
  own.reset();
  ASSERT_EQ(status, 0) << printed;

  const fs::path store = fs::path(data) / "TandryConsole" / "localhost";
  ASSERT_TRUE(fs::is_directory(store));
  const std::vector<std::string> secrets{"secret words", access, "refresh-r1-secret", "ada@example.com"};
  std::map<std::string, json> byPath;
  for (const auto& each : fs::recursive_directory_iterator(store)) {
    struct stat status {};
    ::stat(each.path().c_str(), &status);
    if (each.is_directory()) {
      EXPECT_EQ(status.st_mode & 0777, 0700u) << each.path();
      continue;
    }
    EXPECT_EQ(status.st_mode & 0777, 0600u) << each.path();
    std::ifstream file(each.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << each.path() << ": " << secret;
    if (each.path().extension() != ".jsonl") continue;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      auto record = json::parse(line);
      if (!record.contains("network")) continue;
      const auto& network = record["network"];
      for (const char* body : {"requestBody", "responseBody"})
        if (network.contains(body) && network[body].contains("inline")) {
          auto decoded = Tandry::base64Decoded(network[body]["inline"].get<std::string>());
          ASSERT_TRUE(decoded);
          for (const auto& secret : secrets) EXPECT_EQ(decoded->find(secret), std::string::npos) << secret;
        }
      const std::string url = network["url"];
      byPath[url.substr(url.find("/auth/"))] = network;
    }
  }
  ASSERT_TRUE(byPath.contains("/auth/signup") && byPath.contains("/auth/login") && byPath.contains("/auth/logout"))
      << printed;
  for (const auto& [path, network] : byPath) EXPECT_EQ(network["state"], 1) << path;  // success
  EXPECT_EQ(byPath["/auth/logout"]["requestHeaders"]["Authorization"], "***");
  fs::remove_all(folder);
}
