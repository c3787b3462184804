#include "TranscribeData.hpp"

#include "Background.hpp"
#include "BackendTranscripts.hpp"
#include "Connection.hpp"
#include "Events.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "TranscribeTexts.hpp"
#include "TranscriptionJobs.hpp"
#include "Transfer.hpp"

#include "Corvane/Backend/Environment.hpp"
#include "StudioAudio/export/TranscriptAudio.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/DictationPiece.hpp"
#include "StudioAudio/dictation/SpeechChoice.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"
#include "StudioAudio/sound/VoiceActivity.hpp"
#include "Tandry/Auth/Auth.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "VezuveVor/base/PrivateFolders.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"
#include "Hearings.hpp"
#include "SpeechModels.hpp"
#include "StudioSettings.hpp"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace Corvane {

namespace {

using VezuveVor::EntityID;
using VezuveVor::Source;
using Kind = TranscribeData::Stop::Kind;

constexpr char consentKey[] = "transcriptConsent";
constexpr qint64 answerCap = 64LL << 20;
constexpr double framesPerSecond = 48000.0;

TranscribeData::Stop failed(QString reason) { return {Kind::failed, std::move(reason)}; }

// What the words heard of a source of this length can take as a part: room for far more words a
// second than anyone speaks, so that a part no pass wrote is never read whole.
std::size_t partLimit(std::int64_t frames) {
  const double seconds = std::ceil(double(std::max<std::int64_t>(frames, 0)) / framesPerSecond);
  return (std::size_t{64} << 10) + std::size_t(std::min(seconds, 1e9)) * (std::size_t{4} << 10);
}

// The words heard so far of a source in the language, as an earlier pass kept them, or none. The
// part is read as anyone could have left it: one that is no regular file, longer than the source
// can hold, no such record or reaching past the source's end is set aside (kept beside, never
// removed) and its stretch heard again; words outside the source are dropped.
std::optional<StudioAudio::TakeHearing::Heard> keptPart(const VezuveVor::EpisodePackage& package, const Source& source,
                                                       const std::string& language) {
  const auto setAside = [&] { (void)package.setAside(package.transcriptPart(source.id)->filename().string()); };
  const auto bytes = package.transcriptPartBytes(source.id, partLimit(source.frames));
  if (!bytes) {
    if (bytes.error() != VezuveVor::DocumentError::io(ENOENT)) setAside();
    return std::nullopt;
  }
  auto heard = StudioAudio::TakeHearing::Heard::decoded(*bytes);
  if (!heard || heard->to > source.frames) {
    setAside();
    return std::nullopt;
  }
  if (heard->language != language) return std::nullopt;
  std::erase_if(heard->words, [&source](const VezuveVor::TimedWord& word) {
    return word.start < 0 || word.end < word.start || word.end > source.frames;
  });
  return heard;
}

// The system's error number of a failed write; a path leading out of the package is refused.
int errorOf(const VezuveVor::DocumentError& error) {
  if (error.kind == VezuveVor::DocumentError::Kind::io && error.errorNumber != 0) return error.errorNumber;
  return error.kind == VezuveVor::DocumentError::Kind::outside ? EACCES : EIO;
}

// Which of the texts says why a write failed: a full disk, a folder that may not be written, or
// what the system said.
const QString& byCause(int error, const QString& room, const QString& access, const QString& other) {
  if (error == ENOSPC || error == EDQUOT) return room;
  if (error == EACCES || error == EPERM || error == EROFS) return access;
  return other;
}

QString notWritten(int error, const QString& room, const QString& access, const QString& other) {
  const QString& text = byCause(error, room, access, other);
  return &text == &room ? text : text.arg(QString::fromStdString(std::generic_category().message(error)));
}

// A transcript heard here that could not be stored: the system's error number.
struct Unwritten {
  int error = EIO;
};

// A service failure as the exchange tells them apart; `gone` names the cases that mean the job
// is unknown to the service or will not start.
TranscribeData::Stop mapped(const TranscriptService::Failure& failure, bool conflictGone, bool notFoundGone) {
  using F = TranscriptService::Failure::Kind;
  if (failure.kind == F::network) return {Kind::offline, {}};
  if ((failure.kind == F::conflict && conflictGone) || (failure.kind == F::notFound && notFoundGone))
    return {Kind::gone, {}};
  return failed(failure.code.isEmpty() ? u"unknown"_s : failure.code);
}

// The private folder (0700) that holds a compressed copy while it is sent, in the user's own
// runtime folder, never the shared temporary one.
std::optional<fs::path> privateFolder(const QString& root) {
  QString base = root;
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = Launch::current().caches;
  if (base.isEmpty() || !VezuveVor::makePrivateFolders(base.toStdString())) return std::nullopt;
  std::string pattern = (fs::path(base.toStdString()) / "corvane-transcript-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;  // mkdtemp makes it 0700
  return fs::path(pattern);
}

std::int64_t minutesOf(const std::vector<Source>& sources) {
  std::int64_t minutes = 0;
  for (const Source& source : sources)
    minutes += std::int64_t(std::ceil(double(std::max<std::int64_t>(source.frames, 0)) / framesPerSecond / 60.0));
  return minutes;
}

// The service's estimate of a job: a twentieth of the source's playing time plus 10 seconds.
double estimateSeconds(const Source& source) { return double(std::max<std::int64_t>(source.frames, 0)) / framesPerSecond / 20.0 + 10.0; }

// The voice regions of a source as the recogniser's planning takes them.
StudioAudio::Dictation::Voice voiceOf(const std::optional<std::vector<VezuveVor::FrameRange>>& voice) {
  if (!voice) return std::nullopt;
  std::vector<AudioCore::FrameRange> regions;
  regions.reserve(voice->size());
  for (const auto& range : *voice) regions.push_back({range.start, range.end});
  return regions;
}

}  // namespace

TranscribeData::Seams TranscribeData::Seams::live() {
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

TranscribeData::TranscribeData(std::shared_ptr<OpenEpisode> episode, Seams seams)
    : episode_(std::move(episode)), seams_(std::move(seams)) {
  const auto follow = [this] {
    const bool now = shown();
    if (now == shown_) return;
    shown_ = now;
    Q_EMIT shownChanged();
  };
  connect(episode_.get(), &OpenEpisode::historyChanged, this, follow);
  connect(episode_.get(), &OpenEpisode::transcriptsChanged, this, follow);
  connect(episode_.get(), &OpenEpisode::transcriptsReadChanged, this, follow);
  connect(this, &TranscribeData::stateChanged, this, follow);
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
  // Made while takes of the episode are heard on their own (a take just stopped): the area holds
  // their place from the first look, and lets it go when their words come.
  takesHeard_ = takesHeard();
  shown_ = shown();
}

TranscribeData::~TranscribeData() {
  // The episode is closing: every wait of a running job ends, and the job returns.
  if (task_) task_->request_stop();
  Hearings::shared().setHeard(episode_->url().toLocalFile(), false);
}

std::shared_ptr<TranscriptService> TranscribeData::service() const {
  return seams_.service ? seams_.service() : nullptr;
}

bool TranscribeData::shown() const {
  const auto& document = episode_->episode();
  if (document.takes.empty()) return false;
  if (state_ == State::idle) return takesHeard();
  // A job that runs, or ended short, holds the place until every track is heard, so that no
  // track's words read as the whole transcript meanwhile.
  if (state_ != State::consent && state_ != State::model) return true;
  // A track whose words could not be read holds the place too, with the offer to hear it again.
  if (!unreadableNote().isEmpty()) return true;
  for (const auto& [id, transcript] : episode_->transcripts())
    if (!transcript.words.empty()) return false;
  return true;
}

bool TranscribeData::takesHeard() const { return state_ == State::idle && !episode_->hearing().empty(); }

bool TranscribeData::followTakes() {
  const bool now = takesHeard();
  if (now == takesHeard_) return false;
  takesHeard_ = now;
  // Their hearing says nothing of how far it has come: the bar stands at its start, not where the
  // last job left it.
  if (now) setProgress(0);
  return true;
}

std::vector<Source> TranscribeData::waiting() const {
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

std::optional<std::vector<EntityID>> TranscribeData::waitingKey() const {
  if (!episode_->transcriptsRead()) return std::nullopt;
  std::vector<EntityID> ids;
  for (const Source& source : waiting()) ids.push_back(source.id);
  return ids;
}

std::optional<QString> TranscribeData::language(const VezuveVor::Episode& episode) {
  const QString text = QString::fromStdString(episode.language).trimmed();
  if (text.isEmpty()) return std::nullopt;
  // The language code of the identifier: "pt-BR" and "pt_BR" give "pt".
  const QString code = text.section(QRegularExpression(u"[-_@.]"_s), 0, 0).toLower();
  static const QRegularExpression letters(u"^[a-z]{2,3}$"_s);
  if (!letters.match(code).hasMatch()) return std::nullopt;
  return code;
}

bool TranscribeData::usableId(const QString& id) {
  static const QRegularExpression segment(u"^[A-Za-z0-9][A-Za-z0-9._~-]{0,127}$"_s);
  return segment.match(id).hasMatch() && id != u".."_s;
}

bool TranscribeData::consented() const {
  auto settings = seams_.settings ? seams_.settings() : std::unique_ptr<QSettings>(std::make_unique<StudioSettings>());
  return settings->value(QLatin1StringView(consentKey), false).toBool();
}

std::string TranscribeData::hereLanguage() const {
  return language(episode_->episode()).value_or(u"en"_s).toStdString();
}

bool TranscribeData::hereOffered() const {
  return seams_.canHear && seams_.hear && seams_.canHear(hereLanguage());
}

bool TranscribeData::builtInChosen() const {
  auto settings = seams_.settings ? seams_.settings() : std::unique_ptr<QSettings>(std::make_unique<StudioSettings>());
  return SpeechModels::builtInChosen(*settings);
}

bool TranscribeData::hereReady() const {
  if (!hereOffered()) return false;
  return !seams_.whisper || seams_.whisper(hereLanguage()) || builtInChosen();
}

std::optional<TranscribeData::Seams::Offer> TranscribeData::offered() const {
  if (hereReady() || !seams_.downloads.offer) return std::nullopt;
  return seams_.downloads.offer(hereLanguage());
}

bool TranscribeData::needsAccount() const {
  const bool hosted = seams_.hosted && seams_.hosted();
  return !hosted && (state_ == State::consent || state_ == State::failed || state_ == State::stopped ||
                     state_ == State::offline || state_ == State::model);
}

// The gate's rows.

QString TranscribeData::icon() const {
  switch (state_) {
    case State::consent:
      return needsAccount() ? u"sf:waveform"_s : u"sf:lock.shield"_s;
    case State::offline:
      return u"sf:wifi.slash"_s;
    case State::model:
      return u"sf:arrow.down.circle"_s;
    default:
      return u"sf:exclamationmark.triangle"_s;
  }
}

QString TranscribeData::title() const {
  using namespace TranscribeTexts;
  switch (state_) {
    case State::consent:
      return needsAccount() ? localTitle : consentTitle;
    case State::offline:
      return offlineTitle;
    case State::model:
      return modelTitle;
    default:
      return stoppedTitle;
  }
}

QString TranscribeData::unreadableNote() const {
  const auto& unreadable = episode_->unreadable();
  if (unreadable.empty()) return {};
  QStringList names, kept;
  for (const Source& source : waiting()) {
    const auto found = unreadable.find(source.id);
    if (found == unreadable.end()) continue;
    names.append(source.name.empty() ? QString::fromStdString(source.id.value) : QString::fromStdString(source.name));
    kept.append(u"transcripts/"_s + QString::fromStdString(found->second));
  }
  if (names.isEmpty()) return {};
  const auto joined = [](QStringList list) {
    const QString last = list.takeLast();
    return list.isEmpty() ? last : list.join(u", "_s) + u" and "_s + last;
  };
  return TranscribeTexts::unreadableWords.arg(joined(names), joined(kept));
}

QString TranscribeData::reason() const {
  const QString said = gateReason();
  if (state_ == State::idle || state_ == State::working || state_ == State::downloading) return said;
  const QString note = unreadableNote();
  if (note.isEmpty()) return said;
  return said.isEmpty() ? note : note + u" "_s + said;
}

QString TranscribeData::gateReason() const {
  using namespace TranscribeTexts;
  switch (state_) {
    case State::consent:
      return needsAccount() ? (hereOffered() ? localReason : QString()) : consentReason;
    case State::offline:
      return offlineReason;
    case State::model:
      return fetching_ ? modelReason.arg(fetching_->name, fetching_->sizes) : QString();
    case State::stopped:
      return userStoppedReason;
    case State::failed:
      if (road_ == Road::here && reason_ == u"engine"_s && partial_) {
        const std::string name = partial_->name.empty() ? std::string("the recording") : partial_->name;
        const QString sentence = QString::fromStdString(partial_->unheard.sentence(name));
        return (partial_->again ? partLeftOut : partKept).arg(sentence);
      }
      if (reason_ == u"written"_s) return notWritten(unwritten_, notSavedRoom, notSavedAccess, notSavedOther);
      if (road_ == Road::here) return reason_ == u"answer"_s ? answerReason : hereFailedReason;
      if (reason_ == u"unreadable"_s) return unreadableReason;
      if (reason_ == u"answer"_s) return answerReason;
      if (reason_ == u"timeout"_s) return timeoutReason;
      return serviceReason;
    default:
      return serviceReason;
  }
}

QString TranscribeData::actionTitle() const {
  using namespace TranscribeTexts;
  switch (state_) {
    case State::consent:
      if (needsAccount()) return hereOffered() ? TranscribeTexts::here : QString();
      return consentAction;
    case State::model:
      return modelAction;
    case State::offline:
    case State::failed:
    case State::stopped:
      // Without an account only the local road can be tried again.
      if (needsAccount() && (road_ != Road::here || !hereOffered())) return QString();
      if (state_ == State::failed && road_ == Road::here && reason_ == u"engine"_s && partial_) return goOn;
      return TranscribeTexts::tryAgain;
    default:
      return QString();
  }
}

QString TranscribeData::actionIcon() const {
  if (state_ == State::model) return u"sf:arrow.down.circle"_s;
  const bool local = state_ == State::consent ? needsAccount() : road_ == Road::here;
  return local ? u"sf:laptopcomputer"_s : u"sf:arrow.clockwise"_s;
}

QString TranscribeData::hereTitle() const {
  // Beside the offer of a Whisper model: the built-in recogniser, where it hears the language.
  if (state_ == State::model) return hereOffered() ? TranscribeTexts::builtIn : QString();
  // The second button, beside a hosted action.
  if (needsAccount() || !hereOffered()) return QString();
  switch (state_) {
    case State::consent:
    case State::offline:
      return TranscribeTexts::here;
    case State::failed:
    case State::stopped:
      return road_ == Road::hosted ? TranscribeTexts::here : QString();
    default:
      return QString();
  }
}

QString TranscribeData::problem() const {
  using namespace TranscribeTexts;
  if (state_ != State::model || fetchProblem_.isNull()) return QString();
  return fetchProblem_.isEmpty() ? modelFailedUnsaid : modelFailed.arg(fetchProblem_);
}

QString TranscribeData::hereNote() const {
  if (state_ == State::model) return hereOffered() ? TranscribeTexts::builtInNote : QString();
  if (state_ == State::idle || state_ == State::working || hereOffered()) return QString();
  if (hereLanguage() != "en") return TranscribeTexts::englishOnly;
  return needsAccount() ? TranscribeTexts::noSpeechModel : QString();
}

QString TranscribeData::workingHint() const {
  using namespace TranscribeTexts;
  if (state_ == State::downloading) return TranscribeTexts::downloadingHint;
  // The protection against a kill is gone: said while it is, not left unseen.
  if (state_ == State::working && road_ == Road::here && unkept_ != 0)
    return notWritten(unkept_, unkeptRoom, unkeptAccess, unkeptOther);
  return road_ == Road::here || takesHeard() ? TranscribeTexts::workingHereHint : TranscribeTexts::workingHint;
}

QString TranscribeData::workingTitle() const {
  if (state_ == State::downloading && fetching_) return TranscribeTexts::downloading.arg(fetching_->name);
  return TranscribeTexts::working;
}

QString TranscribeData::heardText() const {
  if (state_ == State::downloading) return fetchText_;
  const auto [heard, of] = parts_;
  if (state_ != State::working || road_ != Road::here || of == 0) return QString();
  return TranscribeTexts::heard.arg(QLocale().toString(qulonglong(heard)), QLocale().toString(qulonglong(of)));
}

QString TranscribeData::stopTitle() const {
  return state_ == State::downloading ? TranscribeTexts::cancel : TranscribeTexts::stop;
}

QString TranscribeData::serviceName() const { return TranscribeTexts::serviceNeedsAccount; }

// The job.

void TranscribeData::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  followTakes();
  Hearings::shared().setHeard(episode_->url().toLocalFile(), state_ == State::working || state_ == State::downloading);
  Q_EMIT stateChanged();
}

void TranscribeData::setUnkept(int error) {
  if (unkept_ == error) return;
  unkept_ = error;
  Q_EMIT stateChanged();
}

void TranscribeData::setParts(std::size_t heard, std::size_t of) {
  if (parts_ == std::pair{heard, of}) return;
  parts_ = {heard, of};
  Q_EMIT progressChanged();
}

void TranscribeData::setProgress(double progress) {
  if (!std::isfinite(progress) || progress_ == progress) return;
  progress_ = std::clamp(progress, 0.0, 1.0);
  Q_EMIT progressChanged();
}

void TranscribeData::setReason(QString reason) {
  if (reason_ == reason) return;
  reason_ = std::move(reason);
  Q_EMIT stateChanged();
}

void TranscribeData::begin() {
  if (!episode_->transcriptsRead() || task_) return;
  if (waiting().empty()) return setState(State::idle);
  // A transcription on this computer cut short by quitting goes on from the parts it heard.
  if (state_ == State::idle && goOnHere_ && hereReady()) {
    goOnHere_ = false;
    return start(Road::here);
  }
  if (Hearings::shared().take(episode_->url().toLocalFile())) return hearBroughtIn();
  if (state_ != State::idle && state_ != State::consent && state_ != State::model) return;
  const bool hosted = seams_.hosted && seams_.hosted();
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

void TranscribeData::resume() {
  if (task_ || state_ != State::idle || resuming_) return;
  const auto& package = episode_->package();
  // The mark is read once, as the episode opens, not on every look of the edit stage.
  goOnHere_ = package.hearsHere();
  bool under = goOnHere_;
  if (!under && seams_.hosted && seams_.hosted() && consented())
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

void TranscribeData::hold() { TranscriptionJobs::studio().hold(shared_from_this()); }

void TranscribeData::release() { TranscriptionJobs::studio().release(shared_from_this()); }

bool TranscribeData::busy() const { return task_ || resuming_ || state_ == State::downloading; }

void TranscribeData::stopWhereItStands() {
  if (task_) task_->request_stop();
}

void TranscribeData::tryAgain() {
  if (task_ && state_ != State::offline) return;
  if (task_) task_->request_stop();
  task_.reset();
  start(road_);
}

void TranscribeData::act() {
  switch (state_) {
    case State::consent:
      if (needsAccount()) return transcribeHere();
      return consent();
    case State::model:
      return fetchModel();
    case State::offline:
    case State::failed:
    case State::stopped:
      return tryAgain();
    default:
      return;
  }
}

void TranscribeData::consent() {
  auto settings = seams_.settings ? seams_.settings() : std::unique_ptr<QSettings>(std::make_unique<StudioSettings>());
  settings->setValue(QLatin1StringView(consentKey), true);
  settings->sync();
  run();
}

void TranscribeData::run() { start(Road::hosted); }

void TranscribeData::hearBroughtIn() {
  auto settings = seams_.settings ? seams_.settings() : std::unique_ptr<QSettings>(std::make_unique<StudioSettings>());
  if (!SpeechModels::hearOnImport(*settings)) return begin();
  // A running job hears what came in once its tracks are heard; the words read later are begun then.
  if (task_ || !episode_->transcriptsRead()) {
    if (!task_) Hearings::shared().ask(episode_->url().toLocalFile());
    return;
  }
  if (waiting().empty()) return;
  if (seams_.hosted && seams_.hosted() && consented()) return run();
  if (!hereReady()) return begin();
  start(Road::here);
}

void TranscribeData::transcribeHere() {
  if (state_ == State::model) {
    // The offer's second button: the person chooses the rough built-in recogniser.
    if (!hereOffered()) return;
    auto settings = seams_.settings ? seams_.settings() : std::unique_ptr<QSettings>(std::make_unique<StudioSettings>());
    SpeechModels::chooseBuiltIn(*settings);
  } else if (const auto offer = offered()) {
    fetching_ = offer;
    return setState(State::model);
  }
  if (!hereOffered()) return;
  if (task_) task_->request_stop();
  task_.reset();
  start(Road::here);
}

void TranscribeData::fetchModel() {
  if (!fetching_ || !seams_.downloads.fetch || task_) return;
  fetchProblem_ = QString();
  fetchText_.clear();
  setProgress(0);
  setState(State::downloading);
  hold();  // the download and the hearing after it outlive the screen, as a job does
  const std::uint64_t fetch = ++fetches_;
  std::weak_ptr<TranscribeData> weak = weak_from_this();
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

void TranscribeData::start(Road road) {
  if (road == Road::hosted && !(seams_.hosted && seams_.hosted())) {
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
  std::weak_ptr<TranscribeData> weak = weak_from_this();
  const std::stop_token stop = task_->get_token();
  [](std::weak_ptr<TranscribeData> weak, std::stop_token stop, std::uint64_t generation, Road road) -> QCoro::Task<> {
    if (road == Road::here) co_await workHere(weak, stop);
    else co_await work(weak, stop);
    // A job that was stopped never clears the handle of the job that replaced it.
    if (auto data = weak.lock(); data && data->generation_ == generation) {
      data->task_.reset();
      data->release();
    }
  }(weak, stop, generation, road);
}

bool TranscribeData::canHearAgain() const {
  if (task_ || state_ == State::downloading || !hereReady()) return false;
  return std::ranges::any_of(episode_->transcripts(), [](const auto& kept) { return !kept.second.words.empty(); });
}

void TranscribeData::hearAgain(const QStringList& sources) {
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

void TranscribeData::stop() {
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

void TranscribeData::forget(const EntityID& source) { (void)episode_->package().setPendingTranscript(std::nullopt, source); }

QCoro::Task<> TranscribeData::cancelPending(std::weak_ptr<TranscribeData> weak, std::vector<Source> sources) {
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

QCoro::Task<bool> TranscribeData::pause(std::chrono::milliseconds span, std::stop_token stop) {
  if (stop.stop_requested()) co_return false;
  QTimer timer;
  timer.setSingleShot(true);
  QPointer<QTimer> held(&timer);
  // A stop makes the wait end on the next turn of the main loop.
  std::stop_callback onStop(stop, [held] {
    QMetaObject::invokeMethod(
        qApp, [held] { if (held) held->start(0); }, Qt::QueuedConnection);
  });
  timer.start(span);
  co_await timer;
  co_return !stop.stop_requested();
}

QCoro::Task<> TranscribeData::work(std::weak_ptr<TranscribeData> weak, std::stop_token stop) {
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
      pass = data->waiting();
      if (pass.empty()) co_return data->setState(State::idle);
      started = data->seams_.now();
    }
    const auto n = std::int64_t(pass.size());
    const std::int64_t minutes = minutesOf(pass);
    Events::transcriptStarted(n, minutes);
    bool offline = false;
    for (std::size_t i = 0; i < pass.size(); ++i) {
      const Share share{double(i) / double(n), double(i + 1) / double(n)};
      const Ended ended = co_await transcribe(weak, pass[i], share, stop);
      if (!ended) continue;
      auto data = weak.lock();
      if (!data) co_return;
      if (stop.stop_requested()) co_return;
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

QCoro::Task<TranscribeData::Ended> TranscribeData::transcribe(std::weak_ptr<TranscribeData> weak, Source source,
                                                              Share share, std::stop_token stop) {
  std::optional<std::string> pending;
  {
    auto data = weak.lock();
    if (!data) co_return Stop{Kind::cancelled, {}};
    pending = data->episode_->package().pendingTranscript(source.id);
  }
  std::shared_ptr<TranscriptService> service;
  if (pending) {
    const QString job = QString::fromStdString(*pending);
    const Ended resumed = co_await follow(weak, job, source, share, stop);
    if (!resumed || resumed->kind != Kind::gone) co_return resumed;
    auto data = weak.lock();
    if (!data) co_return Stop{Kind::cancelled, {}};
    service = data->service();
    data->forget(source.id);
    data.reset();
    if (service) co_await service->cancel(job);
  }
  auto sent = co_await send(weak, source, share, stop);
  if (auto* stopped = std::get_if<Stop>(&sent)) co_return *stopped;
  const QString job = std::get<QString>(sent);
  const Ended followed = co_await follow(weak, job, source, share, stop);
  if (!followed || followed->kind != Kind::gone) co_return followed;
  {
    auto data = weak.lock();
    if (!data) co_return Stop{Kind::cancelled, {}};
    service = data->service();
    data->forget(source.id);
  }
  if (service) co_await service->cancel(job);
  co_return failed(u"upload"_s);
}

QCoro::Task<std::variant<QString, TranscribeData::Stop>> TranscribeData::send(std::weak_ptr<TranscribeData> weak,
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
    language = TranscribeData::language(data->episode_->episode());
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
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{*folder};

  const double lo = share.first, hi = share.second;
  const double span = hi - lo;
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
  if (stop.stop_requested()) co_return Sent{Stop{Kind::cancelled, {}}};

  const std::int64_t seconds =
      std::max<std::int64_t>(1, std::int64_t(std::ceil(double(std::max<std::int64_t>(source.frames, 0)) / framesPerSecond)));
  const auto asked = co_await service->ask(seconds, language);
  if (!asked) co_return Sent{mapped(asked.error(), false, false)};
  const QUrl upload(asked->uploadUrl.value_or(QString()), QUrl::StrictMode);
  if (!asked->id || !asked->uploadUrl || !upload.isValid() || !usableId(*asked->id))
    co_return Sent{failed(u"refused"_s)};
  const QString id = *asked->id;
  {
    auto data = weak.lock();
    if (!data) co_return Sent{Stop{Kind::cancelled, {}}};
    (void)package.setPendingTranscript(id.toStdString(), source.id);
  }
  const auto withdraw = [&]() -> QCoro::Task<> {
    (void)package.setPendingTranscript(std::nullopt, source.id);
    co_await service->cancel(id);
  };
  if (!transfer->usable(upload)) {
    co_await withdraw();
    co_return Sent{failed(u"upload"_s)};
  }
  const auto progress = [weak, lo, span](double x) {
    if (auto data = weak.lock()) data->setProgress(lo + span * (0.1 + 0.4 * x));
  };
  const auto put = co_await transfer->upload(QString::fromStdString(file.string()), upload, u"audio/mp4"_s, progress, stop);
  if (put && put->status >= 200 && put->status <= 299) co_return Sent{id};
  if (!put && put.error().kind == Transfer::Failure::Kind::stopped) co_return Sent{Stop{Kind::cancelled, {}}};
  co_await withdraw();
  if (!put && put.error().kind == Transfer::Failure::Kind::network) co_return Sent{Stop{Kind::offline, {}}};
  co_return Sent{failed(u"upload"_s)};
}

QCoro::Task<TranscribeData::Ended> TranscribeData::follow(std::weak_ptr<TranscribeData> weak, QString job,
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
  if (!usableId(job)) co_return Stop{Kind::gone, {}};
  auto answer = co_await service->start(job);
  if (!answer) co_return mapped(answer.error(), true, true);
  const auto started = seams.now();
  const double lo = share.first, hi = share.second;
  const double span = hi - lo;
  const double estimate = estimateSeconds(source);
  const auto bound = std::max<std::chrono::milliseconds>(
      seams.shortestBound, std::chrono::milliseconds(std::int64_t(std::min(estimate * 10.0, 1e12) * 1000.0)));
  while (true) {
    if (answer->state == u"done"_s) {
      const Ended fetched = co_await fetch(weak, answer->answerUrl, source, stop);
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
      data->setProgress(lo + span * (0.5 + 0.45 * std::min(t / estimate, 1.0)));
    }
    if (!co_await pause(seams.poll, stop)) co_return Stop{Kind::cancelled, {}};
    answer = co_await service->get(job);
    if (!answer) co_return mapped(answer.error(), false, true);
  }
}

QCoro::Task<TranscribeData::Ended> TranscribeData::fetch(std::weak_ptr<TranscribeData> weak,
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
    auto transcript = VezuveVor::TranscriptCoding::scribe(std::string_view(body.constData(), std::size_t(body.size())));
    if (!transcript) return std::unexpected(0);
    if (auto written = package.write(*transcript, id); !written) return std::unexpected(errorOf(written.error()));
    return *transcript;
  };
  const auto stored = co_await background(store);
  if (!stored && stored.error() == 0) co_return failed(u"answer"_s);
  auto data = weak.lock();
  if (!stored) {
    if (data) data->unwritten_ = stored.error();
    co_return failed(u"written"_s);
  }
  if (!data) co_return std::nullopt;  // written: the next opening reads it
  data->episode_->add(*stored, source.id);
  co_return std::nullopt;
}

QCoro::Task<> TranscribeData::workHere(std::weak_ptr<TranscribeData> weak, std::stop_token stop) {
  std::vector<Source> pass;
  Seams seams;
  VezuveVor::EpisodePackage package;
  std::string language;
  std::optional<Partial> partial;  // of a recording the engine failed on a part of
  bool builtIn = false;            // the person chose the built-in recogniser
  {
    auto data = weak.lock();
    if (!data) co_return;
    pass = data->waiting();
    if (pass.empty()) co_return data->setState(State::idle);
    seams = data->seams_;
    language = data->hereLanguage();
    package = data->episode_->package();
    partial = data->partial_;
    builtIn = data->builtInChosen();
  }
  const auto now = [&seams] { return seams.now ? seams.now() : std::chrono::steady_clock::now(); };
  const auto began = now();
  // One count for the whole job, over every track's parts; the bar and its text both say it.
  std::size_t done = 0, of = 0;
  double audio = 0;
  struct Planned {
    Source source;
    std::optional<std::vector<VezuveVor::FrameRange>> voice;
    std::size_t parts = 1;
  };
  // Sources that come in while the job runs are heard by it, after the others.
  while (!pass.empty()) {
    // Every track is cut into its parts before any is heard, at the pauses of the voice activity
    // the studio measures (and keeps) for it.
    const auto plan = [pass, package, language, parts = seams.parts] {
      // Under way until every source is heard or the person stops it: a quit meanwhile leaves
      // the mark, and the next opening goes on from the parts kept.
      (void)package.setHearsHere(true);
      std::vector<Planned> planned;
      for (const Source& source : pass) {
        Planned one{source, std::nullopt, 1};
        if (auto regions = StudioAudio::VoiceActivity::regions(source, package)) {
          one.voice.emplace();
          for (const auto& region : *regions) one.voice->push_back({region.start, region.end});
        }
        if (parts && one.voice) one.parts = std::max<std::size_t>(1, parts(source.frames, *one.voice, language));
        planned.push_back(std::move(one));
      }
      return planned;
    };
    const std::vector<Planned> planned = co_await background(plan);
    {
      auto data = weak.lock();
      if (!data || stop.stop_requested()) co_return;
      for (const Planned& one : planned) of += one.parts;
      data->setParts(done, of);
      data->setProgress(double(done) / double(of));
    }
    for (const Planned& one : planned) {
      // The recogniser's own count of a track's parts replaces the plan's where they differ.
      const std::size_t before = done, others = of - one.parts;
      const auto counted = std::make_shared<std::atomic<std::size_t>>(one.parts);
      const auto report = [weak, before, others, counted](double, std::size_t heard, std::size_t pieces) {
        if (pieces > 0) counted->store(pieces);
        QMetaObject::invokeMethod(
            qApp,
            [weak, heard = before + heard, all = std::max(others + pieces, before + heard)] {
              if (auto data = weak.lock(); data && data->state_ == State::working) {
                data->setParts(heard, all);
                data->setProgress(double(heard) / double(all));
              }
            },
            Qt::QueuedConnection);
      };
      // A track the engine failed on a part of goes on from that part (past it after a second
      // failure there), after the words heard before it.
      std::optional<Partial> earlier;
      if (partial && partial->source == one.source.id) earlier = partial;
      const auto from = std::make_shared<std::int64_t>(
          earlier ? (earlier->again ? earlier->unheard.to : earlier->unheard.from) : 0);
      // Heard again: its words go in place with the others' at the end, as one step.
      const bool anew = [&] {
        auto data = weak.lock();
        return data && data->again_.contains(one.source.id);
      }();
      // Heard and stored off the main thread, the words heard so far kept after every piece, so
      // that a stop or a quit loses none of them: the next pass goes on from there.
      // A part that cannot be written is said while it cannot, each change once.
      const auto unkept = [weak, last = std::make_shared<std::atomic<int>>(0)](int error) {
        if (last->exchange(error) == error) return;
        QMetaObject::invokeMethod(
            qApp, [weak, error] { if (auto data = weak.lock()) data->setUnkept(error); }, Qt::QueuedConnection);
      };
      const auto listen = [hear = seams.hear, package, one, language, stop, report, from, earlier, builtIn, anew,
                           unkept]() -> std::variant<VezuveVor::Transcript, QString, Partial, Unwritten> {
        // The located file's path holds only while it is held.
        const auto file = package.locate(one.source.file);
        if (!file) return u"unreadable"_s;
        std::vector<VezuveVor::TimedWord> before = earlier ? earlier->words : std::vector<VezuveVor::TimedWord>{};
        if (!earlier && !anew) {
          if (auto part = keptPart(package, one.source, language)) {
            before = std::move(part->words);
            *from = part->to;
          }
        }
        const auto keep = [package, id = one.source.id, language, &before, start = *from, unkept](
                              const std::vector<VezuveVor::TimedWord>& words, std::int64_t through) {
          StudioAudio::TakeHearing::Heard kept{language, std::max(start, through), std::max(start, through), before};
          kept.words.insert(kept.words.end(), words.begin(), words.end());
          // A failed write is not fatal (the words are still stored whole at the end), but a kill
          // would lose them: said.
          const auto written = package.setTranscriptPart(kept.encoded(), id);
          unkept(written ? 0 : errorOf(written.error()));
        };
        using Kept = std::function<void(const std::vector<VezuveVor::TimedWord>&, std::int64_t)>;
        auto heard = hear({file->path(), one.source.frames, one.voice, language, stop, report, *from,
                           anew ? Kept() : Kept(keep), builtIn});
        if (stop.stop_requested()) return u"stopped"_s;
        if (!heard) return u"here"_s;
        std::vector<VezuveVor::TimedWord> words = std::move(before);
        std::ranges::move(heard->words, std::back_inserter(words));
        if (heard->unheard) {
          const bool again = earlier && earlier->unheard == *heard->unheard;
          return Partial{one.source.id, one.source.name, std::move(words), *heard->unheard, again};
        }
        VezuveVor::Transcript transcript;
        transcript.language = language;
        for (auto& word : words)
          transcript.words.push_back({std::move(word.text), word.start, word.end, VezuveVor::Transcript::Word::Kind::word, 0});
        if (anew) return transcript;
        if (auto written = package.write(transcript, one.source.id); !written)
          return Unwritten{errorOf(written.error())};
        (void)package.setTranscriptPart(std::nullopt, one.source.id);
        return transcript;
      };
      auto heard = co_await background(listen);
      auto data = weak.lock();
      if (!data || stop.stop_requested()) co_return;
      // The tracks heard before it keep their words; Go on goes on with the job from this part.
      if (auto* part = std::get_if<Partial>(&heard)) {
        data->partial_ = std::move(*part);
        data->reason_ = u"engine"_s;
        (void)package.setHearsHere(false);
        data->setState(State::failed);
        Q_EMIT data->stateChanged();
        co_return;
      }
      if (const auto* unwritten = std::get_if<Unwritten>(&heard)) {
        data->unwritten_ = unwritten->error;
        heard = u"written"_s;
      }
      if (const auto* reason = std::get_if<QString>(&heard)) {
        data->reason_ = *reason;
        (void)package.setHearsHere(false);
        data->setState(State::failed);
        Q_EMIT data->stateChanged();
        co_return;
      }
      if (data->partial_ && data->partial_->source == one.source.id) data->partial_.reset();
      if (anew) {
        data->heardAgain_.insert_or_assign(one.source.id, std::get<VezuveVor::Transcript>(heard));
        data->again_.erase(one.source.id);
      } else {
        data->episode_->add(std::get<VezuveVor::Transcript>(heard), one.source.id);
      }
      // The track's parts as heard, however many the recogniser cut it in.
      done = before + counted->load();
      of = others + counted->load();
      // Only what this job heard counts for its speed: a track gone on with, from its part on.
      audio += double(std::max<std::int64_t>(0, one.source.frames - *from)) / framesPerSecond;
      data->setParts(done, of);
      data->setProgress(double(done) / double(of));
    }
    auto data = weak.lock();
    if (!data || stop.stop_requested()) co_return;
    pass = data->waiting();
  }
  // The whole job's audio over the time it took, for the speed the settings show; and the job is
  // no longer under way.
  const double wall = std::chrono::duration<double>(now() - began).count();
  const auto keep = [finished = seams.finished, language, audio, wall, package] {
    (void)package.setHearsHere(false);
    if (finished && audio > 0) finished(language, audio, wall);
  };
  co_await background(keep);
  auto data = weak.lock();
  if (!data || stop.stop_requested()) co_return;
  data->episode_->retranscribe(std::exchange(data->heardAgain_, {}));
  data->setState(State::idle);
}

}  // namespace Corvane
