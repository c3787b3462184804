/*
 * Holds the state of one episode screen: it opens the package in its folder, keeps the open
 * episode and makes the stages' models when they are asked for. appear starts the opening, which
 * ends in setLoaded or setFailed; disappear cancels it, stores what was typed and detaches from
 * the desk. page picks the model for a stage and keeps it for as long as it belongs to the same
 * open episode. A jump to another stage leaves its target in handedOn_, which the plan, record or
 * clips page takes out once. Title, length and stages are announced through tellShown when one of
 * them has changed.
 */
#include "EpisodeData.hpp"

#include "ClockText.hpp"
#include "EpisodeScreenTexts.hpp"
#include "ExportData.hpp"
#include "HeapReturn.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "SceneData.hpp"
#include "SoundLibrary.hpp"
#include "SignInState.hpp"
#include "SocialService.hpp"
#include "StageSwitch.hpp"
#include "StudioSetup.hpp"
#include "TranscriptionJobs.hpp"

#include "VezuveVor/base/Blank.hpp"

#include <QDateTime>
#include <QDir>
#include <QQmlEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Cleaning drops doubled and trailing slashes and dot steps, so one folder written in two ways
// gives one key. It works on the text alone and does not follow links.
QString keyOf(const QUrl& url) { return QDir::cleanPath(url.toLocalFile()); }

// A model made for this very open episode, else none: each factory makes its model again for
// another one.
template <class Model>
bool madeFor(const Model& model, const std::shared_ptr<OpenEpisode>& episode) {
  // Compares the shared pointers, not the packages: the same package opened again is another
  // episode and gets a new model.
  return model && model->episode() == episode;
}

// A stage model the screen holds, set to C++ ownership before QML first sees it: QML's
// collector never deletes what the screen still keeps.
template <class Model>
void keptHere(const Model& model) {
  QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
}

}  // namespace

// Starts from the stages shown with nothing loaded, so tellShown stays quiet until something
// really differs.
EpisodeData::EpisodeData(QObject* parent) : QObject(parent) { shown_ = {{}, 0, stages()}; }

EpisodeData::~EpisodeData() = default;

// Damaged packages and paths outside the package share one text; a newer format and a failed read
// or write have their own.
QString EpisodeData::failureText(const VezuveVor::DocumentError& error) {
  switch (error.kind) {
    case VezuveVor::DocumentError::Kind::newerFormat:
      return EpisodeScreenTexts::openNewer;
    case VezuveVor::DocumentError::Kind::io:
      return EpisodeScreenTexts::openNotSaved;
    case VezuveVor::DocumentError::Kind::damaged:
    case VezuveVor::DocumentError::Kind::outside:
      break;
  }
  return EpisodeScreenTexts::openDamaged;
}

QCoro::Task<> EpisodeData::open(QUrl url, Library* library, Desk* desk) {
  // An episode already loaded is not read again; it is only dressed by the library and given to
  // the desk once more.
  if (kind_ == Kind::loaded) {
    if (library) library->dress(*episode_);
    if (desk) desk->setEpisode(episode_);
    co_return;
  }
  // This object, the library and the desk may all be destroyed while the coroutine waits, so they
  // are held by guarded pointers and tested after it resumes.
  QPointer<EpisodeData> self(this);
  QPointer<Library> shelf(library);
  QPointer<Desk> table(desk);
  // Each opening takes the next number. If this one took 1 and another open raised opening_ to 2
  // during the wait, the check after the wait ends this one without a trace.
  const std::uint64_t opening = ++opening_;
  // Captures the library and not this screen, so the library's row can still follow changes after
  // the screen has gone.
  const OpenEpisode::OnChange onChange = [shelf, url](const VezuveVor::Episode& episode) {
    if (shelf) shelf->update(episode, url);
  };
  const auto opened = co_await OpenEpisode::open(url, onChange);
  // Gone or cancelled while the package was read: nothing changes, the episode is let go.
  if (!self || opening_ != opening) co_return;
  if (!opened) {
    // A failure that carries no error of its own is shown as a damaged package.
    setFailed(failureText(opened.error.value_or(VezuveVor::DocumentError::damaged({}))));
    co_return;
  }
  if (shelf) {
    shelf->update(opened.episode->episode(), url);
    shelf->dress(*opened.episode);
  }
  // Comes before the desk is told, because it is what fills episode_.
  setLoaded(opened.episode);
  if (table) table->setEpisode(episode_);
  // A transcription cut short by quitting goes on now, whichever stage shows.
  TranscriptionJobs::studio().of(episode_)->resume();
}

void EpisodeData::setLoaded(std::shared_ptr<OpenEpisode> episode) {
  // Set before kind_: the accessors use episode_ without a check as soon as kind_ says loaded.
  episode_ = std::move(episode);
  kind_ = Kind::loaded;
  failure_.clear();
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &EpisodeData::tellShown);
  connect(episode_->player(), &Player::lengthChanged, this, &EpisodeData::tellShown);
  Q_EMIT stateChanged();
  tellShown();
}

void EpisodeData::tellShown() {
  Shown now{title(), length(), stages()};
  if (now == shown_) return;
  // Stored before the signal, so a receiver that leads back here finds nothing new and the call
  // ends.
  shown_ = std::move(now);
  Q_EMIT shownChanged();
}

void EpisodeData::setFailed(QString failure) {
  // Failing again with the same text is not announced twice.
  const bool changed = kind_ != Kind::failed || failure_ != failure;
  kind_ = Kind::failed;
  failure_ = std::move(failure);
  if (changed) Q_EMIT stateChanged();
}

PlanData* EpisodeData::plan(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup,
                            ProducerData* producer) {
  // Taking the target out clears it, so it is used for one visit and does not move the selection
  // again on the next.
  auto handed = std::exchange(handedOn_, std::nullopt);
  if (madeFor(planning_, episode)) {
    if (handed) {
      // A kept model is moved to the handed part here; a new one gets it through its constructor
      // below.
      planning_->select(*handed);
      planning_->setTab(PlanTab::script);
    }
  } else {
    planning_.reset();  // the last episode's model stores what it still held first
    planning_ = std::make_unique<PlanData>(episode, std::move(handed), setup, producer,
                                           std::make_unique<Rehearsal>(Rehearsal::Input::live()));
    keptHere(planning_);
    planning_->setDesk(desk_);
  }
  return planning_.get();
}

RecordData* EpisodeData::record(const std::shared_ptr<OpenEpisode>& episode, Desk* desk) {
  auto handed = std::exchange(handedOn_, std::nullopt);
  if (!madeFor(recording_, episode)) {
    recording_ = std::make_unique<RecordData>(episode, desk, RecordInput::studio(), RecordData::State::ready());
    keptHere(recording_);
  }
  // Applies to a kept and a new model alike, and without a target the model stays where it was.
  if (handed) recording_->show(*handed);
  return recording_.get();
}

EditData* EpisodeData::edit(const std::shared_ptr<OpenEpisode>& episode, SoundLibrary* sounds,
                            TranscriptData::OpenClip clip) {
  if (!madeFor(editing_, episode)) {
    // Shared, unlike the other stage models, because page gives it to the desk as well.
    editing_ = std::make_shared<EditData>(episode, sounds);
    keptHere(editing_);
  }
  // Set on every call, so a kept model also uses the opener passed last.
  editing_->transcript()->setOpenClip(std::move(clip));
  return editing_.get();
}

MixData* EpisodeData::mix(const std::shared_ptr<OpenEpisode>& episode) {
  if (!madeFor(mixing_, episode)) {
    mixing_ = std::make_unique<MixData>(episode);
    keptHere(mixing_);
  }
  return mixing_.get();
}

PackageData* EpisodeData::package(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup,
                                  std::optional<std::int64_t> number) {
  if (!madeFor(packaging_, episode)) {
    // The old model holds a plain pointer to the producer link, so it must go before the link is
    // replaced on the next line.
    packaging_.reset();
    packageProducer_ = std::make_unique<PackageProducerLink>(producer_);
    packaging_ = std::make_unique<PackageData>(episode, setup, number, packageProducer_.get());
    keptHere(packaging_);
  }
  // Set on a kept model too, since the desk may have been set or changed after it was made.
  packaging_->setDesk(desk_);
  return packaging_.get();
}

ClipsData* EpisodeData::clips(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup,
                              std::optional<std::int64_t> number) {
  auto handed = std::exchange(handedOn_, std::nullopt);
  if (!madeFor(clipping_, episode)) {
    auto scene = std::make_shared<SceneData>(episode, producer(), SceneData::Input::live(), desk_);
    // The scene is moved into the clips model but needs that model as its stage, so a plain
    // pointer is kept to join them once both exist.
    SceneData* held = scene.get();
    clipping_ = std::make_unique<ClipsData>(episode, setup, number, Launch::current().movies, std::move(scene), producer_,
                                            desk_);
    held->setStage(clipping_.get());
    keptHere(clipping_);
  } else if (handed) {
    // A kept model may still be previewing another clip; that ends before the selection moves.
    clipping_->stopPreview();
  }
  if (handed) clipping_->setSelected(*handed);
  return clipping_.get();
}

PublishData* EpisodeData::publish(const std::shared_ptr<OpenEpisode>& episode, StudioSetup* setup,
                                  std::optional<std::int64_t> number, const QString& exports) {
  if (!madeFor(publishing_, episode)) {
    publishing_ = std::make_unique<PublishData>(episode, setup, number, exports, Launch::current().movies);
    keptHere(publishing_);
    // Posts go out only while someone is signed in.
    QPointer<AppRouter> router = router_;
    // The clock, the signed-in check and the service are handed in. The check goes through a
    // guarded pointer, so it answers false once the router has gone or has no session.
    publishing_->setSocialSeams({[] { return QDateTime::currentSecsSinceEpoch(); },
                                 [router] { return router && router->session() && router->session()->isSignedIn(); },
                                 SocialService::shared(),
                                 {}});
    QPointer<ProducerData> producer = producer_;
    publishing_->setWriter([producer] { return producer && producer->answering(); });
    if (producer_) connect(producer_, &PaletteProducer::changed, publishing_.get(), &PublishData::shownChanged);
  }
  publishing_->setDesk(desk_);
  publishing_->setRouter(router_);
  return publishing_.get();
}

void EpisodeData::rename(const QString& title) {
  if (kind_ != Kind::loaded) return;
  // A refused rename (the title it already has) changes nothing and says nothing.
  (void)episode_->apply(VezuveVor::Edit::rename(title.trimmed().toStdString()), Change::rename);
}

void EpisodeData::close() {
  if (kind_ != Kind::loaded) return;
  // Notes typed on the package stage are kept as the episode closes.
  if (packaging_ && packaging_->episode() == episode_) packaging_->keepNotes();
  episode_->player()->pause();
  episode_->player()->stopAudition();
  // Studio sound writes nothing more into the package once it closes.
  episode_->sound()->close();
}

void EpisodeData::setFolder(const QString& folder) {
  // The folder is fixed by the first text that is not empty; later values are ignored, so the
  // screen never changes episode under its models.
  if (!folder_.isEmpty() || folder.isEmpty()) return;
  folder_ = folder;
  Q_EMIT folderChanged();
}

void EpisodeData::setStage(EpisodeStage stage) {
  if (stage_ == stage) return;
  stage_ = stage;
  // The stages list depends on stage_, so a new stage can change what is shown without an edit to
  // the episode.
  tellShown();
  // The page of the stage left goes with its items and their nodes: what they held goes back.
  HeapReturn::soon();
}

void EpisodeData::setLibrary(Library* library) {
  if (library_ == library) return;
  if (library_) {
    // Without this the old library and its setup would go on calling followLibrary for a screen
    // that has moved to another.
    disconnect(library_, nullptr, this, nullptr);
    if (library_->setup()) disconnect(library_->setup(), nullptr, this, nullptr);
  }
  library_ = library;
  if (library_) {
    connect(library_, &Library::stateChanged, this, &EpisodeData::followLibrary);
    if (StudioSetup* setup = library_->setup()) connect(setup, &StudioSetup::showsChanged, this, &EpisodeData::followLibrary);
  }
  Q_EMIT environmentChanged();
  // Called at once as well, because the new library may already be read and would then send no
  // signal.
  followLibrary();
}

void EpisodeData::followLibrary() {
  // The number is passed on even when there is none, so the models also learn that they have lost
  // it.
  const auto number = EpisodeData::number(folder_, library_);
  if (packaging_) packaging_->setNumber(number);
  if (clipping_) clipping_->setNumber(number);
  if (publishing_) publishing_->setNumber(number);
  // The models above get a changed number in any case; the signal goes out only when numbered()
  // itself changes.
  if (numbered_ == numbered()) return;
  numbered_ = numbered();
  Q_EMIT numberedChanged();
}

void EpisodeData::setDesk(Desk* desk) {
  if (desk_ == desk) return;
  desk_ = desk;
  Q_EMIT environmentChanged();
}

void EpisodeData::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT environmentChanged();
}

void EpisodeData::setProducer(ProducerData* producer) {
  if (producer_ == producer) return;
  producer_ = producer;
  // The link stays and is told the new producer, so the package model using it need not be made
  // again.
  if (packageProducer_) packageProducer_->setProducer(producer);
  Q_EMIT environmentChanged();
}

ProducerData* EpisodeData::producer() const { return producer_; }

QObject* EpisodeData::producerObject() const { return producer_; }

// An object of another type casts to null, which clears the producer.
void EpisodeData::setProducerObject(QObject* producer) { setProducer(qobject_cast<ProducerData*>(producer)); }

QString EpisodeData::title() const {
  return kind_ == Kind::loaded ? QString::fromStdString(episode_->episode().title) : QString();
}

qint64 EpisodeData::length() const { return kind_ == Kind::loaded ? episode_->player()->length() : 0; }

QString EpisodeData::showName() const {
  // The library, its setup and the show may each be absent; any of them missing gives an empty
  // name.
  const StudioSetup* setup = library_ ? library_->setup() : nullptr;
  const auto show = setup ? setup->show() : std::nullopt;
  return show ? show->name : QString();
}

QString EpisodeData::caption() const {
  const QString show = showName();
  // Both texts go in with one arg call, so a show name that itself contains a marker such as %2 is
  // not filled in again.
  return EpisodeScreenTexts::caption.arg(show.isEmpty() ? EpisodeScreenTexts::noShow : show, clockText(length()));
}

QVariantList EpisodeData::stages() const {
  // Until an episode is loaded the switch starts at plan, with nothing planned and nothing
  // recorded.
  if (kind_ != Kind::loaded) return StageSwitch{stage_, EpisodeStage::plan, false, false}.variantItems();
  const auto& episode = episode_->episode();
  const auto& parts = episode.rundown.parts;
  // A single part that is not blank is enough to count as planned.
  const bool planned = std::any_of(parts.begin(), parts.end(), [](const auto& part) { return !part.isBlank(); });
  // The stage shown is offered too when the episode's work begins later (the plan page opened
  // from the record stage before anything is written on it).
  const EpisodeStage first = std::min(firstStage(episode), stage_);
  return StageSwitch{stage_, first, planned, !episode.sources.empty()}.variantItems();
}

QVariantMap EpisodeData::texts() {
  return {{u"episodeName"_s, EpisodeScreenTexts::episodeName},
          {u"untitled"_s, EpisodeScreenTexts::untitled},
          {u"export"_s, EpisodeScreenTexts::exportButton}};
}

void EpisodeData::appear() {
  if (folder_.isEmpty()) return;
  // Runs on its own after this returns. The plain pointers passed here are wrapped in guarded ones
  // before the first wait.
  QCoro::connect(open(QUrl::fromLocalFile(folder_), library_, desk_), this, [] {});
}

void EpisodeData::disappear() {
  // First, so an opening still under way cannot load an episode into a screen that has left.
  cancelOpening();
  // What was just typed in the plan is stored before the episode goes.
  if (planning_) planning_->flush();
  close();
  // The desk lets go of the edit model and then of the episode, each by pointer; the episode is
  // named only if one was loaded.
  if (desk_ && editing_) desk_->clearEdit(editing_.get());
  if (kind_ == Kind::loaded && desk_) desk_->clearEpisode(episode_.get());
}

void EpisodeData::goTo(EpisodeStage stage) {
  // Only asks the router for the new place; stage_ is not changed here.
  if (router_) router_->go(Route::episode(folder_, stage));
}

void EpisodeData::planAt(const QString& part) {
  // The target is handed on before the move, because the move can lead to the page being asked for
  // at once. An empty part hands on no target.
  handOn(part.isEmpty() ? std::nullopt : std::optional(VezuveVor::EntityID{part.toStdString()}));
  goTo(EpisodeStage::plan);
}

void EpisodeData::recordFrom(const QString& part) {
  handOn(part.isEmpty() ? std::nullopt : std::optional(VezuveVor::EntityID{part.toStdString()}));
  goTo(EpisodeStage::record);
}

void EpisodeData::recordedAll() {
  // Moves on to editing only if the record stage of this same folder is still showing, so someone
  // who has gone elsewhere is not pulled back.
  if (router_ && router_->place() == Route::episode(folder_, EpisodeStage::record)) goTo(EpisodeStage::edit);
}

void EpisodeData::showExport() {
  if (kind_ == Kind::loaded && router_) router_->setSheet(Sheet::exportSheet);
}

QObject* EpisodeData::exportModel() {
  if (kind_ != Kind::loaded || !library_) return nullptr;
  // Copied into the function below, which keeps the episode alive for as long as the export model
  // does. The episode is read when a snapshot is asked for, while the show's name is the one from
  // now.
  const std::shared_ptr<OpenEpisode> episode = episode_;
  const QString show = showName();
  auto* made = new ExportData(
      [episode, show] {
        return ExportData::Snapshot{episode->episode(), episode->package(), show};
      },
      QDir(library_->folder()).filePath(u"Exports"_s), desk_);
  // A new model for each call, handed to QML's collector, in contrast to the stage models kept
  // here.
  QQmlEngine::setObjectOwnership(made, QQmlEngine::JavaScriptOwnership);
  return made;
}

QObject* EpisodeData::mixing() { return kind_ == Kind::loaded ? mix(episode_) : nullptr; }

QObject* EpisodeData::page(EpisodeStage stage) {
  if (kind_ != Kind::loaded) return nullptr;
  StudioSetup* setup = library_ ? library_->setup() : nullptr;
  // The desk holds the edit stage's model only while its page shows.
  if (stage != EpisodeStage::edit && desk_ && editing_) desk_->clearEdit(editing_.get());
  const bool numberShown = stage == EpisodeStage::package || stage == EpisodeStage::clips || stage == EpisodeStage::publish;
  // These three pages need the episode's number, so they get no model until it is known;
  // numberedChanged tells when that changes.
  if (numberShown && !numbered()) return nullptr;
  switch (stage) {
    case EpisodeStage::plan:
      return plan(episode_, setup, producer_);
    case EpisodeStage::record: {
      RecordData* made = record(episode_, desk_);
      // A show of two records each person apart where the computer can.
      if (const auto show = setup ? setup->show() : std::nullopt) made->setPeople(show->people);
      return made;
    }
    case EpisodeStage::edit: {
      const Opener toClips = opener(EpisodeStage::clips);
      EditData* made = edit(episode_, library_ ? library_->sounds() : nullptr,
                            [toClips](const VezuveVor::EntityID& moment) { toClips(moment); });
      // Hands over the shared pointer itself, so the desk can hold the model along with this
      // screen.
      if (desk_) desk_->setEdit(editing_);
      return made;
    }
    case EpisodeStage::mix:
      return mix(episode_);
    case EpisodeStage::package:
      return package(episode_, setup, number(folder_, library_));
    case EpisodeStage::clips:
      return clips(episode_, setup, number(folder_, library_));
    case EpisodeStage::publish:
      return publish(episode_, setup, number(folder_, library_),
                     library_ ? QDir(library_->folder()).filePath(u"Exports"_s) : QString());
  }
  return nullptr;
}

EpisodeData::Opener EpisodeData::opener(EpisodeStage stage) {
  // A model may keep the returned function longer than this screen lives, so it holds a guarded
  // pointer and does nothing once the screen has gone.
  return [self = QPointer<EpisodeData>(this), stage](std::optional<VezuveVor::EntityID> id) {
    if (!self) return;
    // Handed on before the move, as in planAt, so the next page finds its target.
    self->handOn(std::move(id));
    self->goTo(stage);
  };
}

std::optional<std::int64_t> EpisodeData::number(const QString& package, const Library* library) {
  // Until the library has been read its rows say nothing, so there is no number rather than a
  // wrong one.
  if (!library || !library->read()) return std::nullopt;
  const StudioSetup* setup = library->setup();
  const auto show = setup ? setup->show() : std::nullopt;
  // With a show set, only that show's episodes are counted; otherwise all rows are.
  const QList<LibrarySummary> rows = show ? library->episodes(*show) : library->rows();
  const QString key = QDir::cleanPath(package);
  for (qsizetype i = 0; i < rows.size(); ++i)
    if (keyOf(rows[i].url) == key) return std::int64_t(rows.size() - i);
  // A folder that is not among the rows has no number.
  return std::nullopt;
}

}  // namespace Corvane

#include "moc_EpisodeData.cpp"
