#pragma once

#include "StudioSetup.hpp"
#include "PlanTab.hpp"
#include "Rehearsal.hpp"

#include "VezuveVor/base/EntityID.hpp"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace Corvane {

class OpenEpisode;

// The plan stage's model over the open episode: the part selected and the tab shown. The plan
// editor itself comes with the plan stage; this is what the episode screen hands it.
class PlanData : public QObject {
  Q_OBJECT
 public:
  PlanData(std::shared_ptr<OpenEpisode> episode, std::optional<VezuveVor::EntityID> selected, StudioSetup* setup,
           std::unique_ptr<Rehearsal> rehearsal, QObject* parent = nullptr);
  ~PlanData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  const std::optional<VezuveVor::EntityID>& selected() const { return selected_; }
  void select(const VezuveVor::EntityID& part);
  PlanTab tab() const { return tab_; }
  void setTab(PlanTab tab);
  StudioSetup* setup() const { return setup_; }
  Rehearsal* rehearsal() const { return rehearsal_.get(); }

 Q_SIGNALS:
  void selectedChanged();
  void tabChanged();

 private:
  std::shared_ptr<OpenEpisode> episode_;
  std::optional<VezuveVor::EntityID> selected_;
  QPointer<StudioSetup> setup_;
  std::unique_ptr<Rehearsal> rehearsal_;
  PlanTab tab_ = PlanTab::script;
};

}  // namespace Corvane
