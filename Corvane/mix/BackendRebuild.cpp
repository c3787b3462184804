/*
 * Sends the four rebuild calls to the backend and turns each answer into the service's own value
 * types, with Qt strings in place of standard ones. start, get and cancel differ only in the route
 * they name, so each hands a closure to one shared coroutine, while ask fills in a request and
 * converts its own kind of answer. An empty answer and a thrown exception both come back as a
 * Failure inside the result, so a caller looks at the result after awaiting it.
 */
#include "BackendRebuild.hpp"

#include "Corvane/Backend/Environment.hpp"
#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"

namespace Corvane {

namespace {

std::optional<QString> text(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return QString::fromStdString(*value);
}

template <typename Answer>
RebuildService::Job job(const Answer& answer) {
  return {QString::fromStdString(answer.state), text(answer.audioUrl), text(answer.transcriptUrl),
          text(answer.failure)};
}

// The job the answer to what `call` sends describes, read on the main thread.
template <typename Call>
QCoro::Task<RebuildService::Result<RebuildService::Job>> jobOf(Call call) {
  // call() runs inside the try, so an exception thrown while the client is fetched or the request
  // is built also ends as a Failure.
  try {
    auto waiting = onMain(call());
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(RebuildService::Failure{QStringLiteral("the service refused the call")});
    co_return job(*answer);
  } catch (const std::exception& error) {
    co_return std::unexpected(RebuildService::Failure{QString::fromUtf8(error.what())});
  } catch (...) {
    // Something thrown that is no std::exception has no text to pass on, so the Failure stays as
    // it is by default.
    co_return std::unexpected(RebuildService::Failure{});
  }
}

}  // namespace

std::shared_ptr<RebuildService> BackendRebuild::studio() {
  return std::make_shared<BackendRebuild>([] { return Backend::td(); });
}

QCoro::Task<RebuildService::Result<RebuildService::Asked>> BackendRebuild::ask(std::optional<QString> language,
                                                                               std::int64_t seconds) {
  try {
    Backend::RebuildAskRequest request;
    if (language) request.language = language->toStdString();
    request.seconds = seconds;
    auto asked = Backend::backend(client_()).rebuild().ask(std::move(request));
    auto waiting = onMain(std::move(asked));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(Failure{QStringLiteral("the service refused the call")});
    // The route's answer carries no refusal text: a refusal reads as "refused".
    co_return Asked{answer->ok, text(answer->id), text(answer->uploadUrl), std::nullopt};
  } catch (const std::exception& error) {
    co_return std::unexpected(Failure{QString::fromUtf8(error.what())});
  } catch (...) {
    co_return std::unexpected(Failure{});
  }
}

QCoro::Task<RebuildService::Result<RebuildService::Job>> BackendRebuild::start(QString id) {
  // The closure holds its own copy of id, because jobOf takes it by value and may outlast this
  // function's parameter.
  return jobOf([this, id] { return Backend::backend(client_()).rebuild().start(id.toStdString()); });
}

QCoro::Task<RebuildService::Result<RebuildService::Job>> BackendRebuild::get(QString id) {
  return jobOf([this, id] { return Backend::backend(client_()).rebuild().get(id.toStdString()); });
}

QCoro::Task<RebuildService::Result<RebuildService::Job>> BackendRebuild::cancel(QString id) {
  return jobOf([this, id] { return Backend::backend(client_()).rebuild().cancel(id.toStdString()); });
}

}  // namespace Corvane
