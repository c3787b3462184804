#include "OpenEpisode.hpp"

#include "Background.hpp"
#include "EpisodeTexts.hpp"
#include "Hearings.hpp"
#include "SpeechModels.hpp"

#include "StudioAudio/recording/Recovery.hpp"
#include "StudioAudio/sound/VoiceActivity.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <map>
#include <set>

namespace Corvane {

namespace {

using VezuveVor::DocumentError;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;

// Open episodes by package folder, never keeping one alive.
std::map<QString, std::weak_ptr<OpenEpisode>>& live() {
  static std::map<QString, std::weak_ptr<OpenEpisode>> episodes;
  return episodes;
}

// The last save of each package; replaced by every new save, never removed.
std::map<QString, std::shared_ptr<PendingWrite>>& writes() {
  static std::map<QString, std::shared_ptr<PendingWrite>> last;
  return last;
}

// The sources whose takes are heard on their own now, by package folder.
std::map<QString, std::set<VezuveVor::EntityID>>& takesHeard() {
  static std::map<QString, std::set<VezuveVor::EntityID>> heard;
  return heard;
}

// One thread that writes the transcripts undo and redo put back, one step after another.
QThreadPool& transcriptWriter() {
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(1);
    return made;
  }();
  return *pool;
}

std::optional<VezuveVor::FileCalls>& fileCalls() {
  static std::optional<VezuveVor::FileCalls> calls;
  return calls;
}

Player::Engines& engines() {
  static Player::Engines made = Player::systemOutput();
  return made;
}

// The package folder as a registry key: the local path, cleaned.
QString keyOf(const QUrl& package) {
  return QDir::cleanPath(package.isLocalFile() ? package.toLocalFile() : package.path());
}

std::shared_ptr<OpenEpisode> alive(const QString& key) {
  const auto found = live().find(key);
  return found == live().end() ? nullptr : found->second.lock();
}

// Work on the package's open episode: the one open() gives, else the one that asked, if there.
template <class Work>
void withHolder(const QString& key, const QPointer<OpenEpisode>& asked, const Work& work) {
  if (const auto episode = alive(key)) return work(*episode);
  if (asked) work(*asked);
}

// The views hear that takes of the package are heard on their own, or no longer.
void tellTakesHeard(const QString& key, const QPointer<OpenEpisode>& asked) {
  Hearings::shared().setTakesHeard(key, takesHeard().contains(key));
  withHolder(key, asked, [](OpenEpisode& episode) { Q_EMIT episode.hearingChanged(); });
}

// The sources are heard until `heard` ends; its transcripts go to the package's open episode
// before the sources are no longer heard, so the transcription job never finds them waiting.
QCoro::Task<> heardAlone(QString key, QPointer<OpenEpisode> asked, std::vector<VezuveVor::EntityID> sources,
                         QCoro::Task<OpenEpisode::Stored> heard) {
  takesHeard()[key].insert(sources.begin(), sources.end());
  tellTakesHeard(key, asked);
  const auto stored = co_await std::move(heard);
  withHolder(key, asked, [&stored](OpenEpisode& episode) {
    for (const auto& [source, transcript] : stored) episode.add(transcript, source);
  });
  auto& still = takesHeard()[key];
  for (const auto& source : sources) still.erase(source);
  if (still.empty()) takesHeard().erase(key);
  tellTakesHeard(key, asked);
}

// The rest of every take whose hearing was cut short, heard on the thread pool and stored. A
// quit stops it between pieces: what was kept stays beside the take for the next opening.
QCoro::Task<OpenEpisode::Stored> restHeard(EpisodePackage package, std::vector<VezuveVor::Source> sources) {
  const auto stop = std::make_shared<std::stop_source>();
  QObject quitting;
  if (auto* application = QCoreApplication::instance())
    QObject::connect(application, &QCoreApplication::aboutToQuit, &quitting, [stop] { stop->request_stop(); });
  const auto hearing = [package, sources, models = SpeechModels::store(), token = stop->get_token()] {
    OpenEpisode::Stored stored;
    for (const auto& source : sources) {
      if (token.stop_requested()) break;
      if (auto transcript = StudioAudio::TakeHearing::recover(package, source, models, token))
        stored.emplace_back(source.id, std::move(*transcript));
    }
    return stored;
  };
  co_return co_await background(hearing);
}

// One durable write of the episode's document (false when it cannot be encoded or written), and
// when it reached the disk, the recording notes that waited for it.
bool writeDocument(const Episode& episode, const EpisodePackage& package,
                   const std::optional<VezuveVor::FileCalls>& calls, const std::vector<VezuveVor::EntityID>& notes) {
  const auto bytes = VezuveVor::EpisodeCoding::encode(episode);
  if (!bytes) return false;
  const auto written = calls ? VezuveVor::writeDurably(*bytes, package.document(), *calls)
                             : VezuveVor::writeDurably(*bytes, package.document());
  if (!written) return false;
  for (const auto& source : notes) StudioAudio::Recovery::finish(source, package);
  return true;
}

VezuveVor::VoiceActivity activityOf(const std::map<VezuveVor::EntityID, StudioAudio::VoiceActivity::Regions>& found) {
  VezuveVor::VoiceActivity activity;
  for (const auto& [source, regions] : found) {
    auto& ranges = activity[source];
    ranges.reserve(regions.size());
    for (const auto& region : regions) ranges.push_back({region.start, region.end});
  }
  return activity;
}

// The save of one package behind its previous one; it runs on after the episode has gone.
QCoro::Task<> chainWrite(QPointer<OpenEpisode> episode, EpisodePackage package, std::shared_ptr<PendingWrite> previous,
                         std::shared_ptr<PendingWrite> write, std::vector<VezuveVor::EntityID> notes,
                         std::optional<VezuveVor::FileCalls> calls) {
  if (previous) co_await previous->result();
  const auto writing = [episode = write->episode(), package, calls, notes] {
    return writeDocument(*episode, package, calls, notes);
  };
  const bool succeeded = co_await background(writing);
  if (episode) {
    if (succeeded) {
      if (episode->notice() == EpisodeNotice::notSaved) episode->setNotice(std::nullopt);
    } else {
      episode->setNotice(EpisodeNotice::notSaved);
    }
  }
  write->finish(succeeded);
}

}  // namespace

struct OpenEpisode::Recovered {
  Episode episode;
  std::optional<EpisodeNotice> notice;
  std::vector<VezuveVor::EntityID> unfinished;  // adopted, their notes kept for the first save
  std::vector<VezuveVor::Source> unheard;       // whose hearing was cut short
};

QCoro::Task<OpenEpisode::Opened> OpenEpisode::open(const QUrl& folder, const OnChange& callback) {
  // Copies taken before the first wait: the caller's values need not outlive it.
  const QUrl url = folder;
  OnChange onChange = callback;
  const QString key = keyOf(url);
  if (auto found = alive(key)) co_return Opened{found, std::nullopt};
  co_await written(url);
  if (auto found = alive(key)) co_return Opened{found, std::nullopt};
  const EpisodePackage package{key.toStdString()};
  const auto reading = [package, calls = fileCalls()] { return recovered(package, calls); };
  auto read = co_await background(reading);
  if (!read) {
    DocumentError error = read.error();
    if (error.kind == DocumentError::Kind::io)
      error = DocumentError::damaged(EpisodeTexts::readFailed + std::to_string(error.errorNumber));
    co_return Opened{nullptr, std::move(error)};
  }
  // Another opening of the package may have finished meanwhile: that one is the open episode.
  if (auto found = alive(key)) co_return Opened{found, std::nullopt};
  auto episode = std::make_shared<OpenEpisode>(package, std::move(read->episode), std::nullopt, std::move(onChange));
  episode->notice_ = read->notice;
  episode->unfinishedNotes_ = std::move(read->unfinished);
  std::erase_if(live(), [](const auto& entry) { return entry.second.expired(); });
  live()[key] = episode;
  episode->hearRest(std::move(read->unheard));
  co_return Opened{episode, std::nullopt};
}

std::expected<OpenEpisode::Recovered, DocumentError> OpenEpisode::recovered(
    const EpisodePackage& package, const std::optional<VezuveVor::FileCalls>& calls) {
  auto read = package.read();
  if (!read) return std::unexpected(read.error());
  Episode episode = std::move(*read);
  auto pending = StudioAudio::Recovery::pending(package, episode);

  const bool hasVoice = std::ranges::any_of(
      episode.tracks, [](const VezuveVor::Track& track) { return track.kind == VezuveVor::Track::Kind::voice; });
  if (!pending.unplaced.empty() && !hasVoice) {
    const VezuveVor::Track voice{VezuveVor::EntityID::make('t'), VezuveVor::Track::Kind::voice, {}, 0, 0, false, false};
    if (auto withVoice = episode.applying(VezuveVor::Edit::insertTrack(voice, 0))) {
      episode = std::move(*withVoice);
      pending = StudioAudio::Recovery::pending(package, episode);
    }
  }

  std::vector<VezuveVor::EntityID> adopted;
  bool notAdded = !pending.unplaced.empty();
  for (const auto& found : pending.found) {
    if (auto next = episode.applying(found.edit)) {
      episode = std::move(*next);
      adopted.push_back(found.source);
    } else {
      notAdded = true;
    }
  }

  Recovered result{std::move(episode), std::nullopt, {}, {}};
  result.unheard = StudioAudio::TakeHearing::unfinished(package, result.episode);
  if (!adopted.empty()) {
    if (!writeDocument(result.episode, package, calls, adopted)) {
      result.notice = EpisodeNotice::notSaved;
      result.unfinished = std::move(adopted);
      return result;
    }
  }
  if (!pending.unreadable.empty())
    result.notice = EpisodeNotice::recordingUnreadable;
  else if (notAdded)
    result.notice = EpisodeNotice::recordingNotAdded;
  else if (!adopted.empty())
    result.notice = EpisodeNotice::recordingRecovered;
  return result;
}

OpenEpisode::OpenEpisode(EpisodePackage package, Episode episode, std::optional<Transcripts> transcripts,
                         OnChange onChange)
    : package_(std::move(package)),
      player_(std::make_unique<Player>(engines())),
      sound_(std::make_unique<SoundWorks>(package_)),
      history_(std::move(episode)),
      onChange_(std::move(onChange)) {
  player_->load(history_.episode(), package_, activity_, StudioAudio::SoundPlay::none(), true);
  QPointer<OpenEpisode> self(this);
  sound_->onHeard = [self] {
    if (self) self->loadPlayer();
  };
  refreshActivity();
  if (transcripts) {
    heard_ = *transcripts;
    transcripts_ = std::move(*transcripts);
    transcriptsRead_ = true;
  } else {
    readTranscripts();
  }
}

OpenEpisode::~OpenEpisode() {
  // The runner may call back while it goes; the episode is no longer there to hear it.
  if (sound_) sound_->onHeard = [] {};
}

QUrl OpenEpisode::url() const { return QUrl::fromLocalFile(QString::fromStdString(package_.url.string())); }

std::expected<void, VezuveVor::EditError> OpenEpisode::apply(const VezuveVor::Edit& edit, Change change) {
  const auto sources = episode().sources.size();
  if (auto applied = history_.apply(edit, change); !applied) return std::unexpected(applied.error());
  committed(episode().sources.size() != sources);
  return {};
}

VezuveVor::StudioSound OpenEpisode::soundOf(const Episode& episode) {
  if (episode.sound) return *episode.sound;
  auto standard = VezuveVor::StudioSound::standard();
  standard.on = false;
  return standard;
}

void OpenEpisode::setSound(const std::function<void(VezuveVor::StudioSound&)>& change) {
  auto working = soundOf(episode());
  change(working);
  if (episode().sound == working) return;
  // A refused change (a rule broken) is dropped: nothing recorded, nothing said.
  (void)apply(VezuveVor::Edit::setSound(std::move(working)), Change::sound);
}

void OpenEpisode::undo() {
  const auto sources = episode().sources.size();
  const auto step = history_.undoStep();
  if (!history_.undo()) return;
  if (const Again* again = againOf(step)) putTranscripts(again->before);
  committed(episode().sources.size() != sources);
}

void OpenEpisode::redo() {
  const auto sources = episode().sources.size();
  const auto step = history_.redoStep();
  if (!history_.redo()) return;
  if (const Again* again = againOf(step)) putTranscripts(again->after);
  committed(episode().sources.size() != sources);
}

void OpenEpisode::retranscribe(const Transcripts& heard) {
  if (heard.empty()) return;
  Again again;
  for (const auto& [source, transcript] : heard) {
    if (const auto found = heard_.find(source); found != heard_.end()) again.before.emplace(source, found->second);
    again.after.emplace(source, transcript);
  }
  // A step that changes nothing in the document: the words are what it changes.
  history_.note(Change::transcribeAgain);
  std::erase_if(again_, [this](const auto& kept) { return !history_.holds(kept.first); });
  again_.emplace_back(*history_.undoStep(), again);
  putTranscripts(again.after);
  committed(false);
}

const OpenEpisode::Again* OpenEpisode::againOf(const std::optional<VezuveVor::UUID>& step) const {
  if (!step) return nullptr;
  const auto found = std::ranges::find_if(again_, [&step](const auto& kept) { return kept.first == *step; });
  return found == again_.end() ? nullptr : &found->second;
}

void OpenEpisode::putTranscripts(const Transcripts& transcripts) {
  for (const auto& [source, transcript] : transcripts) {
    heard_[source] = transcript;
    transcripts_[source] = transcript.respelled(names_);
  }
  Q_EMIT transcriptsChanged();
  ++transcriptsVersion_;
  Q_EMIT transcriptsVersionChanged();
  // Written off the main thread, in the order the steps were taken (an undo and its redo at once
  // never leave the older words on the disk); a failed write keeps the words of this run.
  (void)QtConcurrent::run(&transcriptWriter(), [package = package_, transcripts] {
    for (const auto& [source, transcript] : transcripts) (void)package.write(transcript, source);
  });
}

void OpenEpisode::committed(bool sourcesChanged) {
  previewing_.reset();
  if (makesSound_) sound_->update(episode());
  loadPlayer();
  save();
  if (onChange_) onChange_(episode());
  if (sourcesChanged) refreshActivity();
  Q_EMIT historyChanged();
}

void OpenEpisode::preview(std::optional<Episode> episode) {
  previewing_ = std::move(episode);
  loadPlayer();
}

void OpenEpisode::makeSound() {
  makesSound_ = true;
  sound_->update(episode());
}

void OpenEpisode::loadPlayer() {
  const StudioAudio::SoundPlay play{sound_->made(), sound_->after()};
  player_->load(previewing_ ? *previewing_ : episode(), package_, activity_, play, !previewing_);
}

void OpenEpisode::refreshActivity() { readActivity(++activityGeneration_); }

QCoro::Task<> OpenEpisode::readActivity(std::uint64_t generation) {
  QPointer<OpenEpisode> self(this);
  const auto reading = [episode = episode(), package = package_] {
    return StudioAudio::VoiceActivity::all(episode, package);
  };
  auto found = co_await background(reading);
  // A newer read replaced this one, or the episode has gone.
  if (!self || activityGeneration_ != generation) co_return;
  setActivity(activityOf(found));
  loadPlayer();
}

void OpenEpisode::setActivity(VezuveVor::VoiceActivity activity) {
  if (activity == activity_) return;
  activity_ = std::move(activity);
  Q_EMIT activityChanged();
}

QCoro::Task<> OpenEpisode::readTranscripts() {
  std::vector<VezuveVor::EntityID> sources;
  for (const auto& source : episode().sources) sources.push_back(source.id);
  QPointer<OpenEpisode> self(this);
  struct Read {
    Transcripts transcripts;
    std::map<VezuveVor::EntityID, std::string> unreadable;
  };
  // Parts no pass could use are set aside first, and each transcript that cannot be read is kept
  // aside (never removed) so that its source is heard again.
  const auto reading = [package = package_, sources] {
    (void)package.tidyTranscripts(sources);
    Read read;
    std::vector<VezuveVor::EntityID> damaged;
    read.transcripts = package.readTranscripts(sources, &damaged);
    for (const auto& source : damaged) {
      const std::string name = package.transcript(source)->filename().string();
      read.unreadable.emplace(source, package.setAside(name).value_or(name));
    }
    return read;
  };
  auto read = co_await background(reading);
  if (!self) co_return;
  // A transcript added while the read ran is newer than the file.
  for (auto& [source, transcript] : read.transcripts) heard_.try_emplace(source, std::move(transcript));
  for (auto& [source, aside] : read.unreadable)
    if (!heard_.contains(source)) unreadable_.insert_or_assign(source, std::move(aside));
  // The words are in place before anyone hears they were read: a job begun on that news finds
  // the stored transcripts and hears none of their sources again.
  respell();
  if (!transcriptsRead_) {
    transcriptsRead_ = true;
    Q_EMIT transcriptsReadChanged();
  }
}

void OpenEpisode::respell() {
  Transcripts respelled;
  for (const auto& [source, transcript] : heard_) respelled.emplace(source, transcript.respelled(names_));
  if (respelled != transcripts_) {
    transcripts_ = std::move(respelled);
    Q_EMIT transcriptsChanged();
  }
  ++transcriptsVersion_;
  Q_EMIT transcriptsVersionChanged();
}

void OpenEpisode::add(const VezuveVor::Transcript& transcript, const VezuveVor::EntityID& source) {
  unreadable_.erase(source);
  heard_[source] = transcript;
  transcripts_[source] = transcript.respelled(names_);
  Q_EMIT transcriptsChanged();
  ++transcriptsVersion_;
  Q_EMIT transcriptsVersionChanged();
}

void OpenEpisode::hearTakes(const std::vector<VezuveVor::EntityID>& sources, QCoro::Task<Stored> heard) {
  heardAlone(keyOf(url()), this, sources, std::move(heard));
}

std::set<VezuveVor::EntityID> OpenEpisode::hearing() const {
  const auto found = takesHeard().find(keyOf(url()));
  return found == takesHeard().end() ? std::set<VezuveVor::EntityID>{} : found->second;
}

void OpenEpisode::hearRest(std::vector<VezuveVor::Source> sources) {
  // A take an earlier opening of the package still hears is left to it.
  const auto heard = hearing();
  std::erase_if(sources, [&heard](const VezuveVor::Source& source) { return heard.contains(source.id); });
  if (sources.empty()) return;
  std::vector<VezuveVor::EntityID> ids;
  for (const auto& source : sources) ids.push_back(source.id);
  hearTakes(ids, restHeard(package_, std::move(sources)));
}

void OpenEpisode::setNames(std::vector<VezuveVor::Respelling> names) {
  if (names == names_) return;
  names_ = std::move(names);
  Q_EMIT namesChanged();
  respell();
}

void OpenEpisode::setSting(std::optional<LibraryMusicFile> sting) {
  if (sting == sting_) return;
  sting_ = std::move(sting);
  Q_EMIT stingChanged();
}

void OpenEpisode::setNotice(std::optional<EpisodeNotice> notice) {
  if (notice == notice_) return;
  notice_ = notice;
  Q_EMIT noticeChanged();
}

QString OpenEpisode::noticeText() const { return notice_ ? message(*notice_) : QString(); }

std::optional<QString> OpenEpisode::undoTitle() const {
  const auto name = history_.undoName();
  return name ? std::optional(Corvane::undoTitle(*name)) : std::nullopt;
}

std::optional<QString> OpenEpisode::redoTitle() const {
  const auto name = history_.redoName();
  return name ? std::optional(Corvane::redoTitle(*name)) : std::nullopt;
}

void OpenEpisode::save() {
  const QString key = keyOf(url());
  std::shared_ptr<PendingWrite> previous;
  if (const auto last = writes().find(key); last != writes().end()) previous = last->second;
  // The document is encoded with the write, off the main thread, from the episode as it is now,
  // which later changes replace and never alter.
  auto write = std::make_shared<PendingWrite>(history_.shared());
  writes()[key] = write;
  chainWrite(this, package_, std::move(previous), write, unfinishedNotes_, fileCalls());
  // Sure to be finished once that write lands; a failed one keeps them for the next save.
  QPointer<OpenEpisode> self(this);
  connect(write.get(), &PendingWrite::finished, this, [self, write = write.get()] {
    if (self && write->succeeded()) self->unfinishedNotes_.clear();
  });
}

QCoro::Task<bool> OpenEpisode::written(const QUrl& package) {
  const auto last = writes().find(keyOf(package));
  if (last == writes().end()) co_return true;
  const std::shared_ptr<PendingWrite> write = last->second;
  co_return co_await write->result();
}

QCoro::Task<> OpenEpisode::allWritten() {
  std::set<std::shared_ptr<PendingWrite>> awaited;
  for (;;) {
    std::shared_ptr<PendingWrite> next;
    for (const auto& [key, write] : writes())
      if (!awaited.contains(write)) {
        next = write;
        break;
      }
    if (!next) break;
    awaited.insert(next);
    co_await next->result();
  }
  // And the transcripts an undo or redo put back, written beside the document.
  const auto transcriptsWritten = [] { transcriptWriter().waitForDone(); };
  co_await background(transcriptsWritten);
}

QCoro::Task<QStringList> OpenEpisode::retryFailedSaves() {
  co_await allWritten();
  QStringList unsaved;
  std::vector<std::pair<QString, std::shared_ptr<PendingWrite>>> failed;
  for (const auto& [key, write] : writes())
    if (write->done() && !write->succeeded()) failed.emplace_back(key, write);
  for (const auto& [key, write] : failed) {
    std::vector<VezuveVor::EntityID> notes;
    const auto episode = alive(key);
    if (episode) notes = episode->unfinishedNotes_;
    auto retry = std::make_shared<PendingWrite>(write->episode());
    writes()[key] = retry;
    chainWrite(episode.get(), EpisodePackage{key.toStdString()}, nullptr, retry, notes, fileCalls());
    if (co_await retry->result()) {
      if (const auto still = alive(key)) still->unfinishedNotes_.clear();
    } else {
      unsaved << key;
    }
  }
  co_return unsaved;
}

QString OpenEpisode::unsavedText(const QStringList& packages) {
  if (packages.isEmpty()) return {};
  QStringList names;
  for (const QString& package : packages) names << QDir(package).dirName();
  return EpisodeTexts::notSavedAtQuit.arg(names.join(QStringLiteral(", ")));
}

std::shared_ptr<OpenEpisode> OpenEpisode::find(const QUrl& package) { return alive(keyOf(package)); }

void OpenEpisode::useFileCalls(std::optional<VezuveVor::FileCalls> calls) { fileCalls() = std::move(calls); }

void OpenEpisode::useEngines(Player::Engines made) { engines() = std::move(made); }

}  // namespace Corvane

#include "moc_OpenEpisode.cpp"
