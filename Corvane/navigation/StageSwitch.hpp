#pragma once

#include "EpisodeStage.hpp"

#include <QList>
#include <QString>
#include <QVariantList>

namespace Corvane {

// The row of stage buttons in the episode toolbar: the stages from the episode's first on, the
// shown one marked, plan and record ticked once they have content.
struct StageSwitch {
  struct Item {
    EpisodeStage stage;
    QString title;
    bool ticked;  // a check mark instead of the dot
    bool active;
    bool operator==(const Item&) const = default;
  };

  EpisodeStage active = EpisodeStage::plan;
  EpisodeStage first = EpisodeStage::plan;
  bool planned = false;
  bool recorded = false;

  QList<Item> items() const;
  // The items as maps for the view: stage, title, ticked, active.
  QVariantList variantItems() const;
};

}  // namespace Corvane
