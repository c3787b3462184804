/*
 * Holds the conversation threads in memory, keyed by episode id or "studio", and works out what
 * the panel shows from the desk, the router and the agents. A thread is read from the store on
 * first use, changed in memory, and written only when save is called. Nearly all views of state
 * are computed on request, so the signals of the collaborators are simply passed on as changed.
 * Change cards are matched to undo steps by id, either in the shown episode's history or in the
 * brand kit's.
 */
#include "ProducerData.hpp"

#include "Agents.hpp"
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "ProducerPanel.hpp"
#include "ProducerTexts.hpp"
#include "StudioTools.hpp"
#include "StudioSetup.hpp"
#include "ThreadStore.hpp"

#include "Producer/AgentProcess.hpp"
#include "Producer/ToolServer.hpp"

#include <QDir>
#include <QUuid>

namespace Corvane {

namespace {

// The studio's catalogue for one turn.
Producer::ProducerTools studioCatalogue(const ProducerData::ToolsAsked& asked) {
  auto studio = StudioTools::make(asked.episode, asked.library, asked.words, asked.searches);
  // The callbacks are captured by copy because `asked` is only borrowed for this call, while tools
  // run later. An unset one is skipped.
  studio->made = [made = asked.made](const ProducerChange& change) {
    if (made) made(change);
  };
  studio->offer = [offer = asked.offer](const QStringList& ideas) {
    if (offer) offer(ideas);
  };
  studio->reference = asked.reference;
  return studio->tools();
}

QString keyOf(const OpenEpisode& episode) { return QString::fromStdString(episode.document().id.value); }

// Carries the 16 bytes over in RFC 4122 order, the same order holds() uses for the way back, so
// ids from both sides compare equal.
std::optional<VezuveVor::UUID> stepOf(const std::optional<QUuid>& id) {
  if (!id) return std::nullopt;
  const QByteArray bytes = id->toRfc4122();
  VezuveVor::UUID step;
  std::copy(bytes.begin(), bytes.end(), step.bytes.begin());
  return step;
}

}  // namespace

// Each collaborator may be null: its connections are then left out, and the methods that need it
// fall back to a default or do nothing.
ProducerData::ProducerData(Agents* agents, Desk* desk, AppRouter* router, Library* library,
                           std::optional<QString> folder, ProducerPanel* panel, QObject* parent)
    : PaletteProducer(parent),
      agents_(agents),
      desk_(desk),
      router_(router),
      library_(library),
      panel_(panel),
      store_(std::make_unique<ThreadStore>(std::move(folder))) {
  catalogue_ = &studioCatalogue;
  if (panel_) connect(panel_, &ProducerPanel::openChanged, this, &ProducerData::openChanged);
  if (desk_) {
    connect(desk_, &Desk::episodeChanged, this, &ProducerData::followDesk);
    connect(desk_, &Desk::planTabChanged, this, &PaletteProducer::changed);
    connect(desk_, &Desk::clipsTabChanged, this, &PaletteProducer::changed);
  }
  if (router_) connect(router_, &AppRouter::placeChanged, this, &PaletteProducer::changed);
  if (agents_) connect(agents_, &Agents::changed, this, &PaletteProducer::changed);
  connect(store_.get(), &ThreadStore::writingChanged, this, &ProducerData::followSaves);
  connect(store_.get(), &ThreadStore::keptAsideChanged, this, [this] {
    // Taking the name may give nothing, in which case the notice on show stays as it is.
    if (const auto aside = store_->takeKeptAside()) {
      notice_ = QString::fromUtf8(PlaceTexts::keptAside).arg(*aside);
      Q_EMIT noticeChanged();
    }
  });
  // Picks up an episode that is already open, since episodeChanged only tells of later changes.
  followDesk();
}

// With no desk, router or panel, the shown thread is "studio", isOpen() is false and setOpen()
// does nothing.
ProducerData::ProducerData(Agents* agents, QObject* parent)
    : ProducerData(agents, nullptr, nullptr, nullptr, std::nullopt, nullptr, parent) {}

// The desk files its endings under an owner's pointer, so both owners are taken off before they
// are destroyed.
ProducerData::~ProducerData() {
  if (desk_) {
    desk_->removeEnding(store_.get());
    desk_->removeEnding(this);
  }
}

Agents* ProducerData::agents() const { return agents_; }

// A brain_ function, when set, overrides the agents' choice; with neither, the built-in brain is
// the answer.
Brain ProducerData::brain() const {
  if (brain_) return brain_();
  return agents_ ? agents_->brain() : Brain::builtIn;
}

bool ProducerData::isOpen() const { return panel_ ? panel_->isOpen() : false; }

void ProducerData::setOpen(bool open) {
  if (panel_) panel_->setOpen(open);
}

void ProducerData::setDraft(const QString& draft) {
  if (draft_ == draft) return;
  draft_ = draft;
  Q_EMIT draftChanged();
}

// The thread store.

std::optional<QString> ProducerData::file(const QString& key) const { return store_->file(key); }

// A thread already in memory is left alone, since reading the file again would drop items not
// saved yet.
void ProducerData::load(const QString& key) {
  if (threads_.contains(key)) return;
  threads_.emplace(key, store_->read(key));
  Q_EMIT threadsChanged();
}

void ProducerData::append(ProducerItem::Kind kind, const QString& key) {
  // What the file already holds is kept by the next save.
  load(key);
  // The first append to a key emits threadsChanged twice: from load with the stored items, then
  // below with the new one.
  threads_[key].items.push_back(ProducerItem::make(std::move(kind)));
  Q_EMIT threadsChanged();
}

// A key that was never loaded writes nothing, so its file cannot be replaced by an empty thread.
void ProducerData::save(const QString& key) {
  const auto found = threads_.find(key);
  if (found == threads_.end()) return;
  store_->save(key, found->second);
}

// Looks in memory only and gives null for a key not loaded. The pointer leads into threads_, so
// look the thread up again after a wait, as the hosted turn does once its chat is created.
ProducerThread* ProducerData::thread(const QString& key) {
  const auto found = threads_.find(key);
  return found == threads_.end() ? nullptr : &found->second;
}

QCoro::Task<> ProducerData::saved() { return store_->written(); }

// Registers an ending with the desk while the store is writing and removes it once the store is
// idle, following writingChanged in both directions.
void ProducerData::followSaves() {
  if (!desk_) return;
  // A quit waits for the conversation to be on disk.
  if (store_->writing()) {
    // The ending may run after the store is gone, so it holds a guarded pointer and then has
    // nothing to wait for.
    QPointer<ThreadStore> store(store_.get());
    desk_->addEnding(store_.get(), [store]() -> QCoro::Task<> {
      if (store) co_await store->written();
    });
  } else {
    desk_->removeEnding(store_.get());
  }
}

void ProducerData::dismissNotice() {
  if (notice_.isEmpty()) return;
  notice_.clear();
  Q_EMIT noticeChanged();
}

// What the panel shows.

void ProducerData::followDesk() {
  // Only the open episode's history is followed. Dropping the old connection first also keeps a
  // repeated call for the same episode from connecting twice.
  disconnect(history_);
  if (auto episode = desk_ ? std::dynamic_pointer_cast<OpenEpisode>(desk_->openEpisode()) : nullptr)
    history_ = connect(episode.get(), &OpenEpisode::historyChanged, this, &PaletteProducer::changed);
  Q_EMIT changed();
}

// An episode counts as shown only when the router stands on an episode and the desk has that same
// package open. If the two disagree, the result is null, and callers treat the studio as the
// place.
std::shared_ptr<OpenEpisode> ProducerData::shownOpenEpisode() const {
  if (!desk_ || !router_) return nullptr;
  const Route place = router_->place();
  if (place.kind != Route::Kind::episode) return nullptr;
  auto episode = std::dynamic_pointer_cast<OpenEpisode>(desk_->openEpisode());
  return episode && episode->packagePath() == place.package ? episode : nullptr;
}

DeskEpisode* ProducerData::shownEpisode() const { return shownOpenEpisode().get(); }

QString ProducerData::shownKey() const {
  const auto episode = shownOpenEpisode();
  return episode ? keyOf(*episode) : QStringLiteral("studio");
}

// Returns a copy, empty when the shown thread has not been loaded; it does not load it.
std::vector<ProducerItem> ProducerData::items() const {
  const auto found = threads_.find(shownKey());
  return found == threads_.end() ? std::vector<ProducerItem>{} : found->second.items;
}

ProducerPlace ProducerData::where() const {
  ProducerPlace at;
  if (router_) at.route = router_->place();
  if (desk_) {
    at.planTab = desk_->planTab();
    at.clipsTab = desk_->clipsTab();
  }
  if (const auto episode = shownOpenEpisode()) {
    // This points into the episode's document without keeping it alive, so the place must be read
    // while the episode stays open.
    at.episode = &episode->document();
    at.length = episode->player() ? episode->player()->length() : 0;
  }
  if (library_) {
    // With a show set up, only that show's episodes are counted; otherwise all rows of the library
    // are.
    const auto show = library_->setup() ? library_->setup()->show() : std::nullopt;
    at.episodes = show ? library_->episodes(*show).size() : library_->rows().size();
  }
  return at;
}

// Change cards.

bool ProducerData::canUndo(const ProducerChange& change) const {
  // Undo takes back the newest step only, so a card qualifies just when its own step is that one.
  // After steps A and B, the card for B can be undone and the card for A cannot.
  if (change.inBrandKit()) {
    auto* setup = router_ ? qobject_cast<StudioSetup*>(router_->setup()) : nullptr;
    const auto newest = setup ? stepOf(setup->brandUndoStep()) : std::nullopt;
    return newest && *newest == change.step;
  }
  const auto episode = shownOpenEpisode();
  const auto newest = episode ? episode->history().undoStep() : std::nullopt;
  return newest && *newest == change.step;
}

// Brand kit changes can be opened from any place; the others need the router on an episode and a
// change that has a stage, or nothing happens.
void ProducerData::review(const ProducerChange& change) {
  if (!router_) return;
  if (change.inBrandKit()) {
    router_->go(Route::to(Route::Kind::brandKit));
    return;
  }
  const Route place = router_->place();
  const auto stage = change.stage();
  if (place.kind != Route::Kind::episode || !stage) return;
  const auto& made = change.made;
  using C = ProducerChange;
  std::optional<PlanTab> plan;
  if (std::holds_alternative<C::Research>(made)) plan = PlanTab::research;
  if (std::holds_alternative<C::Script>(made) || std::holds_alternative<C::Voice>(made)) plan = PlanTab::script;
  std::optional<ClipsTab> clips;
  if (std::holds_alternative<C::Clips>(made) || std::holds_alternative<C::Clip>(made)) clips = ClipsTab::moments;
  if (std::holds_alternative<C::Scene>(made)) clips = ClipsTab::scene;
  // Both wishes are set before the route changes, and one that does not apply is set to none, so a
  // wish from an earlier card does not linger.
  router_->setWantsPlanTab(plan);
  router_->setWantsClipsTab(clips);
  router_->go(Route::episode(place.package, *stage));
}

bool ProducerData::holds(const ProducerChange& change) const {
  if (change.inBrandKit()) {
    auto* setup = router_ ? qobject_cast<StudioSetup*>(router_->setup()) : nullptr;
    if (!setup) return false;
    const QByteArray bytes(reinterpret_cast<const char*>(change.step.bytes.data()), qsizetype(change.step.bytes.size()));
    return setup->holdsBrand(QUuid::fromRfc4122(bytes));
  }
  const auto episode = shownOpenEpisode();
  return episode && episode->history().holds(change.step);
}

void ProducerData::undo(const ProducerChange& change) {
  // The undo calls below take no step and act on the newest, so without this check an old card
  // would take back somebody else's change.
  if (!canUndo(change)) return;
  if (change.inBrandKit()) {
    if (auto* setup = router_ ? qobject_cast<StudioSetup*>(router_->setup()) : nullptr) setup->undoBrand();
    return;
  }
  if (const auto episode = shownOpenEpisode()) episode->undo();
}

// The undo action and the hint exclude each other: the hint is for a step that the history still
// holds but that is not the newest. With A then B, the card for A gets the hint until B is undone.
ProducerData::CardActions ProducerData::cardActions(const ProducerChange& change) const {
  CardActions actions;
  actions.look = !std::holds_alternative<ProducerChange::Renamed>(change.made);
  actions.undo = canUndo(change);
  actions.hint = !actions.undo && holds(change);
  return actions;
}

QString ProducerData::needed() { return QString::fromUtf8(Brains::needed()); }

// None until the chosen brain is ready, so brainName() does not name one that cannot answer yet.
std::optional<Brain> ProducerData::answering() const { return ready() ? std::optional(brain()) : std::nullopt; }

QString ProducerData::brainName() const {
  return QString::fromUtf8(Corvane::Brains::name(answering()));
}

bool ProducerData::ready() const { return agents_ && agents_->ready(brain()); }

bool ProducerData::looked() const { return agents_ && agents_->looked(); }

QString ProducerData::statusTitle() const {
  // Checked before ready(), because until the agents have been looked at, "not set up" would be a
  // premature answer.
  if (!looked()) return QString::fromUtf8(PanelTexts::looking);
  return QString::fromUtf8(ready() ? std::string_view(PanelTexts::ready) : Brains::notSetUp());
}

QString ProducerData::statusDetail() const {
  if (!looked()) return {};
  // Where a brain is chosen: in Settings, or on this page while it shows.
  if (!ready()) return QString::fromUtf8(Brains::chooseOne(settingsShown()));
  return QString::fromUtf8(brainHosted() ? PanelTexts::cloud : PanelTexts::onThisComputer).arg(brainName());
}

QString ProducerData::startNote() const {
  if (!looked()) return {};
  // The hosted Producer is named only where this copy has one.
  const bool hosted = !agents_ || agents_->offersHosted();
  if (!ready()) return QString::fromUtf8(hosted ? PanelTexts::startsOnNone : PanelTexts::startsOnNoneLocal);
  // The built-in brain has texts of its own with no name to fill in; any other brain goes through
  // the general text with its name.
  if (brain() == Brain::builtIn)
    return QString::fromUtf8(hosted ? PanelTexts::startsOnBuiltIn : PanelTexts::startsOnBuiltInLocal);
  return QString::fromUtf8(PanelTexts::startsOn).arg(brainName());
}

bool ProducerData::settingsShown() const { return router_ && router_->place().kind == Route::Kind::settings; }

void ProducerData::openSettings() {
  if (!router_) return;
  // Closes the palette before moving, so it does not stay open over the settings page.
  router_->setPaletteOpen(false);
  router_->go(Route::to(Route::Kind::settings));
}

Library* ProducerData::library() const { return library_; }

}  // namespace Corvane

#include "moc_ProducerData.cpp"
