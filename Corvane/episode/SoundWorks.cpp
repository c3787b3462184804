/*
 * Makes the processed sounds that an episode wants and lacks, one source at a time on the thread
 * pool, and keeps the finished ones in made_. update() compares the new wants with the old, drops
 * sounds that no longer fit, stops a job that is no longer wanted and starts run() if something is
 * missing. run() picks the first source without a sound, has perform() isolate it when needed and
 * then make it, and repeats until none is left. The wants can change during a wait, so run()
 * checks them again afterwards, and running_ keeps it to a single loop.
 */
#include "SoundWorks.hpp"

#include "StudioAudio/sound/SoundMaking.hpp"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <system_error>

namespace Corvane {

namespace {

constexpr double isolationShare = 0.7;

bool cancelled(const StudioAudio::ExportError& error) {
  return error.kind == StudioAudio::ExportError::Kind::cancelled;
}

// The rebuilt file a document names, when it exists and, links followed, lies in the package.
std::optional<std::filesystem::path> rebuiltFile(const VezuveVor::EpisodePackage& package, const std::string& named) {
  const auto path = package.file(named);
  if (!path) return std::nullopt;
  std::error_code error;
  const auto real = std::filesystem::canonical(*path, error);
  if (error) return std::nullopt;
  const auto folder = std::filesystem::canonical(package.url, error);
  if (error) return std::nullopt;
  // Compares whole path components, so a folder /a/ep does not take in /a/ep2/x; the package
  // folder itself is refused as well.
  const auto [end, inside] = std::ranges::mismatch(folder, real);
  if (end != folder.end() || inside == real.end()) return std::nullopt;
  if (!std::filesystem::is_regular_file(real, error)) return std::nullopt;
  return path;
}

}  // namespace

SoundWorks::Maker SoundWorks::Maker::studio() {
  return {[](const VezuveVor::Source& source, const VezuveVor::EpisodePackage& package, const Progress& progress,
             std::stop_token stop) { return StudioAudio::SoundMaking::isolate(source, package, progress, stop); },
          [](const VezuveVor::Source& source, const VezuveVor::StudioSound::Amounts& amounts,
             const VezuveVor::EpisodePackage& package, const Progress& progress, std::stop_token stop) {
            return StudioAudio::SoundMaking::make(source, amounts, package, progress, stop);
          }};
}

SoundWorks::SoundWorks(VezuveVor::EpisodePackage package, Maker maker, QObject* parent)
    : QObject(parent), package_(std::move(package)), maker_(std::move(maker)) {
  StudioAudio::SoundMaking::removeLeftovers(package_);
}

SoundWorks::~SoundWorks() {
  // Only asks the job to stop and does not wait: the work on the pool holds its own copies of what
  // it uses and ends without this object.
  if (job_) job_->stop->request_stop();
}

void SoundWorks::close() {
  if (closed_) return;
  closed_ = true;
  if (job_) job_->stop->request_stop();
}

std::vector<SoundWorks::Want> SoundWorks::wanted(const VezuveVor::Episode& episode,
                                                 const VezuveVor::EpisodePackage& package) {
  std::map<std::string, std::string> rebuilt;
  if (episode.sound && episode.sound->on && episode.sound->rebuild) rebuilt = episode.sound->rebuild->files;
  std::vector<Want> wants;
  for (auto& [source, amounts] : episode.studioSoundWork()) {
    std::optional<std::filesystem::path> file;
    if (const auto named = rebuilt.find(source.id.value); named != rebuilt.end())
      file = rebuiltFile(package, named->second);
    wants.push_back({source, amounts, std::move(file)});
  }
  return wants;
}

bool SoundWorks::ready() const {
  // A failed run is not ready either, while an episode that wants nothing is ready as soon as the
  // state is idle.
  if (state_.kind != State::Kind::idle) return false;
  return std::ranges::all_of(wanted_, [&](const Want& want) { return made_.contains(want.source.id); });
}

void SoundWorks::setAfter(bool after) {
  if (after_ == after) return;
  after_ = after;
  Q_EMIT afterChanged();
  onHeard();
}

std::optional<std::filesystem::path> SoundWorks::expected(const Want& want) const {
  if (want.rebuilt) return want.rebuilt;
  return package_.processed(want.source.id, want.amounts);
}

bool SoundWorks::isWanted(const Want& want) const { return std::ranges::find(wanted_, want) != wanted_.end(); }

void SoundWorks::update(const VezuveVor::Episode& episode) {
  if (closed_) return;
  auto wants = wanted(episode, package_);
  // Equal wants change nothing, so after a failed run the same source is tried again only once the
  // wants differ.
  if (wants == wanted_) return;
  const bool wasReady = ready();
  wanted_ = std::move(wants);
  if (ready() != wasReady) Q_EMIT readyChanged();

  Made kept;
  for (const auto& [id, sound] : made_) {
    const bool expectedHere = std::ranges::any_of(
        wanted_, [&](const Want& want) { return want.source.id == id && expected(want) == sound.file; });
    if (expectedHere) kept.emplace(id, sound);
  }
  // A rebuilt file that exists counts as made at once, so run() passes its source by.
  for (const Want& want : wanted_) {
    std::error_code error;
    if (want.rebuilt && std::filesystem::exists(*want.rebuilt, error))
      kept[want.source.id] = StudioAudio::MadeSound{*want.rebuilt, 1.0f};
  }
  if (kept != made_) {
    setMade(std::move(kept));
    onHeard();
  }

  if (job_) {
    // Isolation takes the source but no amounts, so it goes on when only they change: clean moved
    // from one value above 0 to another keeps the job, clean moved to 0 stops it. Making depends
    // on the amounts and goes on only for the same want.
    const bool goesOn =
        isWanted(job_->want) || (job_->isolating && std::ranges::any_of(wanted_, [&](const Want& want) {
                                   return want.source.id == job_->want.source.id && want.amounts.clean > 0;
                                 }));
    if (!goesOn) job_->stop->request_stop();
  }

  if (wanted_.empty()) {
    // Clears a failure left from an earlier run; with nothing wanted, ready() then turns true.
    if (!running_ && state_.kind != State::Kind::idle) setState({State::Kind::idle, 0});
    return;
  }
  const bool missing = std::ranges::any_of(wanted_, [&](const Want& want) { return !made_.contains(want.source.id); });
  if (!running_ && missing) {
    // Set before the call, because run() starts working at once, up to its first wait. A run
    // already going finds new wants by itself.
    running_ = true;
    run();  // runs on by itself; it looks at the object again after every wait
  }
}

QCoro::Task<> SoundWorks::run() {
  QPointer<SoundWorks> self(this);
  for (;;) {
    if (closed_) break;
    const auto next = std::ranges::find_if(wanted_, [&](const Want& want) { return !made_.contains(want.source.id); });
    if (next == wanted_.end()) break;
    // A copy, since update() may replace wanted_ while this source is worked on.
    const Want want = *next;
    const double total = static_cast<double>(wanted_.size());
    const double done =
        static_cast<double>(std::ranges::count_if(wanted_, [&](const Want& w) { return made_.contains(w.source.id); }));
    auto progress = [self, done, total](double start, double share) {
      return [self, done, total, start, share](double fraction) {
        if (!self || !self->running_) return;
        // With two sources, one of them made, isolation half way gives (1 + 0 + 0.5 * 0.7) / 2 =
        // 0.675, and making half way gives (1 + 0.7 + 0.5 * 0.3) / 2 = 0.925.
        const double value = std::min((done + start + fraction * share) / total, 1.0);
        const State working{State::Kind::working, value};
        if (self->state_ != working) self->setState(working);
      };
    };

    double start = 0;
    if (want.amounts.clean > 0) {
      Work isolation = [isolate = maker_.isolate, source = want.source](
                           const VezuveVor::EpisodePackage& package, const Progress& report,
                           std::stop_token stop) -> Result {
        auto isolated = isolate(source, package, report, stop);
        if (!isolated) return std::unexpected(isolated.error());
        return std::optional<StudioAudio::MadeSound>{};
      };
      const auto reporting = progress(0, isolationShare);
      const Result result = co_await perform(want, true, isolation, reporting);
      // The object may have gone during the wait, so this comes before any member is read. closed_
      // is next, so that whatever a closed object's job gave is not taken for a failure.
      if (!self) co_return;
      if (closed_) break;
      // A stopped job is no failure; the loop looks at the wants afresh. Another error ends the
      // whole run, with later sources left unmade.
      if (!result && cancelled(result.error())) continue;
      if (!result) co_return endRun(State::Kind::failed);
      start = isolationShare;
    }
    if (!isWanted(want)) continue;
    Work making = [make = maker_.make, source = want.source, amounts = want.amounts](
                      const VezuveVor::EpisodePackage& package, const Progress& report,
                      std::stop_token stop) -> Result {
      auto sound = make(source, amounts, package, report, stop);
      if (!sound) return std::unexpected(sound.error());
      return std::optional<StudioAudio::MadeSound>{*sound};
    };
    const auto reporting = progress(start, 1.0 - start);
    const Result result = co_await perform(want, false, making, reporting);
    if (!self) co_return;
    if (closed_) break;
    if (!result && cancelled(result.error())) continue;
    if (!result) co_return endRun(State::Kind::failed);
    // A sound finished after its want changed is not put in made_, and the next turn picks what is
    // wanted now.
    if (*result && isWanted(want)) {
      Made made = made_;
      made[want.source.id] = **result;
      setMade(std::move(made));
      onHeard();
    }
  }
  endRun(State::Kind::idle);
}

void SoundWorks::endRun(State::Kind end) {
  // Cleared before the signal, so that a listener calling update() on stateChanged can start a new
  // run.
  running_ = false;
  if (state_.kind != end) setState({end, 0});
}

QCoro::Task<SoundWorks::Result> SoundWorks::perform(const Want& want, bool isolating, const Work& work,
                                                    const std::function<void(double)>& progress) {
  auto stop = std::make_shared<std::stop_source>();
  // Progress goes to the main thread as a call of its own; the work never waits for it.
  auto report = [progress](double fraction) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [progress, fraction] { progress(fraction); }, Qt::QueuedConnection);
  };
  job_ = Job{want, isolating, stop};
  QPointer<SoundWorks> self(this);
  const auto step = [work, package = package_, report, stop] { return work(package, report, stop->get_token()); };
  auto future = QtConcurrent::run(QThreadPool::globalInstance(), step);
  Result result = co_await future;
  if (self) job_.reset();
  co_return result;
}

void SoundWorks::setState(State state) {
  if (state_ == state) return;
  // ready() depends on state_, so it is read before and after the change, and readyChanged goes
  // out only when the answer flips.
  const bool wasReady = ready();
  state_ = state;
  Q_EMIT stateChanged();
  if (ready() != wasReady) Q_EMIT readyChanged();
}

void SoundWorks::setMade(Made made) {
  if (made_ == made) return;
  const bool wasReady = ready();
  made_ = std::move(made);
  Q_EMIT madeChanged();
  if (ready() != wasReady) Q_EMIT readyChanged();
}

}  // namespace Corvane

#include "moc_SoundWorks.cpp"
