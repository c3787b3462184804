// The operations as the application calls them: typed records in, typed answers and error cases out.
#include "Corvane/Backend/TDBackendBackend.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "support/FetchedClient.hpp"
#include "support/Awaited.hpp"

#include <gtest/gtest.h>

namespace Corvane::Backend {
namespace {

using nlohmann::json;

// The request leaves out what was not set, and the answer's "turn_id" is read into turnId while
// the missing message id stays empty.
TEST(TypedRoutes, ATurnGoesOutAsDeclaredAndItsAnswerReads) {
  Testing::FetchedClient fetched;
  fetched.answers = {{200, R"({"ok":true,"turn_id":"t1"})"}};
  const auto producer = backend(fetched.client).producer();
  auto sent = Testing::awaited([&] {
    return producer.send("c1", {.job = ProducerSendRequest::JobValue::clips,
                                .scope = ProducerSendRequest::ScopeValue::studio,
                                .text = "Three clips, please"});
  });
  ASSERT_TRUE(sent);
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(*sent, (ProducerSendResponse{.messageId = std::nullopt, .ok = true, .turnId = "t1"}));
  ASSERT_EQ(fetched.sent.size(), 1u);
  // The exact text is compared, so field order and the absence of any further field are part of
  // the check.
  EXPECT_EQ(*fetched.sent[0].body, R"({"job":"clips","scope":"studio","text":"Three clips, please"})");
}

TEST(TypedRoutes, EnumerationsGoOutAsTheirWireTexts) {
  Testing::FetchedClient fetched;
  // Status and code disagree on purpose: 404 with "conflict" must read as conflict, because the
  // code decides the case and the status does not.
  fetched.answers = {{404, R"({"error":"conflict"})"}};
  const SocialScheduleRequest post{.episodeId = "ep_1",
                                   .platform = SocialScheduleRequest::PlatformValue::tiktok,
                                   .scheduledAt = "2026-01-02T08:00:00Z",
                                   .tiktokAudience = SocialScheduleRequest::TiktokAudienceValue::onlyMe,
                                   .title = "Episode one"};
  auto scheduled = Testing::awaited([&] { return backend(fetched.client).social().schedule(post); });
  ASSERT_FALSE(scheduled);
  EXPECT_EQ(scheduled.error().kind(), FailureCase::conflict);
  ASSERT_EQ(fetched.sent.size(), 1u);
  // The enumerators go out in the service's spelling: onlyMe is written as "only_me".
  EXPECT_EQ(*fetched.sent[0].body, R"({"episodeId":"ep_1","platform":"tiktok","scheduledAt":"2026-01-02T08:00:00Z",)"
                                   R"("tiktokAudience":"only_me","title":"Episode one"})");
  // The item type of a plan has an enumeration of its own under the same name, so its texts are
  // checked separately.
  EXPECT_EQ(rawValue(SocialSavePlanRequest::PostsItem::TiktokAudienceValue::onlyMe), "only_me");
}

TEST(TypedRoutes, DeclaredCasesCarryNothingAndOtherKeepsTheFailure) {
  Testing::FetchedClient fetched;
  const std::string notFound = R"({"error":"not_found","error_description":"no such job"})";
  // One answer for each of the two calls below; both get the same failure, so the different
  // results come from what each route declares.
  fetched.answers = {{404, notFound}, {404, notFound}};
  const auto root = backend(fetched.client);
  auto job = Testing::awaited([&] { return root.rebuild().get("r1"); });
  ASSERT_FALSE(job);
  EXPECT_EQ(job.error().kind(), FailureCase::notFound);
  // A declared case has no module failure to show, so callers have to check this pointer before
  // they use it.
  EXPECT_EQ(job.error().other(), nullptr);

  auto covers = Testing::awaited([&] { return root.media().covers({.title = "Pilot"}); });
  ASSERT_FALSE(covers);
  EXPECT_EQ(covers.error().kind(), FailureCase::other) << "the covers route declares no cases";
  // Asserted before the lines below dereference it.
  ASSERT_NE(covers.error().other(), nullptr);
  EXPECT_EQ(covers.error().other()->failure()->code, "not_found");
  EXPECT_EQ(covers.error().other()->failure()->status, 404);
  EXPECT_EQ(covers.error().other()->errorDescription(), "no such job");
}

TEST(TypedRoutes, TheWebhookReadsNoBodyAndTheListAnswersAList) {
  Testing::FetchedClient fetched;
  // Taken in order: the first two go to the webhook calls, which succeed on text that is no JSON
  // and on an empty 204, and the last to the list of posts.
  fetched.answers = {{200, "not json at all"}, {204, ""}, {200, "[]"}};
  const auto root = backend(fetched.client);
  EXPECT_TRUE(Testing::awaited([&] { return root.webhooks().tandry(); }));
  EXPECT_TRUE(Testing::awaited([&] { return root.webhooks().tandry(); }));
  auto posts = Testing::awaited([&] { return root.social().posts(); });
  ASSERT_TRUE(posts);
  EXPECT_TRUE(posts->empty());
  ASSERT_EQ(fetched.sent.size(), 3u);
  // Checks that there is no body at all, which is stricter than an empty one.
  EXPECT_FALSE(fetched.sent[0].body) << "the webhook sends no body";
}

// Roots and their namespaces are cheap to make anew: two made from one SDK client hold the same
// module client, and so do different namespaces of different roots.
TEST(TypedRoutes, EveryRootSharesTheSDKClientsModuleClient) {
  Testing::FetchedClient fetched;
  const auto first = backend(fetched.client);
  const auto second = backend(fetched.client);
  EXPECT_EQ(first._td, second._td);
  EXPECT_EQ(first.media()._td, second.social()._td);
}

TEST(TypedRoutes, AnOperationOutlivesTheValuesThatStartedIt) {
  Testing::FetchedClient fetched;
  fetched.answers = {{200, R"({"stopped":true})"}};
  // Starts empty because the result exists only once the coroutine has run.
  std::optional<std::expected<ProducerStopResponse, ProducerStopError>> result;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    // The root and the namespace are temporaries gone before the call first runs.
    auto running = backend(fetched.client).producer().stop("c1");
    // The await comes after the temporaries of the previous statement are destroyed, so the task
    // must hold whatever it needs from them itself.
    result.emplace(co_await std::move(running));
  });
  // The first star opens the optional, and the assertion then tests the result inside it.
  ASSERT_TRUE(*result);
  EXPECT_TRUE((*result)->stopped);
}

}  // namespace
}  // namespace Corvane::Backend
