#include "PlanData.hpp"

#include "Change.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/show/PartTakes.hpp"

#include <QQmlEngine>
#include <QTimer>
#include <algorithm>

namespace Corvane {

using VezuveVor::EntityID;
using VezuveVor::Part;

namespace {

Part emptyPart() { return Part{EntityID::make('p'), {}, {}, {}, {}}; }

}  // namespace

PlanData::PlanData(std::shared_ptr<OpenEpisode> episode, std::optional<EntityID> selected, StudioSetup* setup,
                   ProducerData* producer, std::unique_ptr<Rehearsal> rehearsal, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      research_(std::make_unique<ResearchData>(episode_, setup, producer)),
      rehearsal_(std::move(rehearsal)),
      blank_(emptyPart()) {
  const auto& stored = rundown().parts;
  const bool allBlank = std::all_of(stored.begin(), stored.end(), [](const Part& p) { return p.isBlank(); });
  tab_ = episode_->episode().research && allBlank && !selected ? PlanTab::research : PlanTab::script;
  if (selected && rundown().part(*selected))
    selected_ = *selected;
  else if (!stored.empty())
    selected_ = stored.front().id;
  else
    selected_ = blank_.id;
  if (part().isScriptOnly()) mode_ = PromptMode::script;
  research_->setWritten([self = QPointer<PlanData>(this)] {
    if (self) self->showScript();
  });

  // Handed to QML by researchModel(), which would otherwise take it over and delete it with the
  // engine (or in a collection) while this model still owns it.
  QQmlEngine::setObjectOwnership(research_.get(), QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(outlineRows_.get(), QQmlEngine::CppOwnership);
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &PlanData::planChanged);
  connect(this, &PlanData::planChanged, outlineRows_.get(), [this] { outlineRows_->set(outline()); });
  outlineRows_->set(outline());
  connect(this, &PlanData::tabChanged, this, &PlanData::mirrorTab);
  connect(research_.get(), &ResearchData::producerChanged, this, &PlanData::coachChanged);
  connect(rehearsal_.get(), &Rehearsal::phaseChanged, this, &PlanData::coachChanged);
}

PlanData::~PlanData() {
  // The views may be going too: what is stored now redraws no rows.
  disconnect(this, &PlanData::planChanged, outlineRows_.get(), nullptr);
  flush();
  if (desk_) desk_->removeEnding(this);
}

void PlanData::setDesk(Desk* desk) { desk_ = desk; }

const VezuveVor::Rundown& PlanData::rundown() const { return episode_->episode().rundown; }

void PlanData::setTab(PlanTab tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  Q_EMIT tabChanged();
}

void PlanData::setMode(PromptMode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  Q_EMIT modeChanged();
}

void PlanData::setSelected(EntityID id) {
  if (selected_ == id) return;
  selected_ = std::move(id);
  Q_EMIT selectedChanged();
  Q_EMIT planChanged();
}

void PlanData::setDraft(std::optional<Part> draft) {
  if (draft_ == draft) return;
  draft_ = std::move(draft);
  Q_EMIT planChanged();
}

const Part& PlanData::shownPart() const {
  if (draft_ && draft_->id == selected_) return *draft_;
  if (const Part* stored = rundown().part(selected_)) return *stored;
  return blank_;
}

Part PlanData::part() const { return shownPart(); }

std::vector<const Part*> PlanData::shown() const {
  const auto& stored = rundown().parts;
  if (stored.empty()) return {draft_ ? &*draft_ : &blank_};
  std::vector<const Part*> out;
  out.reserve(stored.size());
  for (const Part& p : stored) out.push_back(draft_ && p.id == draft_->id ? &*draft_ : &p);
  return out;
}

std::vector<Part> PlanData::parts() const {
  std::vector<Part> out;
  for (const Part* p : shown()) out.push_back(*p);
  return out;
}

std::optional<std::size_t> PlanData::nextAt(const std::vector<const Part*>& list) const {
  const auto at = std::find_if(list.begin(), list.end(), [&](const Part* p) { return p->id == selected_; });
  const std::size_t i = at == list.end() ? 0 : std::size_t(at - list.begin());
  if (i + 1 < list.size()) return i + 1;
  return std::nullopt;
}

std::optional<Part> PlanData::next() const {
  const auto list = shown();
  if (const auto at = nextAt(list)) return *list[*at];
  return std::nullopt;
}

std::optional<EntityID> PlanData::recordable() const {
  if (const Part* stored = rundown().part(selected_)) return stored->id;
  return std::nullopt;
}

std::int64_t PlanData::recorded(const Part& part) const {
  return VezuveVor::recordedLength(episode_->episode(), part.id);
}

std::int64_t PlanData::scriptWords(const Part& part) const {
  // Counting goes by grapheme, which costs more than comparing the script with the one last
  // counted; while one part is typed into, the others' counts are taken from here.
  auto& counted = words_[part.id.value];
  if (!counted.second || counted.first != part.script) counted = {part.script, part.scriptWords()};
  return *counted.second;
}

std::int64_t PlanData::length(const Part& part) const {
  const std::int64_t taken = recorded(part);
  return taken >= 1 ? taken : scriptWords(part) * wordFrames;
}

std::int64_t PlanData::readAloud() const {
  std::int64_t sum = 0;
  for (const Part* p : shown()) sum += scriptWords(*p) * wordFrames;
  return sum;
}

std::optional<PromptMode> PlanData::modeFor(const Part& part) const {
  if (part.isScriptOnly()) return PromptMode::script;
  if (part.hasPoints()) return PromptMode::points;
  return std::nullopt;
}

void PlanData::select(const EntityID& id) {
  if (id == selected_) return;
  const auto list = shown();
  if (std::none_of(list.begin(), list.end(), [&](const Part* p) { return p->id == id; })) return;
  commit(true);
  setSelected(id);
  if (const auto asked = modeFor(part())) setMode(*asked);
}

void PlanData::change(const std::function<void(Part&)>& edit) {
  Part copy = part();
  edit(copy);
  setDraft(std::move(copy));
  const std::uint64_t number = ++edits_;
  writing_ = number;
  const auto store = [self = QPointer<PlanData>(this), number] {
    if (self && self->writing_ == number) self->commit(false);
  };
  if (wait_)
    wait_(delay, store);
  else
    QTimer::singleShot(delay, this, store);
  // A quit in the meantime stores what was typed before the episode goes.
  if (desk_)
    desk_->addEnding(this, [self = QPointer<PlanData>(this)]() -> QCoro::Task<> {
      if (self) self->flush();
      co_return;
    });
}

void PlanData::rename(const std::string& title) {
  change([&](Part& p) { p.title = title; });
}

void PlanData::describe(const std::string& note) {
  change([&](Part& p) { p.note = note; });
}

void PlanData::write(const std::string& script) {
  change([&](Part& p) { p.script = script; });
}

void PlanData::setPoint(const EntityID& point, const std::string& text) {
  change([&](Part& p) {
    for (auto& each : p.points)
      if (each.id == point) each.text = text;
  });
}

void PlanData::setDetail(const EntityID& point, const std::string& detail) {
  change([&](Part& p) {
    for (auto& each : p.points)
      if (each.id == point) each.detail = detail;
  });
}

EntityID PlanData::addPoint() {
  const Part shown = part();
  if (!shown.points.empty() && shown.points.back().isEmpty()) return shown.points.back().id;
  const EntityID id = EntityID::make('o');
  change([&](Part& p) { p.points.push_back({id, {}, {}, false}); });
  commit(false);
  return id;
}

void PlanData::removePoint(const EntityID& point) {
  change([&](Part& p) { std::erase_if(p.points, [&](const auto& each) { return each.id == point; }); });
  commit(false);
}

EntityID PlanData::newPart() {
  commit(true);
  auto list = rundown().parts;
  if (list.empty()) list.push_back(blank_);
  const Part made = emptyPart();
  list.push_back(made);
  // A refused plan keeps the selection where it was: the page shows what is stored.
  if (episode_->apply(VezuveVor::Edit::setRundown(VezuveVor::Rundown{std::move(list)}), Change::plan))
    setSelected(made.id);
  return made.id;
}

void PlanData::commit(bool tidy) {
  writing_.reset();
  if (desk_) desk_->removeEnding(this);
  // The draft goes without telling the views until the store is made, so that they never see
  // the part as it was before the typing in between.
  const std::optional<Part> typed = std::exchange(draft_, std::nullopt);
  const auto settle = [&] {
    if (typed) Q_EMIT planChanged();
  };
  std::optional<Part> store = typed;
  if (!store)
    if (const Part* stored = rundown().part(selected_)) store = *stored;
  if (!store) return settle();
  if (tidy) std::erase_if(store->points, [](const auto& point) { return point.isEmpty(); });
  auto list = rundown().parts;
  const auto same = std::find_if(list.begin(), list.end(), [&](const Part& p) { return p.id == store->id; });
  if (same != list.end()) *same = *store;
  else if (store->isBlank() && store->points.empty()) return settle();
  else list.push_back(*store);
  if (list == rundown().parts) return settle();
  // Refused, what was typed stays the draft, to be stored with the next edit.
  if (!episode_->apply(VezuveVor::Edit::setRundown(VezuveVor::Rundown{std::move(list)}), Change::plan))
    draft_ = typed;
  settle();
}

void PlanData::flush() {
  if (writing_) commit(false);
}

void PlanData::showScript() {
  flush();
  setDraft(std::nullopt);
  if (!rundown().parts.empty()) setSelected(rundown().parts.front().id);
  setMode(part().isScriptOnly() ? PromptMode::script : PromptMode::points);
  setTab(PlanTab::script);
}

}  // namespace Corvane

#include "moc_PlanData.cpp"
