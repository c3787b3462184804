/*
 * Starts a drawn-art job, stills or motion, at the media service and bundles what is needed to
 * follow it. The start copies the ask into the matching request, awaits the reply and passes on
 * its ok flag and job id; the id is what the job call then asks about. Both calls get their
 * backend client from the same function each time they run. A missing client, a missing answer and
 * an exception all come out as the same network stop.
 */
#include "SceneArt.hpp"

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
QCoro::Task<std::expected<SceneArt::Started, MediaJob::Stop>> startJob(Client client, SceneArt::Ask ask) {
  // The try spans the client lookup, the building of the request and the await, so an exception
  // from any of them ends as a value and doesn't leave the coroutine.
  try {
    const auto td = client();
    if (!td) co_return std::unexpected(MediaJob::Stop::network);
    SceneArt::Started started;
    if (ask.motion) {
      Backend::MediaSceneMotionRequest request;
      request.palette = ask.palette.toStdString();
      for (const auto& line : ask.lines) {
        Backend::MediaSceneMotionRequest::ScenesItem scene;
        scene.beat = line.beat.toStdString();
        scene.text = line.text.toStdString();
        request.scenes.push_back(std::move(scene));
      }
      request.seconds = ask.seconds;
      request.title = ask.title.toStdString();
      auto waiting = onMain(Backend::backend(td).media().sceneMotion(std::move(request)));
      const auto answer = co_await std::move(waiting);
      if (!answer) co_return std::unexpected(MediaJob::Stop::network);
      // A reply with ok false is still returned as Started, not as a Stop. Callers have to look at
      // `ok` and `jobId` even when the expected holds a value.
      started.ok = answer->ok;
      if (answer->jobId) started.jobId = text(*answer->jobId);
    } else {
      Backend::MediaSceneStillsRequest request;
      for (const auto& line : ask.lines) {
        Backend::MediaSceneStillsRequest::LinesItem item;
        item.beat = line.beat.toStdString();
        item.text = line.text.toStdString();
        request.lines.push_back(std::move(item));
      }
      request.palette = ask.palette.toStdString();
      request.title = ask.title.toStdString();
      auto waiting = onMain(Backend::backend(td).media().sceneStills(std::move(request)));
      const auto answer = co_await std::move(waiting);
      if (!answer) co_return std::unexpected(MediaJob::Stop::network);
      started.ok = answer->ok;
      if (answer->jobId) started.jobId = text(*answer->jobId);
    }
    co_return started;
  } catch (...) {
    co_return std::unexpected(MediaJob::Stop::network);
  }
}

}  // namespace

SceneArt SceneArt::over(std::function<std::shared_ptr<Tandry::TandryClient>()> client) {
  SceneArt made;
  // The lambda is not a coroutine itself: it hands copies to startJob, whose frame keeps them
  // through the awaits. The SceneArt may therefore be gone before the answer comes.
  made.start = [client](Ask ask) { return startJob(client, std::move(ask)); };
  made.job = [client](QString id) { return MediaJob::askJob(client, std::move(id)); };
  made.transfer = std::make_shared<Transfer>();
  made.clock = MediaJob::Clock::steady();
  return made;
}

SceneArt SceneArt::live() {
  // The client is looked up at each call, not once here, so a client that appears later is used
  // without making a new SceneArt.
  return over([] { return Backend::td(); });
}

}  // namespace Corvane
