/*
 * Holds the onboarding card's answers and, on next(), hands them to the show store and moves the
 * router on. Setters signal `changed` only for a real change, and every notifying property shares
 * that one signal. The store is looked up through the router on each use, so without a router or
 * store the card still keeps its answers but makes no show.
 */
#include "ShowChoiceData.hpp"
#include "Utf8Text.hpp"

#include "AppRouter.hpp"
#include "ShowsTexts.hpp"
#include "StudioSetup.hpp"

#include <QVariantMap>

namespace Corvane {

namespace {

using Utf8::text;

}  // namespace

ShowChoiceData::ShowChoiceData(QObject* parent) : QObject(parent) {}

QObject* ShowChoiceData::router() const { return router_; }

void ShowChoiceData::setRouter(QObject* router) {
  auto* typed = qobject_cast<AppRouter*>(router);
  if (router_ == typed) return;
  // Runs while router_ still names the old router; otherwise the old store's signals would go on
  // reaching this card.
  if (router_ && router_->setup()) disconnect(router_->setup(), nullptr, this, nullptr);
  router_ = typed;
  if (StudioSetup* store = setup()) connect(store, &StudioSetup::showsChanged, this, &ShowChoiceData::changed);
  Q_EMIT changed();
}

StudioSetup* ShowChoiceData::setup() const { return router_ ? qobject_cast<StudioSetup*>(router_->setup()) : nullptr; }

void ShowChoiceData::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  Q_EMIT changed();
}

QString ShowChoiceData::nameError() const {
  // An empty name is no error until the first attempt to continue. After that the error comes and
  // goes with the typing, because setName signals `changed` too.
  return submitted_ && name_.trimmed().isEmpty() ? text(ShowsTexts::nameMissing) : QString();
}

bool ShowChoiceData::canCancel() const {
  const StudioSetup* store = setup();
  return store && !store->shows().isEmpty();
}

QVariantList ShowChoiceData::rows() {
  const auto row = [](StudioSetup::People people, const char* title, const char* detail, const char* icon,
                      const char* tag) {
    // The row carries the enum's number, the same numbering that next() turns back into People.
    return QVariantMap{{QStringLiteral("people"), int(people)},
                       {QStringLiteral("title"), text(title)},
                       {QStringLiteral("detail"), text(detail)},
                       {QStringLiteral("icon"), text(icon)},
                       {QStringLiteral("tag"), text(tag)}};
  };
  return {
      row(StudioSetup::People::solo, ShowsTexts::soloTitle, ShowsTexts::soloDetail, "sf:person", ShowsTexts::soloTag),
      row(StudioSetup::People::cohost, ShowsTexts::cohostTitle, ShowsTexts::cohostDetail, "sf:person.2", ""),
      row(StudioSetup::People::guests, ShowsTexts::guestsTitle, ShowsTexts::guestsDetail, "sf:person.3", "")};
}

QVariantMap ShowChoiceData::texts() {
  return {{QStringLiteral("title"), text(ShowsTexts::choiceTitle)},
          {QStringLiteral("lead"), text(ShowsTexts::choiceLead)},
          {QStringLiteral("nameLabel"), text(ShowsTexts::nameLabel)},
          {QStringLiteral("namePrompt"), text(ShowsTexts::namePrompt)},
          {QStringLiteral("next"), text(ShowsTexts::nextStep)},
          {QStringLiteral("cancel"), text(ShowsTexts::cancel)},
          {QStringLiteral("continue"), text(ShowsTexts::continueTitle)}};
}

void ShowChoiceData::choose(int people) {
  // Numbers outside 0 to 2 are ignored and the earlier choice stays, which keeps the cast in
  // next() within the three rows.
  if (people < 0 || people > 2 || people == choice_) return;
  choice_ = people;
  Q_EMIT changed();
}

void ShowChoiceData::next() {
  // Marked before the name is checked, so that a refused attempt shows the error: a name of two
  // spaces trims to nothing, sets submitted_ and makes no show.
  if (!submitted_) {
    submitted_ = true;
    Q_EMIT changed();
  }
  const QString trimmed = name_.trimmed();
  StudioSetup* store = setup();
  if (trimmed.isEmpty() || !store) return;
  // The show is added before the router moves, so the sound check opens with the show already in
  // the store.
  store->add(trimmed, StudioSetup::People(choice_));
  router_->go(Route::to(Route::Kind::soundCheck));
}

void ShowChoiceData::cancel() {
  if (router_) router_->go(Route::to(Route::Kind::home));
}

}  // namespace Corvane

#include "moc_ShowChoiceData.cpp"
