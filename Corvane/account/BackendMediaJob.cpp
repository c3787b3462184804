/*
 * Asks the media service once about a picture job and copies its answer into Qt types. A null
 * client, an error answer and an exception all come back as `Stop::network`, so callers have one
 * failure to handle and no exception to catch.
 */
#include "BackendMediaJob.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"

namespace Corvane::MediaJob {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

QCoro::Task<std::expected<Answer, Stop>> askJob(std::function<std::shared_ptr<Tandry::TandryClient>()> client,
                                                QString id) {
  try {
    // Held in the coroutine's frame, so the client lives until the request has ended.
    const auto td = client();
    if (!td) co_return std::unexpected(Stop::network);
    auto waiting = onMain(Backend::backend(td).media().job(id.toStdString()));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(Stop::network);
    Answer read{text(answer->id), text(answer->kind), text(answer->state), std::nullopt, {}};
    if (answer->failure) read.failure = text(*answer->failure);
    for (const auto& item : answer->items) read.items.push_back({text(item.url), text(item.contentType), item.index});
    co_return read;
  } catch (...) {
    co_return std::unexpected(Stop::network);
  }
}

}  // namespace Corvane::MediaJob
