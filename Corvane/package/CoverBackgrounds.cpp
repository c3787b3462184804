/*
 * Binds the calls of a cover job to a backend client and hands them out as function members, so
 * the caller runs the job without handling the client. The start call fetches the client when it
 * runs; a missing client, an empty answer or an exception all come back as the one stop value
 * `network`. An answer that declines is no such failure: its `ok` is passed on for the caller to
 * judge.
 */
#include "CoverBackgrounds.hpp"

#include "BackendMediaJob.hpp"
#include "Corvane/Backend/Environment.hpp"
#include "Corvane/Backend/TDBackendBackend.hpp"
#include "SdkTask.hpp"

namespace Corvane {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

using Client = std::function<std::shared_ptr<Tandry::TandryClient>()>;

// Coroutines of their own, holding what they use by value: a lambda's captures would not outlive
// the suspensions.
QCoro::Task<std::expected<CoverBackgrounds::Started, MediaJob::Stop>> startJob(Client client, CoverBackgrounds::Ask ask) {
  using Started = CoverBackgrounds::Started;
  try {
    const auto td = client();
    if (!td) co_return std::unexpected(MediaJob::Stop::network);
    Backend::MediaCoversRequest request;
    request.count = ask.count;
    request.palette = ask.palette.toStdString();
    if (ask.show) request.show = ask.show->toStdString();
    request.title = ask.title.toStdString();
    auto waiting = onMain(Backend::backend(td).media().covers(std::move(request)));
    const auto answer = co_await std::move(waiting);
    if (!answer) co_return std::unexpected(MediaJob::Stop::network);
    Started started{answer->ok, std::nullopt, std::nullopt};
    if (answer->jobId) started.jobId = text(*answer->jobId);
    co_return started;
  } catch (...) {
    co_return std::unexpected(MediaJob::Stop::network);
  }
}

}  // namespace

CoverBackgrounds CoverBackgrounds::over(std::function<std::shared_ptr<Tandry::TandryClient>()> client) {
  CoverBackgrounds made;
  // Both closures hold their own copy of `client`, so the returned value does not depend on the
  // argument staying alive.
  made.start = [client](Ask ask) { return startJob(client, std::move(ask)); };
  made.job = [client](QString id) { return MediaJob::askJob(client, std::move(id)); };
  made.transfer = std::make_shared<Transfer>();
  made.clock = MediaJob::Clock::steady();
  return made;
}

CoverBackgrounds CoverBackgrounds::live() {
  return over([] { return Backend::td(); });
}

}  // namespace Corvane
