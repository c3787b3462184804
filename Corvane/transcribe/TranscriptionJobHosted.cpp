// The road of the transcript service: consent once, compress, ask, upload, start, poll, download,
// store; a job's id kept in the package from the moment it is issued until it ends.
#include "TranscriptionJob.hpp"

#include "Background.hpp"
#include "Connection.hpp"
#include "Events.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "Transfer.hpp"

#include "StudioAudio/export/TranscriptAudio.hpp"
#include "VezuveVor/base/PrivateFolders.hpp"
#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <system_error>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace Corvane {

namespace {

using VezuveVor::Source;
using Kind = TranscriptionJob::Stop::Kind;

// 67,108,864 bytes, handed to the download in fetch as its limit.
constexpr qint64 answerCap = 64LL << 20;
using VezuveVor::framesPerSecond;

TranscriptionJob::Stop failed(QString reason) { return {Kind::failed, std::move(reason)}; }

// A service failure as the exchange tells them apart; `gone` names the cases that mean the job
// is unknown to the service or will not start.
TranscriptionJob::Stop mapped(const TranscriptService::Failure& failure, bool conflictGone, bool notFoundGone) {
  using F = TranscriptService::Failure::Kind;
  // Offline carries no reason: work answers it with a wait and another try, where a failed stop
  // ends the whole job.
  if (failure.kind == F::network) return {Kind::offline, {}};
  // The callers choose what counts as gone: ask passes neither, start both, and get the not-found
  // case alone. So a conflict on start leads transcribe to drop the job, while a conflict on a
  // poll falls through and fails with its code.
  if ((failure.kind == F::conflict && conflictGone) || (failure.kind == F::notFound && notFoundGone))
    return {Kind::gone, {}};
  return failed(failure.code.isEmpty() ? u"unknown"_s : failure.code);
}

// The private folder (0700) that holds a compressed copy while it is sent, in the user's own
// runtime folder, never the shared temporary one.
std::optional<fs::path> privateFolder(const QString& root) {
  // A root given by the seams wins, then the runtime folder, then the caches folder; with none of
  // them, or one that cannot be made private, there is no folder and send fails as unreadable.
  QString base = root;
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = Launch::current().caches;
  if (base.isEmpty() || !VezuveVor::makePrivateFolders(base.toStdString())) return std::nullopt;
  // mkdtemp writes the name it chose over the six X's in place, so the pattern has to be a string
  // of our own that can be changed.
  std::string pattern = (fs::path(base.toStdString()) / "corvane-transcript-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;  // mkdtemp makes it 0700
  return fs::path(pattern);
}

// Rounded up source by source, not over the sum: two sources of 61 seconds give 2 + 2 = 4 minutes,
// not 3. A negative length counts as zero.
std::int64_t minutesOf(const std::vector<Source>& sources) {
  std::int64_t minutes = 0;
  for (const Source& source : sources)
    minutes += std::int64_t(std::ceil(double(std::max<std::int64_t>(source.frames, 0)) / framesPerSecond / 60.0));
  return minutes;
}

// The service's estimate of a job: a twentieth of the source's playing time plus 10 seconds.
double estimateSeconds(const Source& source) { return double(std::max<std::int64_t>(source.frames, 0)) / framesPerSecond / 20.0 + 10.0; }

}  // namespace

// The job is locked afresh for each source and let go before the service is awaited, so a slow
// answer does not keep it alive; if it has gone meanwhile, the remaining sources are left as they
// are.
QCoro::Task<> TranscriptionJob::cancelPending(std::weak_ptr<TranscriptionJob> weak, std::vector<Source> sources) {
  for (const Source& source : sources) {
    std::shared_ptr<TranscriptService> service;
    std::optional<std::string> job;
    {
      auto data = weak.lock();
      if (!data) co_return;
      job = data->episode_->package().pendingTranscript(source.id);
      if (!job) continue;
      data->forget(source.id);
      service = data->service();
    }
    if (service) co_await service->cancel(QString::fromStdString(*job));
  }
}

// True when the span ran out, false when a stop was asked for before or during it.
QCoro::Task<bool> TranscriptionJob::pause(std::chrono::milliseconds span, std::stop_token stop) {
  if (stop.stop_requested()) co_return false;
  QTimer timer;
  timer.setSingleShot(true);
  // The queued call below can run after this coroutine has returned and the timer is gone; the
  // guarded pointer is null by then and the call does nothing.
  QPointer<QTimer> held(&timer);
  // A stop makes the wait end on the next turn of the main loop.
  std::stop_callback onStop(stop, [held] {
    // A stop can be requested from another thread, and a timer may be started only on its own,
    // hence the queue. It also settles the order: a stop that comes before the start below still
    // takes effect after it, cutting the full span to zero.
    QMetaObject::invokeMethod(
        qApp, [held] { if (held) held->start(0); }, Qt::QueuedConnection);
  });
  timer.start(span);
  co_await timer;
  // The timer fires the same way for a full wait and a stopped one, so the token tells which it
  // was.
  co_return !stop.stop_requested();
}

// Runs passes until nothing waits. The weak pointer is locked in short scopes and never held over
// an await, so the owner can drop the job at any wait; after each one the job and the stop are
// looked at again before its state is touched.
QCoro::Task<> TranscriptionJob::work(std::weak_ptr<TranscriptionJob> weak, std::stop_token stop) {
  std::chrono::milliseconds delay{};
  {
    auto data = weak.lock();
    if (!data) co_return;
    delay = data->seams_.firstBackOff;
  }
  while (true) {
    if (stop.stop_requested()) co_return;
    std::vector<Source> pass;
    std::chrono::steady_clock::time_point started;
    {
      auto data = weak.lock();
      if (!data) co_return;
      // Taken anew on every turn, so a pass after a back-off, or after a finished one, works from
      // what is waiting then.
      pass = data->waiting();
      if (pass.empty()) co_return data->setState(State::idle);
      started = data->seams_.now();
    }
    const auto n = std::int64_t(pass.size());
    const std::int64_t minutes = minutesOf(pass);
    Events::transcriptStarted(n, minutes);
    bool offline = false;
    for (std::size_t i = 0; i < pass.size(); ++i) {
      // Each source gets an equal slice of the bar whatever its length: the second of four has
      // 0.25 to 0.5. The list is not empty here, so n is at least 1.
      const Share share{double(i) / double(n), double(i + 1) / double(n)};
      const Ended ended = co_await transcribe(weak, pass[i], share, stop);
      // An empty end means the source was transcribed; a Stop says why it was not.
      if (!ended) continue;
      auto data = weak.lock();
      if (!data) co_return;
      if (stop.stop_requested()) co_return;
      // One failed source ends the job; those after it in the pass are not tried.
      if (ended->kind == Kind::failed) {
        Events::transcriptFailed(ended->reason);
        data->reason_ = ended->reason;
        data->setState(State::failed);
        Q_EMIT data->stateChanged();
        co_return;
      }
      if (ended->kind != Kind::offline) co_return;  // gone or cancelled: whoever stopped it has the state
      Events::transcriptFailed(u"network"_s);
      data->setState(State::offline);
      offline = true;
      break;
    }
    if (offline) {
      // Tried again on the back-off whatever reachability says (it can say offline while the
      // service answers); a report that the network is back only brings the try sooner.
      QPointer<Connection> connection;
      if (auto data = weak.lock()) connection = data->seams_.connection ? data->seams_.connection() : nullptr;
      if (!connection) connection = &Connection::shared();
      const bool going = co_await connection->backOrAfter(delay, stop);
      if (!going || stop.stop_requested()) co_return;
      auto data = weak.lock();
      if (!data || stop.stop_requested()) co_return;
      data->setState(State::working);
      // Doubled after the wait, up to the longest: a first back-off of 5 seconds and a longest of
      // 60 would give waits of 5, 10, 20, 40, 60, 60. A pass that gets through sets it back to the
      // first.
      delay = std::min(delay * 2, data->seams_.longestBackOff);
      continue;
    }
    {
      auto data = weak.lock();
      if (!data) co_return;
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(data->seams_.now() - started).count();
      Events::transcriptFinished(n, minutes, seconds);
      if (stop.stop_requested()) co_return;
      delay = data->seams_.firstBackOff;
    }
  }
}

// A job kept from an earlier attempt is followed first, and the source is sent anew only if that
// job is gone. One call sends at most once: a job just sent that turns out gone is a failure, not
// a reason to send again.
QCoro::Task<TranscriptionJob::Ended> TranscriptionJob::transcribe(std::weak_ptr<TranscriptionJob> weak, Source source,
                                                                  Share share, std::stop_token stop) {
  std::optional<std::string> pending;
  {
    auto data = weak.lock();
    if (!data) co_return Stop{Kind::cancelled, {}};
    pending = data->episode_->package().pendingTranscript(source.id);
  }
  if (pending) {
    const QString job = QString::fromStdString(*pending);
    const Ended resumed = co_await follow(weak, job, source, share, stop);
    // Offline and cancelled ends come back here with the id still in the package, so the next
    // attempt resumes the same job without compressing or uploading again.
    if (!resumed || resumed->kind != Kind::gone) co_return resumed;
    if (!co_await forgetAndCancel(weak, source.id, job)) co_return Stop{Kind::cancelled, {}};
  }
  auto sent = co_await send(weak, source, share, stop);
  if (auto* stopped = std::get_if<Stop>(&sent)) co_return *stopped;
  const QString job = std::get<QString>(sent);
  const Ended followed = co_await follow(weak, job, source, share, stop);
  if (!followed || followed->kind != Kind::gone) co_return followed;
  if (!co_await forgetAndCancel(weak, source.id, job)) co_return Stop{Kind::cancelled, {}};
  co_return failed(u"upload"_s);
}

// False means the TranscriptionJob no longer exists and the caller must end as cancelled. What the
// service answers to the cancel is not looked at.
QCoro::Task<bool> TranscriptionJob::forgetAndCancel(std::weak_ptr<TranscriptionJob> weak, VezuveVor::EntityID source,
                                                    QString job) {
  std::shared_ptr<TranscriptService> service;
  {
    auto data = weak.lock();
    if (!data) co_return false;
    service = data->service();
    data->forget(source);
  }
  if (service) co_await service->cancel(job);
  co_return true;
}

// Fills the first half of the source's share: compressing takes the first tenth, uploading the
// next four. For a share of 0.25 to 0.5 the bar stands at 0.275 once compressed and at 0.375 once
// uploaded, where follow takes over.
QCoro::Task<std::variant<QString, TranscriptionJob::Stop>> TranscriptionJob::send(std::weak_ptr<TranscriptionJob> weak,
                                                                                  Source source, Share share,
                                                                                  std::stop_token stop) {
  using Sent = std::variant<QString, Stop>;
  VezuveVor::EpisodePackage package;
  std::shared_ptr<TranscriptService> service;
  std::shared_ptr<Transfer> transfer;
  std::optional<QString> language;
  QString root;
  {
    auto data = weak.lock();
    if (!data) co_return Sent{Stop{Kind::cancelled, {}}};
    package = data->episode_->package();
    service = data->service();
    transfer = data->seams_.transfer;
    language = TranscriptionJob::language(data->episode_->episode());
    root = data->seams_.workRoot;
  }
  if (!service || !transfer) co_return Sent{failed(u"unknown"_s)};
  const auto folder = privateFolder(root);
  if (!folder) co_return Sent{failed(u"unreadable"_s)};
  const fs::path file = *folder / ("corvane-transcript-" +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".m4a");
  // Every way out of here removes the copy and its folder.
  struct Removal {
    fs::path folder;
    // Runs at every co_return, after the upload has finished with the file. The error code form is
    // used because a destructor must not throw.
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{*folder};

  const double lo = share.first, hi = share.second;
  const double span = hi - lo;
  // Called from the background thread while compressing, so the value is queued to the main thread
  // and the job is locked there, not here.
  const auto report = [weak](double value) {
    QMetaObject::invokeMethod(
        qApp, [weak, value] { if (auto data = weak.lock()) data->setProgress(value); }, Qt::QueuedConnection);
  };
  const auto compress = [source, package, file, report, lo, span] {
    return StudioAudio::TranscriptAudio::write(source, package, file,
                                               [&](double x) { report(lo + span * 0.1 * x); });
  };
  const auto compressed = co_await background(compress);
  if (!compressed) co_return Sent{failed(u"unreadable"_s)};
  // Looked at before the service is asked: up to here no job has been issued, so there is nothing
  // to withdraw.
  if (stop.stop_requested()) co_return Sent{Stop{Kind::cancelled, {}}};

  // Rounded up and at least 1: 90.2 seconds are asked for as 91, an empty source as 1.
  const std::int64_t seconds =
      std::max<std::int64_t>(1, std::int64_t(std::ceil(double(std::max<std::int64_t>(source.frames, 0)) / framesPerSecond)));
  const auto asked = co_await service->ask(seconds, language);
  if (!asked) co_return Sent{mapped(asked.error(), false, false)};
  const QUrl upload(asked->uploadUrl.value_or(QString()), QUrl::StrictMode);
  if (!asked->id || !asked->uploadUrl || !upload.isValid() || !usableId(*asked->id))
    co_return Sent{failed(u"refused"_s)};
  const QString id = *asked->id;
  {
    // From the write below on, a quit or a stop leaves the id where transcribe looks for it.
    auto data = weak.lock();
    if (!data) co_return Sent{Stop{Kind::cancelled, {}}};
    (void)package.setPendingTranscript(id.toStdString(), source.id);
  }
  // Takes everything by reference, so it has to be awaited inside send, while the lambda and the
  // locals it reads still exist.
  const auto withdraw = [&]() -> QCoro::Task<> {
    (void)package.setPendingTranscript(std::nullopt, source.id);
    co_await service->cancel(id);
  };
  if (!transfer->usable(upload)) {
    co_await withdraw();
    co_return Sent{failed(u"upload"_s)};
  }
  // Unlike report, this sets the progress directly, without the queue.
  const auto progress = [weak, lo, span](double x) {
    if (auto data = weak.lock()) data->setProgress(lo + span * (0.1 + 0.4 * x));
  };
  const auto put = co_await transfer->upload(QString::fromStdString(file.string()), upload, u"audio/mp4"_s, progress, stop);
  if (put && put->status >= 200 && put->status <= 299) co_return Sent{id};
  // A stop during the upload does not withdraw the job: its id stays, and the next attempt tries
  // to start it, sending again if the service says it is gone.
  if (!put && put.error().kind == Transfer::Failure::Kind::stopped) co_return Sent{Stop{Kind::cancelled, {}}};
  // A network failure is withdrawn too, so the try after the back-off compresses and uploads from
  // the beginning, unlike one that fails while polling.
  co_await withdraw();
  if (!put && put.error().kind == Transfer::Failure::Kind::network) co_return Sent{Stop{Kind::offline, {}}};
  co_return Sent{failed(u"upload"_s)};
}

QCoro::Task<TranscriptionJob::Ended> TranscriptionJob::follow(std::weak_ptr<TranscriptionJob> weak, QString job,
                                                              Source source, Share share, std::stop_token stop) {
  std::shared_ptr<TranscriptService> service;
  Seams seams;
  {
    auto data = weak.lock();
    if (!data) co_return Stop{Kind::cancelled, {}};
    service = data->service();
    seams = data->seams_;
  }
  if (!service) co_return failed(u"unknown"_s);
  // An id that cannot be used is treated as gone before any request is made with it, which makes
  // transcribe send the source.
  if (!usableId(job)) co_return Stop{Kind::gone, {}};
  // Asked for a resumed job as well as a new one; the answer already carries a state, so a job
  // that is done by now is fetched without a single poll.
  auto answer = co_await service->start(job);
  if (!answer) co_return mapped(answer.error(), true, true);
  // The time limit counts from this start, so a resumed job gets the whole of it again.
  const auto started = seams.now();
  const double lo = share.first, hi = share.second;
  const double span = hi - lo;
  const double estimate = estimateSeconds(source);
  // Ten times the estimate, or the shortest bound if that is longer: an hour of sound is estimated
  // at 3600 / 20 + 10 = 190 seconds and given up after 1900. The cap at 1e12 keeps the conversion
  // to whole milliseconds in range.
  const auto bound = std::max<std::chrono::milliseconds>(
      seams.shortestBound, std::chrono::milliseconds(std::int64_t(std::min(estimate * 10.0, 1e12) * 1000.0)));
  while (true) {
    if (answer->state == u"done"_s) {
      const Ended fetched = co_await fetch(weak, answer->answerUrl, source, stop);
      // Returned before the id is forgotten, so an answer that could not be fetched or stored can
      // be asked for again under the same job.
      if (fetched) co_return fetched;
      auto data = weak.lock();
      if (!data) co_return std::nullopt;
      data->forget(source.id);
      data->setProgress(hi);
      co_return std::nullopt;
    }
    if (answer->state == u"failed"_s) {
      if (auto data = weak.lock()) data->forget(source.id);
      co_return failed(answer->failure.value_or(u"provider"_s));
    }
    const auto elapsed = seams.now() - started;
    if (elapsed >= bound) {
      // Given up: the service hears of it and the next attempt sends the source again.
      if (auto data = weak.lock()) data->forget(source.id);
      co_await service->cancel(job);
      co_return failed(u"timeout"_s);
    }
    {
      auto data = weak.lock();
      if (!data) co_return Stop{Kind::cancelled, {}};
      const double t = std::chrono::duration<double>(elapsed).count();
      // From half of the share towards 0.95 of it: at 95 of 190 estimated seconds the bar is at
      // 0.725. A job slower than its estimate rests at 0.95 until it is done.
      data->setProgress(lo + span * (0.5 + 0.45 * std::min(t / estimate, 1.0)));
    }
    if (!co_await pause(seams.poll, stop)) co_return Stop{Kind::cancelled, {}};
    answer = co_await service->get(job);
    // A conflict no longer means gone once the job has started; not found still does.
    if (!answer) co_return mapped(answer.error(), false, true);
  }
}

QCoro::Task<TranscriptionJob::Ended> TranscriptionJob::fetch(std::weak_ptr<TranscriptionJob> weak,
                                                             std::optional<QString> address, Source source,
                                                             std::stop_token stop) {
  std::shared_ptr<Transfer> transfer;
  VezuveVor::EpisodePackage package;
  {
    auto data = weak.lock();
    if (!data) co_return Stop{Kind::cancelled, {}};
    transfer = data->seams_.transfer;
    package = data->episode_->package();
  }
  const QUrl url(address.value_or(QString()), QUrl::StrictMode);
  // Checked before the download, so an answer without a usable address fails the same way as one
  // that is no transcript.
  if (!address || !url.isValid() || !transfer || !transfer->usable(url)) co_return failed(u"answer"_s);
  const auto got = co_await transfer->download(url, answerCap, stop);
  if (!got) {
    if (got.error().kind == Transfer::Failure::Kind::network) co_return Stop{Kind::offline, {}};
    if (got.error().kind == Transfer::Failure::Kind::stopped) co_return Stop{Kind::cancelled, {}};
    co_return failed(u"answer"_s);
  }
  if (got->status != 200) co_return failed(u"answer"_s);
  const QByteArray body = got->body;
  // The answer's words, else no error (not a transcript) or why they could not be written.
  const auto store = [body, package, id = source.id]() -> std::expected<VezuveVor::Transcript, int> {
    // The view points into the body the lambda holds, which lives as long as the parsing does.
    auto transcript = VezuveVor::TranscriptCoding::scribe(std::string_view(body.constData(), std::size_t(body.size())));
    if (!transcript) return std::unexpected(0);
    if (auto written = package.write(*transcript, id); !written) return std::unexpected(errorOf(written.error()));
    return *transcript;
  };
  const auto stored = co_await background(store);
  // Zero stands for a body that is no transcript; other values are the write's error number, kept
  // for the job below.
  if (!stored && stored.error() == 0) co_return failed(u"answer"_s);
  auto data = weak.lock();
  if (!stored) {
    if (data) data->unwritten_ = stored.error();
    co_return failed(u"written"_s);
  }
  if (!data) co_return std::nullopt;  // written: the next opening reads it
  // Added to the open episode after the package has it, back on this side of the background work.
  data->episode_->add(*stored, source.id);
  co_return std::nullopt;
}

}  // namespace Corvane
