/*
 * Carries out each social operation as one call on the generated backend routes and turns the
 * answer into the app's own Qt types. An operation builds its request, gets the pending call from
 * social(), passes it through onMain() and awaits it, then maps the fields of the answer. Both an
 * error answer and an exception end as a Failure, so callers have only the Result to look at. Only
 * schedule() and savePlan() carry a conflict over from the error; the others answer a Failure with
 * `conflict` false.
 */
#include "BackendSocial.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"
#include "SocialTime.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// Keeps every item in the answer's order, including several for one platform or one with an
// unknown platform; SocialAccount::merged() picks among them later.
template <typename Items>
QList<SocialAccountItem> rows(const Items& items) {
  QList<SocialAccountItem> made;
  for (const auto& item : items)
    made.append({text(item.id), text(item.platform), text(item.handle), text(item.detail), text(item.status)});
  return made;
}

// The match is exact, so "Instagram" with a capital gives nothing, and connect() then fails
// without sending a request.
std::optional<Backend::SocialConnectRequest::PlatformValue> platformValue(const QString& platform) {
  using Value = Backend::SocialConnectRequest::PlatformValue;
  if (platform == u"instagram"_s) return Value::instagram;
  if (platform == u"tiktok"_s) return Value::tiktok;
  if (platform == u"youtube"_s) return Value::youtube;
  return std::nullopt;
}

// The accounts listed by the answer to what `ask` sends, read on the main thread; any failure
// on the way is the service's one failure.
template <typename Ask>
QCoro::Task<SocialService::Result<QList<SocialAccountItem>>> accountRows(Ask ask) {
  // The call is made inside the try, so an exception thrown while it is being prepared becomes a
  // Failure too. `ask` is taken by value and therefore lives in the coroutine's own frame.
  try {
    auto waiting = onMain(ask());
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(SocialService::Failure{});
    co_return rows(answer->accounts);
  } catch (...) {
    co_return std::unexpected(SocialService::Failure{});
  }
}

// The wire enumeration of the same case: each has the platforms and audiences in their order.
template <typename Value>
Value platformCase(SocialPlatform platform) {
  switch (platform) {
    case SocialPlatform::instagram:
      return Value::instagram;
    case SocialPlatform::tiktok:
      return Value::tiktok;
    case SocialPlatform::youtube:
      return Value::youtube;
  }
  // Reached only with a value outside the enumeration; it gives the function a result on every
  // path.
  return Value::instagram;
}

// A post without an audience stays without one in the request instead of being given a default.
template <typename Value>
std::optional<Value> audienceCase(const std::optional<TikTokAudience>& audience) {
  if (!audience) return std::nullopt;
  switch (*audience) {
    case TikTokAudience::everyone:
      return Value::everyone;
    case TikTokAudience::friends:
      return Value::friends;
    case TikTokAudience::onlyMe:
      return Value::onlyMe;
  }
  return std::nullopt;
}

std::string utf8(const QString& value) { return value.toStdString(); }

// Any kind of error other than conflict gives false, so the caller can't tell those apart.
template <typename Error>
SocialService::Failure failure(const Error& error) {
  return {error.kind() == Backend::FailureCase::conflict};
}

// Platform, palette and time stay plain text and are not checked here, so an unknown value in one
// post does not make the whole plan fail.
template <typename Item>
SocialService::PlanItem planItem(const Item& item) {
  // The values are matched to the fields of PlanItem by position. Nearly all are QString, so a
  // swapped pair would still compile.
  SocialService::PlanItem made{text(item.id),      text(item.dayLabel), text(item.title),
                               text(item.caption), text(item.platform), text(item.palette),
                               text(item.scheduledAt), std::nullopt};
  if (item.tiktokAudience) made.tiktokAudience = text(*item.tiktokAudience);
  return made;
}

}  // namespace

// Call this only where exceptions are caught, as the operations here do: an empty `client_` throws
// std::bad_function_call, which then ends as a Failure.
Backend::TDSocialNamespace BackendSocial::social() const { return Backend::backend(client_()).social(); }

// The lambda puts off social() until accountRows() runs it inside its try; sync() does the same.
QCoro::Task<SocialService::Result<QList<SocialAccountItem>>> BackendSocial::accounts() {
  return accountRows([this] { return social().accounts(); });
}

QCoro::Task<SocialService::Result<QList<SocialAccountItem>>> BackendSocial::sync() {
  return accountRows([this] { return social().sync(); });
}

// A refusal by the backend is an answer and not a Failure, so a caller has to look at `ok` even
// when the Result holds a value.
QCoro::Task<SocialService::Result<SocialService::ConnectAnswer>> BackendSocial::connect(QString platform,
                                                                                        QString returnUrl) {
  const auto value = platformValue(platform);
  if (!value) co_return std::unexpected(Failure{});
  try {
    Backend::SocialConnectRequest request{*value, returnUrl.toStdString()};
    auto asked = social().connect(std::move(request));
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(Failure{});
    ConnectAnswer made{answer->ok, std::nullopt, std::nullopt};
    if (answer->refusal) made.refusal = text(*answer->refusal);
    if (answer->url) made.url = text(*answer->url);
    co_return made;
  } catch (...) {
    co_return std::unexpected(Failure{});
  }
}

// False means the backend answered but removed nothing, which differs from a Failure.
QCoro::Task<SocialService::Result<bool>> BackendSocial::disconnect(QString id) {
  try {
    auto asked = social().disconnect(id.toStdString());
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(Failure{});
    co_return answer->removed;
  } catch (...) {
    co_return std::unexpected(Failure{});
  }
}

QCoro::Task<SocialService::Result<void>> BackendSocial::schedule(ScheduledPost post, QString episodeId,
                                                                 bool publishNow) {
  using Request = Backend::SocialScheduleRequest;
  try {
    // Designated initializers must follow the order in which the generated struct declares its
    // fields. The time is sent even when `publishNow` is true.
    Request request{.caption = utf8(post.caption),
                    .dayLabel = utf8(post.dayLabel),
                    .episodeId = utf8(episodeId),
                    .palette = std::string(Palettes::rawValue(post.palette)),
                    .platform = platformCase<Request::PlatformValue>(post.platform),
                    .publishNow = publishNow,
                    .scheduledAt = utf8(SocialTime::write(post.scheduledAt)),
                    .tiktokAudience = audienceCase<Request::TiktokAudienceValue>(post.tiktokAudience),
                    .title = utf8(post.title)};
    auto asked = social().schedule(std::move(request));
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(failure(answer.error()));
    co_return Result<void>{};
  } catch (...) {
    co_return std::unexpected(Failure{});
  }
}

QCoro::Task<SocialService::Result<SocialService::Plan>> BackendSocial::plan(QString episodeId) {
  try {
    auto asked = social().getPlan(utf8(episodeId));
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(Failure{});
    Plan made{answer->approved, text(answer->cadence), text(answer->hour), {}};
    // Posts keep the order of the answer.
    for (const auto& item : answer->posts) made.posts.append(planItem(item));
    co_return made;
  } catch (...) {
    co_return std::unexpected(Failure{});
  }
}

QCoro::Task<SocialService::Result<bool>> BackendSocial::savePlan(QString episodeId, bool approved, QString cadence,
                                                                 QString hour, QList<ScheduledPost> posts) {
  using Request = Backend::SocialSavePlanRequest;
  using Item = Request::PostsItem;
  try {
    Request request{.approved = approved, .cadence = utf8(cadence), .hour = utf8(hour), .posts = {}};
    // An empty list is still sent, as a plan with no posts.
    for (const auto& post : posts)
      request.posts.push_back(Item{.caption = utf8(post.caption),
                                   .dayLabel = utf8(post.dayLabel),
                                   .palette = std::string(Palettes::rawValue(post.palette)),
                                   .platform = platformCase<Item::PlatformValue>(post.platform),
                                   .scheduledAt = utf8(SocialTime::write(post.scheduledAt)),
                                   .tiktokAudience = audienceCase<Item::TiktokAudienceValue>(post.tiktokAudience),
                                   .title = utf8(post.title)});
    auto asked = social().savePlan(utf8(episodeId), std::move(request));
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(failure(answer.error()));
    // This is the backend's word on the approval and may differ from the `approved` passed in.
    co_return answer->approved;
  } catch (...) {
    co_return std::unexpected(Failure{});
  }
}

}  // namespace Corvane
