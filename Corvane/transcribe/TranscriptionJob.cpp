#include "TranscriptionJob.hpp"

#include "BackendTranscripts.hpp"
#include "Hearings.hpp"
#include "OpenEpisode.hpp"
#include "SpeechModels.hpp"
#include "StudioSettings.hpp"
#include "TranscriptionJobs.hpp"
#include "Transfer.hpp"

#include "Corvane/Backend/Environment.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"
#include "Events.hpp"
#include "Tandry/Auth/Auth.hpp"
#include "Tandry/Client/TandryClient.hpp"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

using VezuveVor::EntityID;
using VezuveVor::Source;

constexpr char consentKey[] = "transcriptConsent";

// The voice regions of a source as the recogniser's planning takes them.
StudioAudio::Dictation::Voice voiceOf(const std::optional<std::vector<VezuveVor::FrameRange>>& voice) {
  if (!voice) return std::nullopt;
  std::vector<AudioCore::FrameRange> regions;
  regions.reserve(voice->size());
  for (const auto& range : *voice) regions.push_back({range.start, range.end});
  return regions;
}

}  // namespace

TranscriptionJob::Seams TranscriptionJob::Seams::live() {
  Seams seams;
  seams.service = [] {
    return std::make_shared<BackendTranscripts>([] { return Backend::td(); });
  };
  seams.transfer = std::make_shared<Transfer>();
  // The hosted road is there only while someone is signed in: the client exists without an account.
  seams.hosted = [] {
    const auto& client = Backend::td();
    return client && client->auth()->state()->isSignedIn();
  };
  seams.settings = [] { return std::make_unique<StudioSettings>(); };
  // The best recogniser installed for the language: a Whisper model, else the built-in one.
  seams.hear = [](const Seams::Listen& listen) -> std::optional<StudioAudio::Dictation::HeardWords> {
    // The built-in recogniser hears only where the person chose it.
    const auto store = SpeechModels::store();
    if (!listen.builtIn && !StudioAudio::whisperHears(listen.language, store)) return std::nullopt;
    const auto chosen = StudioAudio::chooseSpeech(listen.language, {}, store);
    if (!chosen) return std::nullopt;
    return StudioAudio::Dictation::heardWords(listen.file, listen.language, *chosen->speech,
                                              {listen.stop, listen.frames,
                                               [progress = listen.progress](const StudioAudio::Dictation::Progress& p) {
                                                 if (progress) progress(p.fraction, p.done, p.pieces);
                                               },
                                               listen.from, listen.kept},
                                              voiceOf(listen.voice));
  };
  // The parts the recogniser chosen for the language cuts a file in, as it will hear it.
  seams.parts = [](std::int64_t frames, const std::vector<VezuveVor::FrameRange>& voice,
                   const std::string& language) -> std::size_t {
    const auto chosen = StudioAudio::chooseSpeech(language, {}, SpeechModels::store());
    if (!chosen || frames <= 0) return 1;
    const auto regions = voiceOf(voice);
    return std::max<std::size_t>(1, StudioAudio::Dictation::pieces(*regions, frames, chosen->speech->pieceLengths()).size());
  };
  // A Whisper model's speed here, kept for the settings page.
  seams.finished = [](const std::string& language, double audioSeconds, double wallSeconds) {
    const auto chosen = StudioAudio::chooseSpeech(language, {}, SpeechModels::store());
    if (chosen && chosen->whisper)
      SpeechModels::recordSpeed(QString::fromStdString(chosen->name), audioSeconds, wallSeconds);
  };
  seams.canHear = [](const std::string& language) { return StudioAudio::canHear(language, SpeechModels::store()); };
  seams.whisper = [](const std::string& language) {
    return StudioAudio::whisperHears(language, SpeechModels::store());
  };
  // The studio's downloads of models, as the application gave them (none: nothing is offered).
  seams.downloads = SpeechModels::downloads();
  seams.now = [] { return std::chrono::steady_clock::now(); };
  return seams;
}

TranscriptionJob::TranscriptionJob(std::shared_ptr<OpenEpisode> episode, Seams seams)
    : episode_(std::move(episode)), seams_(std::move(seams)) {
  connect(episode_.get(), &OpenEpisode::hearingChanged, this, [this] {
    if (followTakes()) Q_EMIT stateChanged();
  });
  // Opened with a job to go on with: it begins once the stored words are read.
  connect(episode_.get(), &OpenEpisode::transcriptsReadChanged, this, [this] {
    if (!resuming_) return;
    resuming_ = false;
    begin();
    if (!task_) release();
  });
  // Made while takes of the episode are heard on their own (a take just stopped): their hearing
  // holds the place from the first look.
  takesHeard_ = takesHeard();
}

TranscriptionJob::~TranscriptionJob() {
  // The episode is closing: every wait of a running job ends, and the job returns.
  if (task_) task_->request_stop();
  Hearings::shared().setHeard(episode_->url().toLocalFile(), false);
}

std::shared_ptr<TranscriptService> TranscriptionJob::service() const {
  return seams_.service ? seams_.service() : nullptr;
}

bool TranscriptionJob::takesHeard() const { return state_ == State::idle && !episode_->hearing().empty(); }

bool TranscriptionJob::followTakes() {
  const bool now = takesHeard();
  if (now == takesHeard_) return false;
  takesHeard_ = now;
  // Their hearing says nothing of how far it has come: the bar stands at its start, not where the
  // last job left it.
  if (now) setProgress(0);
  return true;
}

std::vector<Source> TranscriptionJob::waiting() const {
  const auto& document = episode_->episode();
  const auto& transcripts = episode_->transcripts();
  // A take heard on its own gets its words from that hearing, so each source is heard once.
  const auto hearing = episode_->hearing();
  std::vector<Source> sources;
  for (const Source& source : document.sources) {
    if ((transcripts.contains(source.id) && !again_.contains(source.id)) || hearing.contains(source.id)) continue;
    const bool used = std::any_of(document.takes.begin(), document.takes.end(),
                                  [&source](const auto& take) { return take.source == source.id; });
    if (used) sources.push_back(source);
  }
  return sources;
}

std::optional<std::vector<EntityID>> TranscriptionJob::waitingKey() const {
  if (!episode_->transcriptsRead()) return std::nullopt;
  std::vector<EntityID> ids;
  for (const Source& source : waiting()) ids.push_back(source.id);
  return ids;
}

std::optional<QString> TranscriptionJob::language(const VezuveVor::Episode& episode) {
  const QString text = QString::fromStdString(episode.language).trimmed();
  if (text.isEmpty()) return std::nullopt;
  // The language code of the identifier: "pt-BR" and "pt_BR" give "pt".
  const QString code = text.section(QRegularExpression(u"[-_@.]"_s), 0, 0).toLower();
  static const QRegularExpression letters(u"^[a-z]{2,3}$"_s);
  if (!letters.match(code).hasMatch()) return std::nullopt;
  return code;
}

bool TranscriptionJob::usableId(const QString& id) {
  static const QRegularExpression segment(u"^[A-Za-z0-9][A-Za-z0-9._~-]{0,127}$"_s);
  return segment.match(id).hasMatch() && id != u".."_s;
}

bool TranscriptionJob::consented() const {
  return settings()->value(QLatin1StringView(consentKey), false).toBool();
}

std::string TranscriptionJob::hereLanguage() const {
  return language(episode_->episode()).value_or(u"en"_s).toStdString();
}

bool TranscriptionJob::hereOffered() const {
  return seams_.canHear && seams_.hear && seams_.canHear(hereLanguage());
}

bool TranscriptionJob::builtInChosen() const {
  return SpeechModels::builtInChosen(*settings());
}

bool TranscriptionJob::hereReady() const {
  if (!hereOffered()) return false;
  return !seams_.whisper || seams_.whisper(hereLanguage()) || builtInChosen();
}

std::optional<TranscriptionJob::Seams::Offer> TranscriptionJob::offered() const {
  if (hereReady() || !seams_.downloads.offer) return std::nullopt;
  return seams_.downloads.offer(hereLanguage());
}

void TranscriptionJob::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  followTakes();
  Hearings::shared().setHeard(episode_->url().toLocalFile(), state_ == State::working || state_ == State::downloading);
  Q_EMIT stateChanged();
}

void TranscriptionJob::setUnkept(int error) {
  if (unkept_ == error) return;
  unkept_ = error;
  Q_EMIT stateChanged();
}

void TranscriptionJob::setParts(std::size_t heard, std::size_t of) {
  if (parts_ == std::pair{heard, of}) return;
  parts_ = {heard, of};
  Q_EMIT progressChanged();
}

void TranscriptionJob::setProgress(double progress) {
  if (!std::isfinite(progress) || progress_ == progress) return;
  progress_ = std::clamp(progress, 0.0, 1.0);
  Q_EMIT progressChanged();
}

void TranscriptionJob::begin() {
  if (!episode_->transcriptsRead() || task_) return;
  if (waiting().empty()) return setState(State::idle);
  // A transcription on this computer cut short by quitting goes on from the parts it heard.
  if (state_ == State::idle && goOnHere_ && hereReady()) {
    goOnHere_ = false;
    return start(Road::here);
  }
  if (Hearings::shared().take(episode_->url().toLocalFile())) return hearBroughtIn();
  if (state_ != State::idle && state_ != State::consent && state_ != State::model) return;
  const bool hosted = this->hosted();
  if (hosted && consented()) return run();
  // Without an account the road is this computer's: where no Whisper model hears the episode,
  // one is offered first.
  if (!hosted) {
    if (const auto offer = offered()) {
      fetching_ = offer;
      return setState(State::model);
    }
  }
  setState(State::consent);
  Q_EMIT stateChanged();  // the rows also follow who is signed in
}

void TranscriptionJob::resume() {
  if (task_ || state_ != State::idle || resuming_) return;
  const auto& package = episode_->package();
  // The mark is read once, as the episode opens, not on every look of the edit stage.
  goOnHere_ = package.hearsHere();
  bool under = goOnHere_;
  if (!under && hosted() && consented())
    under = std::ranges::any_of(episode_->episode().sources, [&package](const Source& source) {
      return package.pendingTranscript(source.id).has_value();
    });
  if (!under) return;
  // Held until the stored words are read and the job has begun, or found nothing left to hear.
  hold();
  if (!episode_->transcriptsRead()) {
    resuming_ = true;
    return;
  }
  begin();
  if (!task_) release();
}

void TranscriptionJob::hold() { TranscriptionJobs::studio().hold(shared_from_this()); }

void TranscriptionJob::release() { TranscriptionJobs::studio().release(shared_from_this()); }

bool TranscriptionJob::busy() const { return task_ || resuming_ || state_ == State::downloading; }

void TranscriptionJob::stopWhereItStands() {
  if (task_) task_->request_stop();
}

void TranscriptionJob::tryAgain() {
  if (task_ && state_ != State::offline) return;
  if (task_) task_->request_stop();
  task_.reset();
  start(road_);
}

void TranscriptionJob::consent() {
  const auto settings = this->settings();
  settings->setValue(QLatin1StringView(consentKey), true);
  settings->sync();
  run();
}

void TranscriptionJob::run() { start(Road::hosted); }

void TranscriptionJob::hearBroughtIn() {
  if (!SpeechModels::hearOnImport(*settings())) return begin();
  // A running job hears what came in once its tracks are heard; the words read later are begun then.
  if (task_ || !episode_->transcriptsRead()) {
    if (!task_) Hearings::shared().ask(episode_->url().toLocalFile());
    return;
  }
  if (waiting().empty()) return;
  if (hosted() && consented()) return run();
  if (!hereReady()) return begin();
  start(Road::here);
}

void TranscriptionJob::transcribeHere() {
  if (state_ == State::model) {
    // The offer's second button: the person chooses the rough built-in recogniser.
    if (!hereOffered()) return;
    SpeechModels::chooseBuiltIn(*settings());
  } else if (const auto offer = offered()) {
    fetching_ = offer;
    return setState(State::model);
  }
  if (!hereOffered()) return;
  if (task_) task_->request_stop();
  task_.reset();
  start(Road::here);
}

void TranscriptionJob::fetchModel() {
  if (!fetching_ || !seams_.downloads.fetch || task_) return;
  fetchProblem_ = QString();
  fetchText_.clear();
  setProgress(0);
  setState(State::downloading);
  hold();  // the download and the hearing after it outlive the screen, as a job does
  const std::uint64_t fetch = ++fetches_;
  std::weak_ptr<TranscriptionJob> weak = weak_from_this();
  seams_.downloads.fetch(fetching_->id, [weak, fetch](const Seams::Fetched& fetched) {
    auto data = weak.lock();
    if (!data || data->fetches_ != fetch || data->state_ != State::downloading) return;
    if (!fetched.ended) {
      // The bar moves when its text does, from the same figure: told of every few kilobytes, the
      // bar's animation began again before it had moved and stood far behind its text.
      if (data->fetchText_ != fetched.text) {
        data->fetchText_ = fetched.text;
        if (fetched.fraction) data->progress_ = std::clamp(*fetched.fraction, 0.0, 1.0);
        Q_EMIT data->progressChanged();
      }
      return;
    }
    if (fetched.installed && data->hereReady()) return data->start(Road::here);
    data->fetchProblem_ = fetched.problem.isNull() ? u""_s : fetched.problem;
    data->setState(State::model);
    Q_EMIT data->stateChanged();
    data->release();
  });
}

void TranscriptionJob::start(Road road) {
  if (road == Road::hosted && !hosted()) {
    // Signed out meanwhile: the gate says what is needed.
    road_ = road;
    return setState(State::consent);
  }
  road_ = road;
  reason_.clear();
  unkept_ = 0;
  setState(State::working);
  setParts(0, 0);
  setProgress(0);
  Q_EMIT stateChanged();
  task_.emplace();
  hold();
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<TranscriptionJob> weak = weak_from_this();
  const std::stop_token stop = task_->get_token();
  [](std::weak_ptr<TranscriptionJob> weak, std::stop_token stop, std::uint64_t generation, Road road) -> QCoro::Task<> {
    if (road == Road::here) co_await workHere(weak, stop);
    else co_await work(weak, stop);
    // A job that was stopped never clears the handle of the job that replaced it.
    if (auto data = weak.lock(); data && data->generation_ == generation) {
      data->task_.reset();
      data->release();
    }
  }(weak, stop, generation, road);
}

bool TranscriptionJob::canHearAgain() const {
  if (task_ || state_ == State::downloading || !hereReady()) return false;
  return std::ranges::any_of(episode_->transcripts(), [](const auto& kept) { return !kept.second.words.empty(); });
}

void TranscriptionJob::hearAgain(const QStringList& sources) {
  if (!canHearAgain()) return;
  const auto& document = episode_->episode();
  for (const auto& [id, transcript] : episode_->transcripts()) {
    if (!sources.isEmpty() && !sources.contains(QString::fromStdString(id.value))) continue;
    const bool used = std::ranges::any_of(document.takes, [&id](const auto& take) { return take.source == id; });
    if (used) again_.insert(id);
  }
  if (again_.empty()) return;
  partial_.reset();
  start(Road::here);
}

void TranscriptionJob::stop() {
  again_.clear();
  heardAgain_.clear();
  if (state_ == State::downloading) {
    // Cancel: the download stops (kept to go on from), and the offer stands again.
    ++fetches_;
    if (seams_.downloads.cancel && fetching_) seams_.downloads.cancel(fetching_->id);
    setState(State::model);
    return release();
  }
  if (!task_) return;
  task_->request_stop();
  task_.reset();
  ++generation_;
  const bool hosted = road_ == Road::hosted;
  setState(State::stopped);
  if (hosted) {
    Events::transcriptFailed(u"stopped"_s);
    cancelPending(weak_from_this(), waiting());
  } else {
    // Stopped by the person: it does not go on by itself, and the parts heard stay for a try again.
    // (Only a removal, quick enough for the main thread, so that it never overtakes a next start.)
    (void)episode_->package().setHearsHere(false);
  }
  release();
}

void TranscriptionJob::forget(const EntityID& source) {
  (void)episode_->package().setPendingTranscript(std::nullopt, source);
}

bool TranscriptionJob::hosted() const { return seams_.hosted && seams_.hosted(); }

std::unique_ptr<QSettings> TranscriptionJob::settings() const {
  return seams_.settings ? seams_.settings() : std::make_unique<StudioSettings>();
}

std::vector<TranscriptionJob::Unreadable> TranscriptionJob::unreadable() const {
  const auto& unreadable = episode_->unreadable();
  std::vector<Unreadable> found;
  if (unreadable.empty()) return found;
  for (const Source& source : waiting()) {
    const auto kept = unreadable.find(source.id);
    if (kept == unreadable.end()) continue;
    const std::string& name = source.name.empty() ? source.id.value : source.name;
    found.push_back({QString::fromStdString(name), u"transcripts/"_s + QString::fromStdString(kept->second)});
  }
  return found;
}

// The system's error number of a failed write; a path leading out of the package is refused.
int TranscriptionJob::errorOf(const VezuveVor::DocumentError& error) {
  if (error.kind == VezuveVor::DocumentError::Kind::io && error.errorNumber != 0) return error.errorNumber;
  return error.kind == VezuveVor::DocumentError::Kind::outside ? EACCES : EIO;
}

}  // namespace Corvane
