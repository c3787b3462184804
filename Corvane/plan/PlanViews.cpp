// What the plan stage's views read of the plan model and the calls they make on it.
#include "PlanData.hpp"
#include "PlanLength.hpp"
#include "PlanStageTexts.hpp"

#include "AppRouter.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Corvane {

using VezuveVor::EntityID;
using VezuveVor::Part;

namespace {

EntityID id(const QString& value) { return EntityID{value.toStdString()}; }
// A count below one frame gives an empty string, so an empty or unwritten part carries no length
// text instead of a zero.
QString lengthText(std::int64_t frames) { return frames >= 1 ? PlanLength::tag(frames) : QString(); }
QString titleOf(const Part& part, std::size_t number) {
  return part.title.empty() ? PlanStageTexts::local(PlanStageTexts::partN).arg(number)
                            : PlanStageTexts::plain(part.title);
}

}  // namespace

// Index 0 is research and every other value, a negative one too, lands on script.
void PlanData::setTabIndex(int tab) { setTab(tab == 0 ? PlanTab::research : PlanTab::script); }

// Here the fallback goes the other way: index 1 is script and every other value means points.
void PlanData::setModeIndex(int mode) { setMode(mode == 1 ? PromptMode::script : PromptMode::points); }

QVariantList PlanData::outline() const {
  QVariantList rows;
  const auto list = shown();
  rows.reserve(qsizetype(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Part& p = *list[i];
    const std::int64_t taken = recorded(p);
    // Recorded frames win over the estimate. With nothing recorded, a script of 10 words counts as
    // 10 * wordFrames; with no words the result is 0 and the row's length stays empty.
    const std::int64_t said = taken >= 1 ? taken : scriptWords(p) * wordFrames;
    rows.push_back(QVariantMap{{u"id"_s, PlanStageTexts::plain(p.id.value)},
                               {u"number"_s, qint64(i + 1)},
                               {u"title"_s, titleOf(p, i + 1)},
                               {u"titled"_s, !p.title.empty()},
                               {u"note"_s, PlanStageTexts::plain(p.note)},
                               {u"length"_s, lengthText(said)},
                               {u"recorded"_s, taken >= 1},
                               {u"selected"_s, p.id == selected_}});
  }
  return rows;
}

QString PlanData::readAloudText() const {
  const std::int64_t total = readAloud();
  // Unlike the row lengths, the total is worded by PlanLength::about(); a total below one frame
  // gives an empty string.
  return total >= 1 ? PlanLength::about(total) : QString();
}

QVariantMap PlanData::page() const {
  const Part& p = shownPart();
  // The points by id, and their ids in order: the list of fields stays while only texts change.
  QStringList ids;
  QVariantMap points;
  // A QVariantMap is sorted by key and would lose the order of the points, so `ids` carries that
  // order and `points` serves the lookup by id.
  for (const auto& point : p.points) {
    const QString key = PlanStageTexts::plain(point.id.value);
    ids << key;
    points.insert(key, QVariantMap{{u"id"_s, key},
                                   {u"text"_s, PlanStageTexts::plain(point.text)},
                                   {u"detail"_s, PlanStageTexts::plain(point.detail)}});
  }
  // The three next fields start as empty strings so that the keys exist on the last part too; they
  // are filled below when nextAt() finds a part.
  QVariantMap out{{u"id"_s, PlanStageTexts::plain(p.id.value)},
                  {u"title"_s, PlanStageTexts::plain(p.title)},
                  {u"note"_s, PlanStageTexts::plain(p.note)},
                  {u"script"_s, PlanStageTexts::plain(p.script)},
                  {u"pointIds"_s, ids}, {u"points"_s, points},
                  {u"length"_s, lengthText(length(p))},
                  {u"nextId"_s, QString()},
                  {u"nextTitle"_s, QString()},
                  {u"nextLength"_s, QString()}};
  const auto list = shown();
  if (const auto at = nextAt(list)) {
    const Part& after = *list[*at];
    out[u"nextId"_s] = PlanStageTexts::plain(after.id.value);
    // `*at` counts from zero while titles count from one: index 2 without a title is named as part
    // 3.
    out[u"nextTitle"_s] = titleOf(after, *at + 1);
    out[u"nextLength"_s] = lengthText(length(after));
  }
  return out;
}

bool PlanData::rewriting() const {
  // The local variable hides the method of the same name, hence `this->`. The answer is about this
  // episode: a rewrite running for another one does not count, and without a producer it is false.
  const ProducerData* producer = this->producer();
  return producer && producer->runs(ProducerJob::rewrite, *episode_);
}

// The keys are the names the views look up, so renaming one here means renaming it in the views.
// Key and constant can differ: "rewrite" holds rewriteAsked.
QVariantMap PlanData::texts() {
  namespace T = PlanStageTexts;
  QVariantMap out;
  const std::pair<const char*, const char*> all[] = {
      {"research", T::research},
      {"script", T::script},
      {"outline", T::outline},
      {"newPart", T::newPart},
      {"readAloud", T::readAloud},
      {"nameThisPart", T::nameThisPart},
      {"partName", T::partName},
      {"whatItIsFor", T::whatItIsFor},
      {"rewritingNotice", T::rewritingNotice},
      {"talkingPoint", T::talkingPoint},
      {"pointPlaceholder", T::pointPlaceholder},
      {"detailPlaceholder", T::detailPlaceholder},
      {"detailLabel", T::detailLabel},
      {"addPoint", T::addPoint},
      {"pointsHint", T::pointsHint},
      {"deletePoint", T::deletePoint},
      {"rewrite", T::rewriteAsked},
      {"rehearse", T::rehearse},
      {"recordThis", T::recordThis},
      {"rehearsing", T::rehearsing},
      {"listeningBack", T::listeningBack},
  };
  for (const auto& [key, words] : all) out.insert(QString::fromLatin1(key), PlanStageTexts::local(words));
  return out;
}

// The setters from here on turn the views' QString into the std::string or EntityID the model's
// own methods take, and hold no rules themselves.
void PlanData::selectPart(const QString& part) { select(id(part)); }
void PlanData::setTitle(const QString& title) { rename(title.toStdString()); }
void PlanData::setNote(const QString& note) { describe(note.toStdString()); }
void PlanData::setScript(const QString& script) { write(script.toStdString()); }
void PlanData::setPointText(const QString& point, const QString& text) { setPoint(id(point), text.toStdString()); }
void PlanData::setPointDetail(const QString& point, const QString& detail) {
  setDetail(id(point), detail.toStdString());
}
// Returns the new point's id as text, the same form page() uses for its keys, so the view can find
// the field it just added.
QString PlanData::addPointId() { return PlanStageTexts::plain(addPoint().value); }
void PlanData::removePointId(const QString& point) { removePoint(id(point)); }
QString PlanData::newPartId() { return PlanStageTexts::plain(newPart().value); }

// Starts the task without blocking the view. The empty callback means that nothing is reported
// back from here when it ends; the two rehearsal calls below work the same way.
void PlanData::startRewrite() {
  QCoro::connect(rewrite(), this, [] {});
}
void PlanData::startRehearsal() {
  QCoro::connect(rehearse(), this, [] {});
}
void PlanData::endRehearsal() {
  QCoro::connect(rehearsed(), this, [] {});
}

QString PlanData::recordThis() {
  // The commit comes before recordable() is asked, so the answer reflects the plan after it. An
  // empty string tells the view that there is no part to record.
  commit(true);
  const auto id = recordable();
  return id ? PlanStageTexts::plain(id->value) : QString();
}

void PlanData::leave() {
  commit(true);
  rehearsal_->cancel();
}

// Binds the model to the router and desk of the view now showing. Starting with disappear() drops
// the earlier connection, so repeated calls do not stack up handlers. A router of another type
// casts to null, and the router steps are then skipped; a desk that fails the cast leaves the
// earlier one in place.
void PlanData::appear(QObject* router, QObject* desk) {
  disappear();
  router_ = qobject_cast<AppRouter*>(router);
  if (auto* table = qobject_cast<Desk*>(desk)) desk_ = table;
  // Takes the router's wish for a tab once and clears it. If clearing emits the change signal
  // again, the nested call finds no wish and returns at once.
  const auto apply = [this] {
    if (!router_ || !router_->wantsPlanTab()) return;
    setTab(*router_->wantsPlanTab());
    router_->setWantsPlanTab(std::nullopt);
  };
  if (router_) wanted_ = connect(router_, &AppRouter::wantsPlanTabChanged, this, apply);
  // A wish made before the connection existed sends no signal now, so it is picked up by hand. The
  // tab is mirrored afterwards, when it has its final value.
  apply();
  mirrorTab();
}

// Copies the tab to the desk while a router is bound, so nothing is written after disappear()
// although the desk pointer is kept. The comparison skips a call that would change nothing.
void PlanData::mirrorTab() {
  if (router_ && desk_ && desk_->planTab() != tab_) desk_->setPlanTab(tab_);
}

void PlanData::openSettings() {
  if (router_) router_->go(Route::to(Route::Kind::settings));
}

// Also runs at the start of the first appear(), when `wanted_` holds no connection yet;
// disconnecting that does nothing.
void PlanData::disappear() {
  disconnect(wanted_);
  router_ = nullptr;
}

}  // namespace Corvane
