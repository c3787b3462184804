#include "Tandry/Text/Base64.hpp"
#include "ProbeRun.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include <gmock/gmock.h>

#include <cstdio>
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
  std::remove(document.c_str());
  rmdir(folder);
}
