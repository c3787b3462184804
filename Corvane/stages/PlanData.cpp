/*
 * Holds the plan's selected part and tab, signalling only real changes. The rehearsal is owned,
 * the setup only watched.
 */
#include "PlanData.hpp"

#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

namespace Corvane {

PlanData::PlanData(std::shared_ptr<OpenEpisode> episode, std::optional<VezuveVor::EntityID> selected,
                   StudioSetup* setup, std::unique_ptr<Rehearsal> rehearsal, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      selected_(std::move(selected)),
      setup_(setup),
      rehearsal_(std::move(rehearsal)) {}

PlanData::~PlanData() = default;

void PlanData::select(const VezuveVor::EntityID& part) {
  // An empty selection equals no part, so the first select signals; select can replace a part but
  // not clear it.
  if (selected_ == part) return;
  selected_ = part;
  Q_EMIT selectedChanged();
}

void PlanData::setTab(PlanTab tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  Q_EMIT tabChanged();
}

}  // namespace Corvane

#include "moc_PlanData.cpp"
