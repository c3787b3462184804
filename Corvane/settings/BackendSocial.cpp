#include "BackendSocial.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

template <typename Items>
QList<SocialAccountItem> rows(const Items& items) {
  QList<SocialAccountItem> made;
  for (const auto& item : items)
    made.append({text(item.id), text(item.platform), text(item.handle), text(item.detail), text(item.status)});
  return made;
}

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
  try {
    auto waiting = onMain(ask());
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(SocialService::Failure{});
    co_return rows(answer->accounts);
  } catch (...) {
    co_return std::unexpected(SocialService::Failure{});
  }
}

}  // namespace

Backend::TDSocialNamespace BackendSocial::social() const { return Backend::backend(client_()).social(); }

QCoro::Task<SocialService::Result<QList<SocialAccountItem>>> BackendSocial::accounts() {
  return accountRows([this] { return social().accounts(); });
}

QCoro::Task<SocialService::Result<QList<SocialAccountItem>>> BackendSocial::sync() {
  return accountRows([this] { return social().sync(); });
}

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

}  // namespace Corvane
